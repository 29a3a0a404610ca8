// The calculator update's runs through the real start-up in this process: the hidden
// runs that back the calculator up and load it again, the run after them with its
// add-ins, and the runs that must end the chain when the backup is missing. The next run
// is never started (the launcher is faked); each run is started here as the one before
// would have started it.
#include "FakeProcessLauncher.h"
#include "MessageBoxes.h"
#include "ProcessProbe.h"
#include "ProgramFolder.h"
#include "SettingsStores.h"
#include "ShellTestSupport.h"
#include "WithoutDacOverride.h"
#include "app/UpdateBackup.h"
#include "documents/AtomicSaveFile.h"
#include "documents/RecentFileList.h"
#include "keylog/CTestKeyLogDoc.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

using namespace shell;

constexpr int kRom = 610;

// Notes every show of a main window.
class ShowSpy : public QObject {
public:
    ShowSpy() { QCoreApplication::instance()->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CMainFrame*>(watched))
            ++shows;
        return false;
    }
};

class UpdateRunsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app.reset();
        m_program = m_settings.ProgramFolderPath();
        MakeProgramFolder();
        m_settings.UseProgramFolder(m_program);
        ASSERT_TRUE(
            m_settings.WriteInstall("Tavrin", "[Lumbra/Version]\nRom=" + QByteArray::number(kRom) + "\n"));
        ASSERT_TRUE(m_settings.WriteProfile("Tavrin", "[Params]\nModelName=Lumbra\n"));
        ASSERT_TRUE(m_settings.WriteProfile("Lumbra", "[Params]\nUseRomVer=600\n"));
        // The process's private home holds one user; a test before this one may have
        // left a backup there.
        ASSERT_TRUE(QDir(UserData()).removeRecursively());
        ASSERT_TRUE(CopyTree(m_program + "Lumbra/EmulatorData", UserData()));
    }

    void TearDown() override
    {
        if (m_app && m_app->GetMainFrame()) {
            m_app->ExitInstance();
            m_app->DeleteMainWindow();
        }
        ShellTest::TearDown();
    }

    // The build's program folder with its installed data copied (the plug-in linked), the
    // engine's project made quick.
    void MakeProgramFolder()
    {
        const QString build = QStringLiteral(RZ_PROGRAM_DIR) + "/";
        QDirIterator it(build, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = source.mid(build.size());
            if (!relative.contains('/') && (relative.endsWith(".so") || relative == "Tavrin"))
                continue;
            const QString target = m_program + relative;
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (relative.endsWith(".so"))
                ASSERT_TRUE(QFile::link(source, target)) << relative.toStdString();
            else
                ASSERT_TRUE(QFile::copy(source, target)) << relative.toStdString();
        }
        ASSERT_TRUE(WriteStandInProject(m_program + "Lumbra/EmulatorData/TM214.dlp"));
    }

    static QString UserData()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/QELVO/Lumbra/EmulatorData";
    }
    static QString BackupFolder() { return UserData() + "/T2W7R4E1"; }
    static QString BackupFile() { return BackupFolder() + "/BACKUP.v2m"; }
    static QString Mark(const char* name) { return BackupFolder() + "/" + name; }

    // A backup as the runs leave it: the file, with the marks of the state.
    static void WriteBackup(BackupState state, const QByteArray& content = "backup")
    {
        ASSERT_TRUE(QDir().mkpath(BackupFolder()));
        QFile backup(BackupFile());
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(content);
        backup.close();
        if (state == BackupState::Saved || state == BackupState::Restored)
            ASSERT_TRUE(UpdateBackup(BackupFolder()).MarkSaved());
        if (state == BackupState::Restored)
            ASSERT_TRUE(QFile(Mark(UpdateBackup::kRestoredMark)).open(QIODevice::WriteOnly));
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    // The calculator's memory images, by name; empty for one that is missing.
    static std::vector<QByteArray> MemoryImages()
    {
        return {ReadFile(UserData() + "/Qelvo2RAM.mem"), ReadFile(UserData() + "/Qelvo2RAMCPU.mem")};
    }

    // Run 1 as it ends: the memory images, the backup and its mark.
    void RunOne()
    {
        ASSERT_TRUE(Start(false));
        ASSERT_TRUE(RunsToItsEnd());
        Exit();
        ASSERT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);
        ASSERT_FALSE(ReadFile(UserData() + "/Qelvo2RAM.mem").isEmpty());
        m_boxes.Clear();
    }

    void WriteUserProject(const std::string& faults)
    {
        ASSERT_TRUE(WriteStandInProject(UserData() + "/TM214.dlp", {}, faults));
    }

    // One run's start-up; a restarted one names a process that has ended and, as the
    // update's runs do, the hidden runs before it.
    bool Start(bool restarted, int hiddenRunsBefore = 0)
    {
        m_app = std::make_unique<CRZ608App>();
        if (!restarted)
            return m_app->InitInstance({"-nTavrin"});
        return m_app->InitInstance(
            {"/waitterminate", "4000000", "-nLumbra", "-hiddenrun=" + QString::number(hiddenRunsBefore)});
    }

    // A hidden run ends by itself: its window goes when the playback is over.
    bool RunsToItsEnd()
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame && PumpUntil([&] { return frame->IsDestroyed(); }, 30000);
    }

    // A shown run is closed as the user closes it.
    void Close()
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (frame && !frame->IsDestroyed())
            EXPECT_TRUE(frame->close());
    }

    void Exit()
    {
        m_app->ExitInstance();
        m_app->DeleteMainWindow();
        m_app.reset();
        Settle();
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : m_boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    int ProfileInt(const char* name) const
    {
        return int(ProfileStore("Lumbra").GetProfileInt("Params", name, -7));
    }

    QString OpenKeyLog() const
    {
        const CTestKeyLogDoc* document = m_app->GetKeyLogDoc();
        return document ? document->GetPathName() : QString();
    }

    QString m_program;
    FunctionProcessProbe m_ended{[](int64_t) { return false; }};
    ScopedProcessProbe m_probe{m_ended};
    FakeProcessLauncher m_launcher;
};

TEST_F(UpdateRunsTest, RunOneBacksTheCalculatorUpHiddenAndStartsTheNextRun)
{
    ShowSpy spy;
    std::optional<std::pair<int, int>> savedAtLaunch;
    m_launcher.SetHook([&](const FakeProcessLauncher::Launch&) {
        savedAtLaunch = {ProfileInt("UseRomVer"), ProfileInt("PlayingInterval")};
    });
    ASSERT_TRUE(Start(false));
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_TRUE(frame->IsUpdateMode());
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPSAV1.v1k");
    ASSERT_TRUE(PumpUntil([] { return !jorn::control::ReceivedKeys().empty(); }));
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nPlayingInterval, 0) << "at the first key";
    ASSERT_TRUE(RunsToItsEnd());
    EXPECT_EQ(jorn::control::AppliedSDPath(), BackupFolder());
    Exit();

    EXPECT_EQ(spy.shows, 0);
    EXPECT_EQ(Codes(), std::vector<int>{69});
    EXPECT_TRUE(QFileInfo(BackupFile()).isFile());
    // Started once, with the settings saved first (the interval not yet at 0).
    ASSERT_EQ(m_launcher.Launches().size(), 1u);
    const FakeProcessLauncher::Launch& launch = m_launcher.Launches().front();
    EXPECT_EQ(launch.program, m_program + "Tavrin");
    EXPECT_EQ(launch.arguments,
              QStringList({"/waitterminate", QString::number(QCoreApplication::applicationPid()), "-nLumbra",
                           "-hiddenrun=1"}));
    EXPECT_EQ(launch.workingDirectory, QDir::currentPath());
    EXPECT_EQ(savedAtLaunch, (std::pair{600, 4}));
    // The user's interval is back after the run.
    EXPECT_EQ(ProfileInt("PlayingInterval"), 4);
    EXPECT_EQ(ProfileInt("UseRomVer"), 600);
}

TEST_F(UpdateRunsTest, ThreeRunsUpdateTheCalculatorAndTidyUp)
{
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    ASSERT_TRUE(QFileInfo(BackupFile()).isFile());
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);

    // Run 2: the installed data overwrites the user's, the memory is loaded back.
    ASSERT_TRUE(Start(true, 1));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUseRomVer, kRom);
    EXPECT_FALSE(QFile::exists(UserData() + "/Qelvo2RAM.mem"));
    EXPECT_FALSE(QFile::exists(UserData() + "/Qelvo2RAMCPU.mem"));
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPLOD1.v1k");
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    ASSERT_EQ(m_launcher.Launches().size(), 2u);
    EXPECT_EQ(m_launcher.Launches().back().arguments.back(), "-hiddenrun=2");
    EXPECT_EQ(ProfileInt("UseRomVer"), kRom);
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Restored);

    // Run 3: shown, tidy, told; a recent file of before is gone.
    ASSERT_TRUE(m_settings.WriteProfile("Lumbra", m_settings.ReadProfile("Lumbra") +
                                                      "[Recent File List]\nFile1=/somewhere/old.v1k\n"));
    m_boxes.Clear();
    ASSERT_TRUE(Start(true, 2));
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_FALSE(frame->IsUpdateMode());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(QFileInfo::exists(BackupFolder()));
    EXPECT_EQ(Codes(), std::vector<int>{70});
    EXPECT_EQ(m_app->GetRecentFileList()->Count(), 0);
    Settle();
    EXPECT_EQ(m_app->GetUpdateManager(), nullptr) << "no update check on a restarted run";
    Close();
    Exit();
    EXPECT_EQ(m_launcher.Launches().size(), 2u);
    EXPECT_FALSE(m_settings.ReadProfile("Lumbra").contains("old.v1k"));
}

TEST_F(UpdateRunsTest, AHiddenRunEndsWithoutItsKeyLogAndTheChainStopsWithoutABackup)
{
    // The backup key log is missing: the run ends all the same, and makes no backup.
    ASSERT_TRUE(QFile::remove(m_program + "Lumbra/BKUPSAV1.v1k"));
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_FALSE(QFileInfo::exists(BackupFile()));
    ASSERT_EQ(m_launcher.Launches().size(), 1u);

    // The run it started finds no backup: the update has failed. Message 63, a normal
    // run, the user's data as it was, nothing started.
    m_boxes.Clear();
    ASSERT_TRUE(QFile::exists(UserData() + "/Qelvo2RAM.mem"));
    ASSERT_TRUE(Start(true));
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_FALSE(frame->IsUpdateMode());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Codes(), std::vector<int>{63});
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUseRomVer, 600);
    EXPECT_TRUE(QFile::exists(UserData() + "/Qelvo2RAM.mem"));
    Close();
    Exit();
    EXPECT_EQ(m_launcher.Launches().size(), 1u);
    EXPECT_EQ(ProfileInt("UseRomVer"), 600);

    // The user's next start begins the update again.
    m_boxes.Clear();
    ASSERT_TRUE(QFile::copy(QStringLiteral(RZ_PROGRAM_DIR "/Lumbra/BKUPSAV1.v1k"),
                            m_program + "Lumbra/BKUPSAV1.v1k"));
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(Codes(), std::vector<int>{69});
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
}

// Run 2's restore fails (the backup reads back as damaged): nothing is marked, so the run
// after it does not call the update complete and the backup stays until a restore ends.
TEST_F(UpdateRunsTest, ARestoreThatFailsKeepsTheBackupUntilOneEnds)
{
    ASSERT_TRUE(Start(false));
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    QFile backup(BackupFile());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray whole = backup.readAll();
    backup.close();
    WriteBackup(BackupState::Saved, "damaged");

    ASSERT_TRUE(Start(true, 1));
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);
    EXPECT_EQ(ProfileInt("UseRomVer"), kRom);

    // The run it started: message 63 instead of 70, a normal run, the backup kept.
    m_boxes.Clear();
    ASSERT_TRUE(Start(true, 2));
    EXPECT_FALSE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(Codes(), std::vector<int>{63});
    Close();
    Exit();
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);

    // The user's next start restores again, hidden; the run after it ends the update.
    WriteBackup(BackupState::Saved, whole);
    m_boxes.Clear();
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPLOD1.v1k");
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Restored);
    ASSERT_TRUE(Start(true, 1));
    EXPECT_FALSE(QFileInfo::exists(BackupFolder()));
    EXPECT_EQ(Codes(), (std::vector<int>{69, 70}));
    Close();
    Exit();
}

// A backup cut short or changed after run 1 marked it (storage damage, a copy, a hand
// edit): the start that would restore from it replaces nothing, sets it aside, says why
// and where, once, and runs as a normal start; the next start backs the memory up afresh.
TEST_F(UpdateRunsTest, ABackupThatNoLongerMatchesItsMarkIsNeverRestoredFromAndTheMemoryStays)
{
    RunOne();
    const QByteArray whole = ReadFile(BackupFile()), mark = ReadFile(Mark(UpdateBackup::kSavedMark));
    const std::vector<QByteArray> memory = MemoryImages();
    ASSERT_GT(whole.size(), 32);
    const qsizetype size = whole.size();
    QByteArray changed = whole;
    changed[size / 2] = char(changed[size / 2] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray backup;
        bool restarted; // run 2, started by run 1; else the user's start after it was cut off
        const char* why;
    };
    const QByteArray sizes =
        "The backup file holds %1 bytes; when it was made, it held " + QByteArray::number(size) + ".";
    const Case cases[] = {
        {"cut to nothing", {}, false, sizes},
        {"cut to one byte", whole.left(1), false, sizes},
        {"cut to 16 bytes", whole.left(16), false, sizes},
        {"cut to half", whole.left(size / 2), true, sizes},
        {"cut to 99 %", whole.left(size * 99 / 100), false, sizes},
        {"a byte changed", changed, false, "The backup file's contents have changed since it was made."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(BackupFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(BackupFolder()));
        WriteFile(BackupFile(), c.backup);
        WriteFile(Mark(UpdateBackup::kSavedMark), mark);
        m_boxes.Clear();
        ASSERT_TRUE(Start(c.restarted, 1));
        CMainFrame* frame = m_app->GetMainFrame();
        EXPECT_FALSE(frame->IsUpdateMode());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(MemoryImages(), memory) << "the memory images stay as they were";
        EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUseRomVer, 600)
            << "the old ROM stays with its memory";
        ASSERT_EQ(Codes(), std::vector<int>{-1});
        EXPECT_EQ(m_boxes.Last().style, uint32_t(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(
            m_boxes.Last().text,
            QString(
                "Tavrin cannot restore the calculator's memory from the backup in the folder %1.\n%2\nThe "
                "calculator's memory stays as it is. The backup stays in that folder under the name "
                "BACKUP.v2m.kept; Tavrin does not use it again.")
                .arg(BackupFolder(),
                     QString::fromUtf8(c.why).replace("%1", QString::number(c.backup.size()))));
        Close();
        Exit();
        EXPECT_EQ(QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"BACKUP.v2m.kept"});
        EXPECT_EQ(ReadFile(BackupFolder() + "/BACKUP.v2m.kept"), c.backup);
        EXPECT_EQ(ProfileInt("UseRomVer"), 600);
    }
    // Never again: the next start backs the memory up afresh, beside the kept backup.
    m_boxes.Clear();
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPSAV1.v1k");
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(Codes(), std::vector<int>{69});
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);
    EXPECT_EQ(ReadFile(BackupFolder() + "/BACKUP.v2m.kept"), changed);
}

// Run 2 removed the memory images and was cut off; the backup it was to restore from has
// lost its mark since. It may hold the only copy of the memory: never cleared, never
// restored from unchecked. It is set aside with the reason; the new ROM's data, which has
// nothing of the memory to replace, comes in, and no start calls the update complete.
TEST_F(UpdateRunsTest, AnUnmarkedBackupWithTheMemoryImagesGoneIsKept)
{
    RunOne();
    const QByteArray whole = ReadFile(BackupFile());
    ASSERT_TRUE(QFile::remove(Mark(UpdateBackup::kSavedMark)));
    for (const char* image : {"/Qelvo2RAM.mem", "/Qelvo2RAMCPU.mem"})
        ASSERT_TRUE(QFile::remove(UserData() + image));
    ASSERT_TRUE(Start(false));
    EXPECT_FALSE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUseRomVer, kRom);
    ASSERT_EQ(Codes(), std::vector<int>{-1});
    EXPECT_TRUE(m_boxes.Last().text.contains(
        "\nNothing marks the backup as whole any more, and the calculator's memory files are gone.\n"))
        << m_boxes.Last().text.toStdString();
    Close();
    Exit();
    EXPECT_EQ(ReadFile(BackupFolder() + "/BACKUP.v2m.kept"), whole);
    EXPECT_EQ(ProfileInt("UseRomVer"), kRom);
    m_boxes.Clear();
    ASSERT_TRUE(Start(false));
    EXPECT_FALSE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_TRUE(Codes().empty()) << "neither the update again nor its completion";
    Close();
    Exit();
    EXPECT_EQ(ReadFile(BackupFolder() + "/BACKUP.v2m.kept"), whole);
}

// A backup an older version marked, with an empty mark, has nothing to check it against.
// While the memory images hold the memory it was made of, run 1 backs them up afresh;
// once run 2 removed them it is the only copy, and it is restored from as that version
// would have.
TEST_F(UpdateRunsTest, AnOlderVersionsEmptyMarkIsStillRead)
{
    RunOne();
    WriteFile(Mark(UpdateBackup::kSavedMark), {});
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPSAV1.v1k");
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved)
        << "marked with its size and checksum";

    WriteFile(Mark(UpdateBackup::kSavedMark), {});
    for (const char* image : {"/Qelvo2RAM.mem", "/Qelvo2RAMCPU.mem"})
        ASSERT_TRUE(QFile::remove(UserData() + image));
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    EXPECT_EQ(OpenKeyLog(), m_program + "Lumbra/BKUPLOD1.v1k");
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Restored);
    EXPECT_EQ(Codes(), (std::vector<int>{69, 69}));
}

// The data folder cannot be written after run 1 (read-only, for root as well, or full):
// the start that would restore names the folder and the reason in one box, touches
// nothing and runs as a normal start; the update waits for a start that can write.
TEST_F(UpdateRunsTest, AnUpdateThatCannotWriteTheDataFolderSaysWhereAndWhyAndKeepsTheMemory)
{
    RunOne();
    const std::vector<QByteArray> memory = MemoryImages();
    const QByteArray backup = ReadFile(BackupFile());
    const QByteArray folder = QFile::encodeName(UserData());
    struct Case {
        const char* what;
        bool readOnly; // else full
        bool restarted;
        const char* why;
    };
    const Case cases[] = {
        {"read-only, the user's start", true, false,
         "The folder or the file is read-only, or you may not write there."},
        {"read-only, run 2", true, true, "The folder or the file is read-only, or you may not write there."},
        {"full", false, false, "The disk is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.Clear();
        const AtomicSaveFile::Faults full{1, FileException::diskFull, false};
        if (c.readOnly)
            ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
        else
            AtomicSaveFile::SetFaults(&full);
        bool started = false;
        {
            WithoutDacOverride asAnyUser;
            started = Start(c.restarted, 1);
        }
        AtomicSaveFile::SetFaults(nullptr);
        ASSERT_TRUE(started);
        EXPECT_FALSE(m_app->GetMainFrame()->IsUpdateMode());
        EXPECT_EQ(MemoryImages(), memory);
        ASSERT_EQ(Codes(), std::vector<int>{-1});
        EXPECT_EQ(m_boxes.Last().text,
                  QString("The calculator update cannot write in the folder %1.\n%2\nThe "
                          "calculator's memory stays as it is. The update is tried again at "
                          "the next start of Tavrin.")
                      .arg(UserData(), c.why));
        Close();
        Exit();
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        EXPECT_EQ(ReadFile(BackupFile()), backup);
        EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);
        EXPECT_EQ(ProfileInt("UseRomVer"), 600);
    }
    // A copy that fails all the same ends the start, the memory images left in place.
    ASSERT_TRUE(QFile::remove(UserData() + "/TM214.dlm"));
    ASSERT_TRUE(QDir().mkpath(UserData() + "/TM214.dlm/in-the-way"));
    m_boxes.Clear();
    EXPECT_FALSE(Start(true, 1));
    ASSERT_EQ(Codes(), std::vector<int>{-1});
    EXPECT_TRUE(m_boxes.Last().text.startsWith("The calculator update cannot write in the folder " +
                                               UserData() + ".\n"));
    EXPECT_EQ(MemoryImages(), memory);
    Exit();
    EXPECT_EQ(Codes(), std::vector<int>{-1}) << "the exit of a start that ended tells nothing more";
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);
}

// A folder in the place of the backup's mark: run 1 clears an empty one and goes on;
// one that holds anything is named, and the start is a normal one.
TEST_F(UpdateRunsTest, AFolderInTheMarksPlaceStopsTheUpdateOnlyWhenItHoldsSomething)
{
    ASSERT_TRUE(QDir().mkpath(Mark(UpdateBackup::kSavedMark)));
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(Codes(), std::vector<int>{69});
    EXPECT_EQ(UpdateBackup(BackupFolder()).State(), BackupState::Saved);

    ASSERT_TRUE(QDir(BackupFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(Mark(UpdateBackup::kSavedMark) + "/mine"));
    m_boxes.Clear();
    ASSERT_TRUE(Start(false));
    EXPECT_FALSE(m_app->GetMainFrame()->IsUpdateMode());
    ASSERT_EQ(Codes(), std::vector<int>{-1});
    EXPECT_TRUE(m_boxes.Last().text.startsWith("The calculator update cannot write in the folder " +
                                               BackupFolder() + ".\nA folder of that name is in the way.\n"))
        << m_boxes.Last().text.toStdString();
    Close();
    Exit();
    EXPECT_TRUE(QFileInfo::exists(Mark(UpdateBackup::kSavedMark) + "/mine"));
}

// The profile becomes unwritable once start-up has read it (a folder takes its place,
// which stops root as well): a hidden run cannot record where the update stands.
class UnwritableProfile : public QObject {
public:
    explicit UnwritableProfile(QString path) : m_path(std::move(path))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        // The main window is made after the settings are read.
        if (!m_done && qobject_cast<CMainFrame*>(watched)) {
            m_done = true;
            EXPECT_TRUE(QFile::remove(m_path));
            EXPECT_TRUE(QDir().mkpath(m_path));
        }
        return false;
    }

private:
    QString m_path;
    bool m_done = false;
};

TEST_F(UpdateRunsTest, AHiddenRunThatCannotSaveTheSettingsStartsNoFurtherRun)
{
    ShowSpy spy;
    UnwritableProfile unwritable(m_settings.ProfilePath("Lumbra"));
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_app->GetMainFrame()->IsUpdateMode());
    // The run still makes its backup, hidden, and ends.
    ASSERT_TRUE(RunsToItsEnd());
    Exit();
    EXPECT_EQ(Codes(), (std::vector<int>{69, 63}));
    EXPECT_TRUE(m_launcher.Launches().empty());
    EXPECT_EQ(spy.shows, 0);
    EXPECT_TRUE(QFileInfo(BackupFile()).isFile());
}

// Two hidden runs in a row came before: whatever the settings say, this run is not
// hidden again. Message 63, a normal run on the user's data, nothing started.
TEST_F(UpdateRunsTest, NoRunIsTheThirdHiddenOneInARow)
{
    WriteBackup(BackupState::Saved);
    ASSERT_TRUE(Start(true, 2));
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_FALSE(frame->IsUpdateMode());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(Codes(), std::vector<int>{63});
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUseRomVer, 600) << "the installed data came in";
    Close();
    Exit();
    EXPECT_TRUE(m_launcher.Launches().empty());
    EXPECT_EQ(ProfileInt("UseRomVer"), 600);
}

// The run after an update, with add-ins beside the program.
class AddinRunTest : public UpdateRunsTest {
protected:
    // The boxes as the fixture answers them, with a look in at the first add-in offer.
    class OfferHook final : public MessageBoxPresenter {
    public:
        OfferHook(MessageBoxPresenter& boxes, std::function<void()>& hook) : m_boxes(boxes), m_hook(hook) {}
        int Show(const MessageBoxRequest& request) override
        {
            if (request.code == 77 && m_hook)
                std::exchange(m_hook, {})();
            return m_boxes.Show(request);
        }

    private:
        MessageBoxPresenter& m_boxes;
        std::function<void()>& m_hook;
    };

    void SetUp() override
    {
        UpdateRunsTest::SetUp();
        m_previousBoxes = SetMessageBoxPresenter(&m_hookedBoxes);
        ASSERT_TRUE(
            m_settings.WriteProfile("Lumbra", "[Params]\nUseRomVer=" + QByteArray::number(kRom) + "\n"));
        WriteBackup(BackupState::Restored);
    }

    void TearDown() override
    {
        UpdateRunsTest::TearDown();
        SetMessageBoxPresenter(m_previousBoxes);
    }

    void AddAddin(const QString& name, const QByteArray& content = "add-in")
    {
        QFile file(m_program + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::vector<QString> Offered() const
    {
        std::vector<QString> offered;
        for (const MessageBoxRequest& request : m_boxes.Requests()) {
            if (request.code == 77)
                offered.push_back(request.insert1);
        }
        return offered;
    }

    std::function<void()> m_offerHook;
    OfferHook m_hookedBoxes{m_boxes, m_offerHook};
    MessageBoxPresenter* m_previousBoxes = nullptr;
};

TEST_F(AddinRunTest, TenAreOfferedAndNoneDeclinedLoads)
{
    for (char c = 'K'; c >= 'A'; --c)
        AddAddin(QString(QLatin1Char(c)) + ".v1a");
    for (const char* name : {"U.V1A", "a.v1a.bak", "Abcdefghi.v1a"})
        AddAddin(name);
    ASSERT_TRUE(QDir(m_program).mkdir("x.v1a"));
    for (int i = 0; i < 10; ++i)
        m_boxes.QueueAnswer(IDNO);

    ASSERT_TRUE(Start(true));
    EXPECT_EQ(Offered(),
              (std::vector<QString>{"(A)", "(B)", "(C)", "(D)", "(E)", "(F)", "(G)", "(H)", "(I)", "(J)"}));
    EXPECT_EQ(Codes().back(), 70);
    EXPECT_EQ(Codes().size(), 11u);
    Settle();
    EXPECT_EQ(jorn::control::BootValuesRead().executeFlag, 0);
    EXPECT_EQ(jorn::control::AppliedSDPath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_FALSE(m_app->GetMainFrame()->Timers().IsTimerActive(CMainFrame::kTimerAddinWait));
    Close();
    Exit();
}

TEST_F(AddinRunTest, AnAcceptedAddinLoadsFromTheUserDataAndItsCopyGoesAgain)
{
    AddAddin("AddA.v1a");
    AddAddin("AddB.v1a");
    m_boxes.QueueAnswer(IDYES);
    m_boxes.QueueAnswer(IDNO);
    const size_t mark = EngineMark();
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(Offered(), (std::vector<QString>{"(AddA)", "(AddB)"}));
    EXPECT_EQ(Codes(), (std::vector<int>{77, 77, 70}));
    const jorn::control::BootValues boot = jorn::control::BootValuesRead();
    EXPECT_EQ(boot.executeFlag, 1);
    EXPECT_EQ(boot.addinNames, std::vector<std::string>{"AddA.v1a"});
    EXPECT_EQ(InputSince(mark).characters, std::vector<uint16_t>{48});
    EXPECT_EQ(jorn::control::AppliedSDPath(), UserData());
    EXPECT_FALSE(QFile::exists(UserData() + "/AddA.v1a"));
    EXPECT_FALSE(QFile::exists(UserData() + "/AddB.v1a"));
    Close();
    Exit();
}

TEST_F(AddinRunTest, AFailedOrMissingResultIsToldAndTheUsersOwnFileStays)
{
    struct Case {
        const char* what;
        std::string faults;
        bool timeOut;
        bool usersFile;
        bool failure;
    };
    const Case cases[] = {
        {"the engine reports a failure", "AddinResult=2\n", false, false, true},
        {"no result before timer 6", "AddinResult=never\n", true, false, true},
        {"the user's file of that name", "", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddAddin("AddA.v1a");
        WriteUserProject(c.faults);
        QFile::remove(UserData() + "/AddA.v1a");
        if (c.usersFile) {
            QFile mine(UserData() + "/AddA.v1a");
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDYES);
        // The wait's ten minutes pass on a timer host of the test's: it is put in when the
        // add-in is offered (the window exists by then), and timer 6 fires once the wait
        // has set it.
        std::unique_ptr<QTimer> fire;
        FakeTimerHost* timers = nullptr;
        if (c.timeOut) {
            fire = std::make_unique<QTimer>();
            QObject::connect(fire.get(), &QTimer::timeout, [&] {
                if (timers && timers->Fire(CMainFrame::kTimerAddinWait))
                    fire->stop();
            });
            m_offerHook = [&] {
                auto host = std::make_unique<FakeTimerHost>();
                timers = host.get();
                m_app->GetMainFrame()->SetTimerHost(std::move(host));
                fire->start(0);
            };
        }
        ASSERT_TRUE(Start(true));
        m_offerHook = {};
        const std::vector<int> codes = Codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 78), c.failure ? 1 : 0);
        EXPECT_EQ(codes.back(), 70);
        if (c.usersFile) {
            QFile mine(UserData() + "/AddA.v1a");
            ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
            EXPECT_EQ(mine.readAll(), "mine");
        } else {
            EXPECT_FALSE(QFile::exists(UserData() + "/AddA.v1a"));
        }
        Close();
        Exit();
        jorn::control::Reset();
        // The next case starts as the run after an update again.
        WriteBackup(BackupState::Restored);
    }
}

} // namespace
