#pragma once

// The harness bench: the playback bench (real main window, stand-in engine, fake timers,
// faked boxes and dialogs) with the test mode of the installation values, and test logs
// in a folder of their own. Test logs are written as bytes; "[\x81\x80]" is the division
// key, "[\x81\x7E]" the multiplication key (their key tops in code page 932).
#include "PlaybackFixture.h"

#include "EscapeKeyProbe.h"
#include "base/CommandIds.h"
#include "documents/AtomicSaveFile.h"
#include "mainframe/TestHarnessFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

using playback::kOne;
using playback::kPlus;
using playback::kTwo;
constexpr uint8_t kCapAns = 0x7C;
constexpr uint8_t kCapScreen = 0x6C;
constexpr uint8_t kDivide = 0x34;
constexpr uint8_t kZero = 0x72;

inline bool HardLink(const QString& existing, const QString& name)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
}

// How many names the file has; 0 when the name is missing.
inline nlink_t Links(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_nlink : 0;
}

class HarnessTest : public playback::PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        m_folder = m_settings.Root() + QStringLiteral("/tests");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    void TearDown() override
    {
        EscapeKeyProbe::ClearTestState();
        AtomicSaveFile::SetFaults(nullptr);
        PlaybackTest::TearDown();
    }

    // The bench with these ModeFlag bits.
    void StartHarness(int32_t modeFlag = CMainFrame::MODEFLAG_AUTOTEST)
    {
        StartBench();
        m_app->GetAppParams().m_ConstParams.m_nModeFlag = modeFlag;
    }

    QString Path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The lines of a file (split at LF; the empty text after a last LF dropped).
    static QList<QByteArray> Lines(const QString& path)
    {
        QList<QByteArray> lines = ReadFile(path).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    // A test log's own files.
    QString Base(const QString& log) const { return TestHarness::HarnessBase(Path(log)); }
    QList<QByteArray> Results(const QString& log) const { return Lines(TestHarness::ResultPath(Base(log))); }

    // Import (35502) through the Open dialog; true when the command ran.
    bool Import(const QString& path)
    {
        m_dialogs.QueueAccept({path});
        return m_frame->Router().Execute(Cmd::TestImportLog);
    }
    // Play (35503) to Stop; the batch timer is left as the play left it.
    bool PlayTest() { return m_frame->Router().Execute(Cmd::TestPlayLog) && PlayToStop(); }
    // Import and play one log, the batch timer stopped.
    bool RunLog(const QString& name, const QByteArray& bytes)
    {
        if (!Import(WriteFile(name, bytes)) || !PlayTest())
            return false;
        m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
        return true;
    }

    // The expected files of a log from what its last play received.
    void Bless(const QString& log, const QStringList& screenIds)
    {
        const QString base = Base(log);
        QFile::remove(TestHarness::ExpectedAnswersPath(base));
        ASSERT_TRUE(
            QFile::copy(TestHarness::ReplayAnswersPath(base), TestHarness::ExpectedAnswersPath(base)));
        for (const QString& id : screenIds) {
            QFile::remove(TestHarness::ExpectedScreenPath(base, id));
            ASSERT_TRUE(QFile::copy(TestHarness::ReplayScreenPath(base, id),
                                    TestHarness::ExpectedScreenPath(base, id)));
        }
    }

    // Free text after the last character, in the format typing gives it.
    void AppendComment(const QString& text)
    {
        const int end = Edit().GetTextLength();
        Edit().SetSel(end, end);
        Edit().SetSelectionCharFormat(View()->GetTypingFormat());
        Edit().ReplaceSel(text);
    }

    QString m_folder;
};

} // namespace harness
