// The installed backup key logs: recorded again by the program, they hold the same
// model and keys as the committed ones; both open without a question, in and out of
// update mode, and play MENU 3 F1 and MENU 3 F2.
#include "PlaybackFixture.h"
#include "base/CommandIds.h"
#include "keylog/KeyLogHeader.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using playback::PlaybackTest;

// One installed backup key log: its file name, and the keys its playback must send, compared with
// PlayedKeys.
struct Installed {
    const char* name;
    std::vector<uint8_t> keys;
};
const Installed kInstalled[] = {
    {"BKUPSAV1.v1k", {0x49, 0x53, 0x7A}},
    {"BKUPLOD1.v1k", {0x49, 0x53, 0x6A}},
};

// Returns the 240 bytes at offset 32 of the log's header, read as KeyLogHeader::kSize bytes. A
// file that cannot be opened gives an empty array.
QByteArray ModelTitle(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(KeyLogHeader::kSize).mid(32, 240);
}

class BackupKeyLogsTest : public PlaybackTest {};

TEST_F(BackupKeyLogsTest, RecordedAgainTheyHoldTheSameModelAndKeys)
{
    QTemporaryDir output;
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the tool run without a display; leak detection is off so a leak
    // report at exit cannot turn the exit code nonzero.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    tool.setProcessEnvironment(environment);
    tool.start(RZ_MAKE_BACKUP_KEYLOGS, {output.path()});
    // Waits up to 60 s for the tool to write both logs into the temporary folder.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    StartBench();
    for (const Installed& installed : kInstalled) {
        // The committed copy under the source tree is compared with the one the tool just wrote.
        const QString committed = QStringLiteral(RZ_SOURCE_DIR "/data/Lumbra/") + installed.name;
        const QString recorded = output.filePath(installed.name);
        EXPECT_EQ(ModelTitle(recorded), ModelTitle(committed)) << installed.name;
        EXPECT_TRUE(ModelTitle(committed).startsWith("Lumbra\0"));
        for (const QString& path : {committed, recorded}) {
            SCOPED_TRACE(path.toStdString());
            // The logs are cleared before each open, so PlayedKeys holds only this playback's
            // keys.
            jorn::control::ClearLogs();
            ASSERT_NE(m_docs->OpenDocumentFile(path), nullptr);
            Settle();
            Command(Cmd::AutoPlay);
            ASSERT_TRUE(PlayToStop());
            EXPECT_EQ(PlayedKeys(), installed.keys);
            CloseDocuments();
        }
    }
    // The calculator's folder requests were cancelled; nothing else asked.
    EXPECT_TRUE(m_boxes.Requests().empty());
}

TEST_F(BackupKeyLogsTest, TheInstalledOnesOpenWithoutAQuestionInAndOutOfUpdateMode)
{
    StartBench();
    for (bool updateMode : {false, true}) {
        // The mode is set before the logs are opened, so both logs are tried in each mode.
        m_frame->SetUpdateMode(updateMode);
        for (const Installed& installed : kInstalled) {
            const QString path = QStringLiteral(RZ_PROGRAM_DIR "/Lumbra/") + installed.name;
            EXPECT_NE(m_docs->OpenDocumentFile(path), nullptr) << installed.name;
            Settle();
            CloseDocuments();
        }
    }
    // No message box was requested across all four opens.
    EXPECT_TRUE(m_boxes.Requests().empty());
}

} // namespace
