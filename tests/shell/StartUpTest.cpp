// Start-up and shutdown of the application: every way start-up ends, each followed by
// the shutdown, and what the shutdown reports and saves.
#include "ControlId.h"
#include "DialogRunnerGuard.h"
#include "Parvel.h"
#include "ProcessProbe.h"
#include "ResourceModule.h"
#include "ShellTestSupport.h"
#include "WithoutDacOverride.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "keylog/CTestKeyLogDoc.h"
#include "options/Option.h"
#include "options/OptionPageCopyAndPaste.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <iterator>
#include <sys/stat.h>

namespace {

using namespace shell;
using jorn::control::Operation;

constexpr char kModelList[] =
    "[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\nBaseMODEL=1\nABSMark=1\nuserROM=1\n";

class shell_StartUp : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SeedUserSettings();
        // The whole start-up runs, from the model list on: a fresh application.
        Restart();
    }

    // A program folder of the test's own with the model list and what else is asked.
    QString FixtureFolder(bool modelList)
    {
        const QString folder = m_settings.ProgramFolderPath();
        m_settings.UseProgramFolder(folder);
        if (modelList) {
            QFile list(folder + "ModelData.ini");
            EXPECT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(kModelList);
        }
        QDir().mkpath(folder + "Lumbra");
        return folder;
    }

    // Applications nest: the old one goes before the new one comes.
    void Restart()
    {
        m_app.reset();
        m_app = std::make_unique<CRZ608App>();
    }

    void UseBuiltProgram() { m_settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/')); }

    // The lock is free when this process can take it.
    static bool LockIsFree()
    {
        PARVEL_LAUNCH_HANDLE handle = get_exclusive_launch_handle("RZ608_launch_exclusive", true);
        release_exclusive_launch_handle(handle);
        return handle != nullptr;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : m_boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    // The user's own settings, which no failed start may put defaults over.
    void SeedUserSettings()
    {
        ASSERT_TRUE(
            m_settings.WriteProfile("Lumbra", "[Params]\nLCDSkinSize=3\nKeySkinSize=0\nUseRomVer=1\n"));
    }

    // Tools > Options, its spreadsheet page closed with OK: the language it showed
    // selected (0 for none).
    int LanguageShownInOptions()
    {
        int shown = 0;
        FakeDialogRunner runner([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<COption&>(dialog);
            sheet.SetActivePage(2);
            auto* page = static_cast<COptionPageCopyAndPaste*>(sheet.Page(2));
            const auto* list =
                qobject_cast<QComboBox*>(FindChildByControlId(page, COptionPageCopyAndPaste::IDC_LANGUAGE));
            if (list && list->currentIndex() >= 0)
                shown = std::next(page->Languages().begin(), list->currentIndex())->first;
            sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
            return IDOK;
        });
        EXPECT_TRUE(m_app->GetMainFrame()->Router().Execute(Cmd::Options));
        return shown;
    }

    // Ends the run as main() does, and checks what every failed start leaves behind.
    void ExitAfterFailure(const std::vector<int>& codes, bool lockWasTaken, bool settingsLoaded)
    {
        EXPECT_EQ(Codes(), codes);
        EXPECT_FALSE(m_app->IsInitialized());
        EXPECT_EQ(m_app->ExitCode(), 1);
        EXPECT_EQ(m_app->HoldsLaunchLock(), lockWasTaken);
        const QByteArray before = m_settings.ReadProfile("Lumbra");
        m_app->ExitInstance();
        EXPECT_EQ(Codes(), codes) << "the shutdown shows nothing after a failed start";
        EXPECT_TRUE(LockIsFree());
        const QByteArray after = m_settings.ReadProfile("Lumbra");
        if (!settingsLoaded)
            EXPECT_EQ(after, before) << "settings that were never loaded are not written";
        EXPECT_TRUE(after.contains("LCDSkinSize=3"));
        EXPECT_TRUE(after.contains("KeySkinSize=0"));
        if (CMainFrame* frame = m_app->GetMainFrame())
            EXPECT_TRUE(frame->IsDestroyed());
    }
};

TEST_F(shell_StartUp, WithoutTheNSwitch)
{
    UseBuiltProgram();
    PARVEL_LAUNCH_HANDLE probe = nullptr;
    EXPECT_FALSE(m_app->InitInstance({"a.v1k"}));
    ExitAfterFailure({20}, false, false);
    // No lock was ever taken: another start could have taken it meanwhile.
    probe = get_exclusive_launch_handle("RZ608_launch_exclusive", true);
    EXPECT_NE(probe, nullptr);
    release_exclusive_launch_handle(probe);
}

TEST_F(shell_StartUp, WithoutAModelList)
{
    FixtureFolder(false);
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    ExitAfterFailure({20}, true, false);
}

TEST_F(shell_StartUp, WithoutAUsablePlugin)
{
    // The list names a plug-in file, but the file is no plug-in.
    const QString folder = FixtureFolder(true);
    QFile fake(folder + "Lumbra/libLUMBRA.so");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a library");
    fake.close();
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    ExitAfterFailure({62}, true, true);
}

#ifdef RZ_NULL_DEVICE_PLUGIN
TEST_F(shell_StartUp, WithAPluginThatMakesNoDevice)
{
    const QString folder = FixtureFolder(true);
    ASSERT_TRUE(QFile::copy(RZ_NULL_DEVICE_PLUGIN, folder + "Lumbra/libLUMBRA.so"));
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    ExitAfterFailure({63}, true, true);
}

TEST_F(shell_StartUp, ADeviceWithoutBarsStillStarts)
{
    const QString folder = FixtureFolder(true);
    ASSERT_TRUE(QFile::copy(RZ_BARLESS_PLUGIN, folder + "Lumbra/libLUMBRA.so"));
    ASSERT_TRUE(
        CopyTree(QStringLiteral(RZ_PROGRAM_DIR) + "/Lumbra/EmulatorData", folder + "Lumbra/EmulatorData"));
    ASSERT_TRUE(QDir().mkpath(folder + "SDCard"));
    // Every category to the debugger, where the test reads the log.
    ASSERT_TRUE(m_settings.WriteInstall("Tavrin",
                                        "[Version]\nMajor=3\nMinor=10\n[ForDebug]\nLogFlagRead=4294967295\n"
                                        "LogFlagWrite=4294967295\nLogFlagTarget=1\n"));
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    CMainFrame& frame = *m_app->GetMainFrame();
    EXPECT_EQ(frame.KeyBar(), nullptr);
    EXPECT_EQ(frame.LCDBar(), nullptr);
    EXPECT_TRUE(LogContains("CreateKeyBar failed"));
    // Every use of a missing bar is guarded and logged.
    EXPECT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst));
    EXPECT_TRUE(frame.Router().Execute(Cmd::LCDSizeLast));
    frame.OnLCDBarSize(2, 0);
    frame.OnKeyBarSize(1);
    frame.OnKeyEvent(0x10001, 10017);
    frame.Layout().DockBars();
    EXPECT_TRUE(LogContains("without a screen bar"));
    EXPECT_TRUE(LogContains("without a key-pad bar"));
    EXPECT_TRUE(frame.close());
    m_app->ExitInstance();
    EXPECT_TRUE(Codes().empty());
}
#endif

TEST_F(shell_StartUp, LockHeldWithoutARunningWindow)
{
    UseBuiltProgram();
    PARVEL_LAUNCH_HANDLE other = get_exclusive_launch_handle("RZ608_launch_exclusive", true);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    EXPECT_EQ(Codes(), std::vector<int>{27});
    EXPECT_EQ(m_app->ExitCode(), 1);
    m_app->ExitInstance();
    // Not taken here, so not released here.
    EXPECT_FALSE(LockIsFree());
    release_exclusive_launch_handle(other);
}

TEST_F(shell_StartUp, PredecessorThatDoesNotEnd)
{
    UseBuiltProgram();
    FunctionProcessProbe alive([](int64_t pid) { return pid == 4242; });
    ScopedProcessProbe scoped(alive);
    CRZ608App::Timings shortWait = m_app->GetTimings();
    shortWait.predecessorWaitMs = 120;
    shortWait.predecessorPollMs = 20;
    m_app->SetTimings(shortWait);
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin", "/waitterminate", "4242"}));
    ExitAfterFailure({}, false, false);

    // One that has ended costs no wait, and its id is never opened as a file.
    Restart();
    CRZ608App::Timings longWait = m_app->GetTimings();
    longWait.predecessorWaitMs = 60000;
    m_app->SetTimings(longWait);
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin", "/waitterminate", "4243"}));
    // A new, untitled key log.
    ASSERT_NE(m_app->GetKeyLogDoc(), nullptr);
    EXPECT_TRUE(m_app->GetKeyLogDoc()->GetPathName().isEmpty());
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 1);
    m_app->GetMainFrame()->close();
    m_app->ExitInstance();
}

TEST_F(shell_StartUp, FailedCopyClosesTheWindowSilently)
{
    UseBuiltProgram();
    // A file where the user's emulator-data folder must go.
    const QString base =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/QELVO/Lumbra";
    ASSERT_TRUE(QDir().mkpath(base));
    QFile blocker(base + "/EmulatorData");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    ASSERT_NE(m_app->GetMainFrame(), nullptr);
    EXPECT_TRUE(m_app->GetMainFrame()->IsDestroyed());
    EXPECT_EQ(m_app->GetMainFrame()->GetDevice(), nullptr);
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(m_app->ExitCode(), 1);
    m_app->ExitInstance();
    EXPECT_TRUE(LockIsFree());
}

TEST_F(shell_StartUp, EngineStartFailureOffersRetryOrCancel)
{
    UseBuiltProgram();
    jorn::control::FailNext(Operation::CreateEmulator, -1, JRAI_RESULT_PROJECT_NOT_OPENED, 1);
    m_boxes.QueueAnswer(IDRETRY);
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    EXPECT_EQ(Codes(), std::vector<int>{19});
    EXPECT_TRUE(m_app->IsInitialized());
    EXPECT_TRUE(m_app->GetMainFrame()->isVisible());
    m_app->GetMainFrame()->close();
    m_app->ExitInstance();

    m_boxes.Clear();
    Restart();
    jorn::control::FailNext(Operation::CreateEmulator, -1, JRAI_RESULT_PROJECT_NOT_OPENED, 1);
    m_boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(m_app->InitInstance({"-nTavrin"}));
    EXPECT_TRUE(m_app->GetMainFrame()->IsDestroyed());
    EXPECT_EQ(Codes(), std::vector<int>{19});
    m_app->ExitInstance();
    EXPECT_TRUE(LockIsFree());
}

TEST_F(shell_StartUp, TheInstalledSpreadsheetLanguageStandsInForNoneAndEnglishWithoutOne)
{
    UseBuiltProgram();
    const struct {
        const char* install;
        int started; // the setting after start-up
        int shown;   // and on the options page, also what its OK writes
    } cases[] = {
        {"", 0, 9},
        {"[Version]\nExpressionConversionLanguage=7\n", 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.install);
        Restart();
        m_boxes.Clear();
        SeedUserSettings();
        ASSERT_TRUE(m_settings.WriteInstall("Tavrin", c.install));
        ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
        EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nExpressionConversionLanguage, c.started);
        EXPECT_EQ(LanguageShownInOptions(), c.shown);
        EXPECT_TRUE(Codes().empty()) << Codes().front();
        m_app->GetMainFrame()->close();
        m_app->ExitInstance();
        EXPECT_TRUE(m_settings.ReadProfile("Lumbra").contains(QByteArray("ExpressionConversionLanguage=") +
                                                              QByteArray::number(c.shown)));
    }
}

// ---------------------------------------------------------------- shutdown

TEST_F(shell_StartUp, ExitReportsAStopThatFailsAndSavesTheNextModel)
{
    UseBuiltProgram();
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    m_app->SetNextModel("Other");
    m_app->GetMainFrame()->close();
    jorn::control::FailNext(Operation::TerminateEmulatorEx, -1, JRAI_RESULT_BUSY, 3);
    m_app->ExitInstance();
    EXPECT_EQ(Codes(), std::vector<int>{64});
    EXPECT_TRUE(m_settings.ReadProfile("Tavrin").contains("ModelName=Other"));
    EXPECT_TRUE(LockIsFree());
}

// Settings the exit cannot write are told once, as a document's failed save is, as a
// settings file: the first file that failed and why, in the interface's language.
TEST_F(shell_StartUp, ExitTellsOnceWhichSettingsFileCannotBeSavedAndWhy)
{
    const QString folder = QFileInfo(m_settings.ProfilePath("Lumbra")).absolutePath();
    const QString model = m_settings.ProfilePath("Lumbra"), program = m_settings.ProfilePath("Tavrin");
    const QByteArray locked = QFile::encodeName(folder);
    enum class Way {
        ReadOnlyFolder,
        FolderForModelProfile,
        // In the program-folder profile's place while the program runs: what the run writes
        // there (the model's name at start-up, a setting changed) is written again at exit.
        FolderForProgramProfile,
    };
    struct Case {
        const char* what;
        bool french;
        bool nextModel; // the program-folder profile is written first
        Way way;
        const QString& file; // the one named
        const char* text;    // the report's first and last lines
    };
    const Case cases[] = {
        {"a read-only folder, the next model chosen", false, true, Way::ReadOnlyFolder, program,
         "Failed to save the settings file.\n%1\nThe folder or the file is read-only, or you may not write "
         "there."},
        {"the same in French", true, false, Way::ReadOnlyFolder, model,
         "Impossible d'enregistrer le fichier de paramètres.\n%1\nLe dossier ou le fichier est en lecture "
         "seule, "
         "ou vous n'avez pas le droit d'y écrire."},
        {"a folder in the model profile's place", false, true, Way::FolderForModelProfile, model,
         "Failed to save the settings file.\n%1\nA folder of that name is in the way."},
        {"a folder in the program-folder profile's place, a setting changed", false, false,
         Way::FolderForProgramProfile, program,
         "Failed to save the settings file.\n%1\nA folder of that name is in the way."},
    };
    UseBuiltProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
        if (c.nextModel)
            m_app->SetNextModel("Lumbra");
        const QString inTheWay = c.way == Way::FolderForModelProfile ? model : program;
        if (c.way == Way::ReadOnlyFolder)
            ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
        else
            ASSERT_TRUE(QFile::remove(inTheWay) && QDir().mkpath(inTheWay));
        if (c.way == Way::FolderForProgramProfile)
            EXPECT_TRUE(m_app->GetMainFrame()->Router().Execute(Cmd::AutoUpdateNotification));
        m_app->GetMainFrame()->close();
        if (c.french)
            ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
        m_boxes.Clear();
        {
            WithoutDacOverride asAnyUser;
            m_app->ExitInstance();
        }
        ResourceModule::UnloadLanguageModule();
        ASSERT_EQ(::chmod(locked.constData(), 0755), 0);
        if (c.way != Way::ReadOnlyFolder)
            ASSERT_TRUE(QDir(inTheWay).removeRecursively());
        ASSERT_EQ(m_boxes.Requests().size(), 1u);
        EXPECT_EQ(m_boxes.Last().code, -1);
        EXPECT_EQ(m_boxes.Last().style, uint32_t(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(m_boxes.Last().text, QString::fromUtf8(c.text).arg(c.file));
        QStringList left = {"Lumbra.ini", "Tavrin.ini"};
        if (c.way != Way::ReadOnlyFolder)
            left.removeOne(QFileInfo(inTheWay).fileName());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), left) << "nothing left behind";
        SeedUserSettings();
        if (c.way == Way::FolderForProgramProfile)
            ASSERT_TRUE(m_settings.WriteProfile("Tavrin", "[Params]\nModelName=Lumbra\n"));
    }
}

TEST_F(shell_StartUp, ExitReportsAnEngineErrorOfTheRun)
{
    UseBuiltProgram();
    ASSERT_TRUE(m_app->InitInstance({"-nTavrin"}));
    ASSERT_TRUE(jorn::control::InjectEmulatorError(258, 1, "save"));
    ASSERT_TRUE(PumpUntil([&] { return !m_app->GetStateDiagram().IsValid(); }));
    m_app->GetMainFrame()->close();
    m_app->ExitInstance();
    // The bridge's end reports the recorded error itself, so the stop's failure message
    // covers it.
    EXPECT_EQ(Codes(), std::vector<int>{64});
    // Settings loaded at start-up are written back.
    EXPECT_TRUE(m_settings.ReadProfile("Lumbra").contains("LCDSkinSize="));
}

} // namespace

namespace {

// What the program maps before its first line runs: nothing of Qt Network and the Kerberos,
// proxy and TLS libraries under it; the update check loads its network library when a
// request starts, and the hand-over needs none.
TEST(shell_StartUpLibraries, TheProgramLoadsNothingOfQtNetwork)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader lists the libraries it maps for the program and stops before main().
    environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
    QProcess listing;
    listing.setProcessEnvironment(environment);
    listing.start(RZ_TAVRIN_EXE, QStringList{});
    ASSERT_TRUE(listing.waitForFinished(30000));
    const QByteArray libraries = listing.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libRZCommon.so")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Network")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libTavrinHttp")) << libraries.toStdString();
}

TEST(shell_Application, InstancesNestAndMayGoOutOfTurn)
{
    auto outer = std::make_unique<CRZ608App>();
    auto inner = std::make_unique<CRZ608App>();
    EXPECT_EQ(CRZ608App::Instance(), inner.get());
    outer.reset(); // out of turn: the inner one stays current
    EXPECT_EQ(CRZ608App::Instance(), inner.get());
    inner.reset();
    EXPECT_EQ(CRZ608App::Instance(), nullptr);
}

} // namespace
