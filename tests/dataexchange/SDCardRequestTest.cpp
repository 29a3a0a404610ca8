// The engine's SD-card requests through the main window, on the stand-in engine: the
// engine raises the request (its kinds 0 to 4 are the host's 1 to 5), the fake dialogs
// answer, and the engine's callback answer says whether the request was answered.
#include "ExchangeFixture.h"
#include "FakeFileDialogs.h"
#include "InfoRam.h"
#include "enginehost/JRAITask.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

using namespace jorn::control;

// The engine's request kinds.
constexpr uint8_t kFolder = 0;
// These are the engine's numbers; the log entries checked below carry the host's numbers, one
// higher.
constexpr uint8_t kOpenFiles = 1;
constexpr uint8_t kOpenFile = 2;
constexpr uint8_t kSaveFile = 3;
constexpr uint8_t kPathDone = 4;

// Each test gets a fresh "card" folder under the temporary root and a FakeFileDialogs that answers
// the queued accepts and cancels in turn and records every dialog it was asked to show.
class SDCardRequest : public exchange::ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        m_folder = Folder("card");
    }

    // A folder under the temporary home.
    QString Folder(const QString& name) const
    {
        const QString path = m_settings.Root() + QLatin1Char('/') + name;
        // The folder is created so that the engine can accept it. Paths such as "/missing", built
        // without Folder, stay absent, and the engine refuses them.
        QDir().mkpath(path);
        return path;
    }

    // Raises the request and handles it; true when the engine got a valid answer.
    bool Request(uint8_t kind)
    {
        // The base Request clears the message boxes and the logs, raises the request, lets the
        // window settle and then looks for the callback of JRAI_TASK_GETSDCARDPATH. Only a
        // JRAI_RESULT_SUCCESS answer counts as true.
        return ExchangeTest::Request(JRAI_TASK_GETSDCARDPATH, [kind] { return InjectSDRequest(kind); });
    }

    // The names the task's list holds.
    QStringList ListedNames() const
    {
        const uint8_t* infoRam = InfoRam();
        QStringList names;
        if (!infoRam)
            return names;
        // The list is a row of fixed-width slots of INFORAM_SDCARD_NAME_WIDTH bytes. Each slot is
        // read as zero-ended UTF-8, and the count is capped at INFORAM_SDCARD_MAX_NAMES slots.
        const uint8_t* list = infoRam + INFORAM_SDCardPath_list;
        const int count = InfoRamReadInt32(infoRam, INFORAM_SDCardPath_count);
        for (int i = 0; i < count && i < int(INFORAM_SDCARD_MAX_NAMES); ++i)
            names.append(
                QString::fromUtf8(reinterpret_cast<const char*>(list + i * INFORAM_SDCARD_NAME_WIDTH)));
        return names;
    }

    FakeFileDialogs m_dialogs;
    QString m_folder;
};

TEST_F(SDCardRequest, AChosenFolderBecomesTheCardAndTheNextDialogOpensThere)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_dialogs.QueueAccept({m_folder});
    EXPECT_TRUE(Request(kFolder));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(AppliedSDPath(), m_folder);
    ASSERT_EQ(m_dialogs.Requests().size(), 1u);
    EXPECT_EQ(m_dialogs.Last().kind, FileDialogKind::Folder);
    EXPECT_EQ(m_dialogs.Last().folder, documents) << "the card starts as the documents folder";
    EXPECT_TRUE(m_dialogs.Last().title.isEmpty());

    // The open-file dialog must start in the folder the previous request applied.
    m_dialogs.QueueAccept({m_folder + "/A.v1e"});
    EXPECT_TRUE(Request(kOpenFile));
    EXPECT_EQ(m_dialogs.Last().folder, m_folder);
    EXPECT_EQ(ListedNames(), QStringList{"A.v1e"});
    // kFolder (0) and kOpenFile (2) show up in the log as the host's kinds 1 and 3.
    EXPECT_TRUE(LogContains("QuerySDCardPath1"));
    EXPECT_TRUE(LogContains("QuerySDCardPath3"));
}

TEST_F(SDCardRequest, ARefusedOrCancelledFolderIsNoAnswer)
{
    m_dialogs.QueueAccept({m_folder});
    ASSERT_TRUE(Request(kFolder));

    m_dialogs.QueueAccept({m_settings.Root() + "/missing"}); // the engine refuses it
    EXPECT_FALSE(Request(kFolder));
    EXPECT_EQ(Messages(), std::vector<int>{31});
    // The next SetSDCardPath returns busy, and the user sees the same message 31 as for a refused
    // folder.
    FailNext(Operation::SetSDCardPath, -1, JRAI_RESULT_BUSY);
    m_dialogs.QueueAccept({Folder("other")});
    EXPECT_FALSE(Request(kFolder));
    EXPECT_EQ(Messages(), std::vector<int>{31});

    // A cancel shows no message and leaves the applied folder as it was.
    m_dialogs.QueueCancel();
    EXPECT_FALSE(Request(kFolder));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(AppliedSDPath(), m_folder);
    m_dialogs.QueueCancel();
    EXPECT_FALSE(Request(kFolder));
    EXPECT_EQ(m_dialogs.Last().folder, m_folder) << "a refused folder is not remembered";
}

TEST_F(SDCardRequest, InUpdateModeTheBackupFolderIsAnsweredWithoutADialog)
{
    QString backup;
    ASSERT_TRUE(m_app->GetBackupFolder(backup));
    ASSERT_FALSE(QFileInfo::exists(backup));
    m_frame->SetUpdateMode(true);
    EXPECT_TRUE(Request(kFolder));
    EXPECT_TRUE(m_dialogs.Requests().empty());
    EXPECT_TRUE(QFileInfo(backup).isDir());
    // GetBackupFolder's path ends with a separator, but the applied path does not.
    EXPECT_EQ(AppliedSDPath() + "/", backup);
}

TEST_F(SDCardRequest, FileSelectionsAreCheckedBeforeTheEngineGetsThem)
{
    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(m_folder + QStringLiteral("/F%1.v1e").arg(i));
    const QStringList hundredAndOne = hundred + QStringList{m_folder + "/G.v1e"};
    // A folder name of 25990 characters makes the two selected paths too long for the dialog's
    // buffer.
    const QString longFolder = m_folder + "/" + QString(25990, QLatin1Char('d'));
    struct Case {
        const char* what;
        QStringList paths;
        int message; // 0: accepted
        int names;   // listed when accepted
    };
    const Case cases[] = {
        {"a hundred names", hundred, 0, 100},
        {"a hundred and one", hundredAndOne, 36, 0},
        {"two folders", {m_folder + "/A.v1e", Folder("other") + "/B.v1e"}, 33, 0},
        {"a name the calculator cannot use", {m_folder + "/A.v1e", m_folder + "/NAMETOOLONG.v1e"}, 34, 0},
        {"beyond the dialog's buffer", {longFolder + "/A.v1e", longFolder + "/B.v1e"}, 32, 0},
        {"a folder the engine refuses", {m_settings.Root() + "/missing/A.v1e"}, 35, 0},
        // Twelve characters pass the name check, but not the list's 15 bytes.
        {"a name over fifteen bytes", {m_folder + "/AAAAAAAA.\u20AC\u20AC\u20AC"}, 37, 0},
    };
    for (const Case& c : cases) {
        const QString applied = AppliedSDPath();
        m_dialogs.QueueAccept(c.paths);
        EXPECT_EQ(Request(kOpenFiles), c.message == 0) << c.what;
        EXPECT_EQ(Messages(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.what;
        if (c.message == 0) {
            EXPECT_EQ(ListedNames().size(), c.names) << c.what;
            // An accepted file list applies its folder with a trailing "/", unlike the folder
            // request in the first test.
            EXPECT_EQ(AppliedSDPath(), m_folder + "/") << c.what << ": the folder with its separator";
        } else if (c.message != 37) {
            EXPECT_EQ(AppliedSDPath(), applied) << c.what << ": nothing handed to the engine";
        }
    }
    EXPECT_EQ(m_dialogs.Last().kind, FileDialogKind::OpenMultiple);
}

TEST_F(SDCardRequest, ASaveNameWithoutExtensionGetsTheModelsOne)
{
    // The name has no extension, so ".v1e" is appended before it is listed.
    m_dialogs.QueueAccept({m_folder + "/PROG"});
    EXPECT_TRUE(Request(kSaveFile));
    EXPECT_EQ(ListedNames(), QStringList{"PROG.v1e"});
    const FileDialogRequest& save = m_dialogs.Last();
    EXPECT_EQ(save.kind, FileDialogKind::Save);
    EXPECT_EQ(save.defaultSuffix, "v1e");
    EXPECT_FALSE(save.confirmOverwrite);
    ASSERT_FALSE(save.filters.isEmpty());
    EXPECT_TRUE(save.filters.first().contains("*.v1e"));

    // A save name with any other extension is refused with message 34, the same message as the
    // open-files case with an unusable name.
    m_dialogs.QueueAccept({m_folder + "/PROG.txt"});
    EXPECT_FALSE(Request(kSaveFile));
    EXPECT_EQ(Messages(), std::vector<int>{34});
}

TEST_F(SDCardRequest, OtherKindsAskNothing)
{
    // A path-done request is answered only once a folder has been set and the engine has taken it.
    EXPECT_FALSE(Request(kPathDone)) << "no folder was set yet";
    m_dialogs.QueueAccept({m_folder});
    ASSERT_TRUE(Request(kFolder));
    EXPECT_TRUE(Request(kPathDone));
    SetSDPathNeverDone(true);
    m_dialogs.QueueAccept({Folder("other")});
    ASSERT_TRUE(Request(kFolder));
    EXPECT_FALSE(Request(kPathDone)) << "the engine has not taken the folder";
    // The unknown kind shows no dialog, so only the two folder requests appear in the count below.
    EXPECT_FALSE(Request(9)) << "an unknown kind";
    EXPECT_EQ(m_dialogs.Requests().size(), 2u);
    EXPECT_TRUE(m_boxes.Requests().empty());
}

} // namespace
