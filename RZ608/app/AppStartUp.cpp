// Start-up and shutdown of the application: one fixed order of steps from the command
// line to the shown window, and the way back at exit. What each step does inside lives
// with its part (folders, model list, settings, state machine, main window).
#include "AppMessage.h"
#include "InstanceFolder.h"
#include "LocalPath.h"
#include "MessageBoxes.h"
#include "PrintModule.h"
#include "ProcessProbe.h"
#include "ProgramFolder.h"
#include "QtTranslation.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "SettingsStores.h"
#include "UserLocale.h"
#include "about/SplashWnd.h"
#include "app/RZ608App.h"
#include "app/TestHooks.h"
#include "app/UpdateBackup.h"
#include "base/AppDebugLog.h"
#include "documents/AtomicSaveFile.h"
#include "documents/CRZDocManager.h"
#include "documents/DocumentTexts.h"
#include "documents/RecentFileList.h"
#include "instance/HandOverClient.h"
#include "instance/HandOverReader.h"
#include "instance/HandOverServer.h"
#include "mainframe/MainFrame.h"
#include "messages/CpxMessageBox.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <array>

namespace {

constexpr int kMessageNoAppName = 20;
constexpr int kMessageEngineStart = 19;
constexpr int kMessagePathTooLong = 18;
constexpr int kMessageAlreadyRunning = 27;
constexpr int kMessageStopFailed = 64;
constexpr int kMessageEngineError = 65;
// The calculator's inner code that makes it load the add-ins from its SD card.
constexpr uint16_t kAddinLoadKey = 48;

constexpr char kLaunchLockName[] = "RZ608_launch_exclusive";
constexpr char kLanguageModule[] = "libVessil.so";

// Told as a document's failed save is, as a settings file: the file and why a save of it
// fails (what a save meets making a temporary file beside it and writing a byte).
void ReportSettingsNotSaved(const QString& path)
{
    AppLog(LOGFLAG_WRAPPER, "The settings could not be saved: %s\n", path.toUtf8().constData());
    const std::optional<FileException> error = AtomicSaveFile::WriteProbe(path);
    AppMessageBox(SaveFailureText(path, error ? &*error : nullptr, StringId::SettingsNotSaved),
                  MB_OK | MB_ICONEXCLAMATION);
}

// A warning box with one of the program's own texts and its inserts.
void ShowWarning(uint32_t stringId, const QString& insert, const QString& second = {})
{
    const QByteArray first = insert.toUtf8(), other = second.toUtf8();
    const int count = second.isNull() ? 1 : 2;
    AppMessageBox(CpxMessageBox::FormatText(ResourceModule::LoadString(stringId), count, first.constData(),
                                            other.constData()),
                  MB_OK | MB_ICONWARNING, -1, first.constData(), count == 2 ? other.constData() : nullptr);
}

} // namespace

int CRZ608App::AdjustShowCommand(int showCommand, bool maximizeNeeded)
{
    constexpr int kForceMinimize = 11;
    if (!maximizeNeeded || (showCommand & 2) || showCommand == SW_SHOWDEFAULT ||
        showCommand == kForceMinimize)
        return showCommand;
    return SW_SHOWMAXIMIZED;
}

bool CRZ608App::WaitForPredecessor(uint32_t processId) const
{
    // The predecessor saves the calculator and lets the lock go as it ends; a run that
    // cannot wait for that must not start.
    const ProcessProbe& probe = ProcessProbe::Current();
    QDeadlineTimer deadline(m_Timings.predecessorWaitMs);
    while (probe.IsProcessAlive(processId)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(uint32_t(
            std::min<qint64>(m_Timings.predecessorPollMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
    return true;
}

int CRZ608App::TakeLaunchLock(QString& reason)
{
    int outcome = PARVEL_LAUNCH_UNAVAILABLE;
    char why[512] = {};
    m_hLaunchMutex = take_exclusive_launch_handle(kLaunchLockName, true, &outcome, why, sizeof(why));
    reason = QString::fromUtf8(why);
    return outcome;
}

bool CRZ608App::FindRunningMainWindow(HandOverClient& client)
{
    return client.Connect(HandOverServer::SocketPath());
}

CRZ608App::HandOverOutcome CRZ608App::SendFilesToRunningInstance(HandOverClient& client,
                                                                 const QStringList& files)
{
    HandOverOutcome outcome;
    int32_t answer = 0;
    if (!client.Send(HandOver::ActivateRecord(), &answer))
        return outcome;
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        // The running instance has a current folder of its own.
        const QString path = LocalPath::Absolute(file);
        QByteArray record;
        if (!HandOver::OpenFileRecord(path, record)) {
            AppLog(LOGFLAG_WRAPPER, "SendFilesToRunningInstance: path not handed over, too long: %s\n",
                   path.toUtf8().constData());
            outcome.tooLong.append(path);
            continue;
        }
        if (!client.Send(record, &answer))
            return outcome;
        if (answer == 0)
            outcome.refused.append(path);
    }
    outcome.answered = true;
    return outcome;
}

bool CRZ608App::HandOverToRunningInstance()
{
    HandOverClient client;
    const HandOverOutcome outcome =
        FindRunningMainWindow(client) ? SendFilesToRunningInstance(client, m_arFileNames) : HandOverOutcome{};
    if (!outcome.answered) {
        CpxMessageBox::ShowMessage(kMessageAlreadyRunning);
        return false;
    }
    if (!outcome.tooLong.isEmpty())
        CpxMessageBox::ShowMessage(kMessagePathTooLong);
    for (const QString& path : outcome.refused)
        ShowWarning(StringId::HandOverRefused, path);
    m_bHandedOver = true;
    return false;
}

void CRZ608App::LoadSettings(int modelChoiceMode)
{
    CRZ608_ConstParams& installed = m_Params.m_ConstParams;
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    // A first run or an upgrade records the installed version.
    if (modelChoiceMode == 1 || modelChoiceMode == 2) {
        saved.m_nMajor = installed.m_nMajor;
        saved.m_nMinor = installed.m_nMinor;
        SaveAppProfile();
    }
    // The model's folder names the profile from now on.
    SetCurrentProfileName(m_strAppName);
    installed.ReadRomVersion(m_strProgramFolder, m_strModelFolder);
    m_pRecentFileList = std::make_unique<RecentFileList>();
    m_pRecentFileList->ReadList();
    installed.ReadRegistry(m_strProgramFolder);
    saved.Load();
    m_Params.ApplyDefaultLanguage();
    m_bSettingsLoaded = true;
    AppDebugLog().SetWriteFlag(uint32_t(installed.m_nLogFlagWrite));
    AppDebugLog().SetReadFlag(uint32_t(installed.m_nLogFlagRead));
    AppDebugLog().SetTarget(uint32_t(installed.m_nLogFlagTarget));
}

bool CRZ608App::CreateMainWindow()
{
    m_pMainWnd = std::make_unique<CMainFrame>(&m_StateDiagram, &m_Params);
    if (m_pMainWnd->OnCreate() != 0) {
        CloseMainWindowAfterFailure();
        return false;
    }
    return true;
}

void CRZ608App::CloseMainWindowAfterFailure()
{
    if (m_pMainWnd)
        m_pMainWnd->OnDestroy();
}

bool CRZ608App::StartEmulator(bool firstStart)
{
    QString userData;
    if (!GetUserEmulatorDataFolder(userData))
        return false;
    const QString projectFile = userData + QLatin1Char('/') + m_Params.m_SaveParams.m_strProjectFileName;
    const auto ids = CStateDiagram::TaskIds(m_pMainWnd->WindowId());
    for (;;) {
        m_StateDiagram.SetFirstStart(firstStart ? 1 : 0);
        m_StateDiagram.SetABSMark(m_nABSMark);
        if (AddinsCopied()) {
            m_StateDiagram.SetAddinLoad(true);
            m_StateDiagram.SetAddinNames(m_AddinNames);
        }
        QElapsedTimer started;
        started.start();
        const uint32_t result = m_StateDiagram.Start(ids, projectFile);
        m_nEngineStartMs = started.elapsed();
        if (result == 0)
            return true;
        if (CpxMessageBox::ShowMessage(kMessageEngineStart) != IDRETRY)
            return false;
    }
}

bool CRZ608App::InitInstance(const QStringList& arguments)
{
    m_bHandedOver = false;
    m_strAppName.clear();
    const CommandLine commandLine = ParseCommandLine(arguments);
    SetAppName(commandLine.appName);
    m_nRestartProcessId = commandLine.restartProcessId;
    m_nHiddenRunsBefore = commandLine.hiddenRunsBefore;
    const bool restarted = commandLine.IsRestarted();

    // The n switch is required.
    if (m_strAppName.isEmpty()) {
        CpxMessageBox::ShowMessage(kMessageNoAppName);
        return false;
    }
    // A restarted run waits for the run before it.
    if (restarted && !WaitForPredecessor(m_nRestartProcessId))
        return false;
    // The files to open; a restarted run shows no splash screen.
    m_bInitialized = false;
    m_arFileNames = commandLine.files;
    m_nFileCount = int(m_arFileNames.size());
    CSplashWnd::EnableSplashScreen(!restarted);
    // The program folder's name.
    QString programDirectory;
    if (!GetProgramDirectory(programDirectory))
        return false;
    const QString folderName = QDir(programDirectory).dirName();
    if (folderName.size() <= 1)
        return false;
    m_strProgramFolder = folderName;
    SetAppName(folderName);
    // The French interface when its module is there and the user's language is
    // French; otherwise English, silently. Qt's own texts follow the module.
    if (PRIMARYLANGID(UserInterfaceLangId()) == PRIMARYLANGID(kLangIdFrench) &&
        ResourceModule::LoadLanguageModule(ProgramFolder() + QLatin1String(kLanguageModule))) {
        m_bLangResource = true;
        InstallQtTranslation(QStringLiteral("fr"));
        AppLog(LOGFLAG_FRAME, "Resource language is changed.\n");
    }
    // One instance per user; a second start hands its files over. The lock lives in a
    // folder of the user's alone: without one, or when the lock file cannot be made
    // there, there is no lock to take, and this start runs on its own (its window says
    // so). Only a lock a live instance holds sends the files over.
    QString noFolder;
    m_bRunsAlone = false;
    m_strNoLockReason.clear();
    if (InstanceFolder::Path(&noFolder).isEmpty()) {
        AppLog(LOGFLAG_WRAPPER, "No instance folder (%s): this start runs on its own\n",
               noFolder.toUtf8().constData());
        m_bRunsAlone = true;
    } else if (QString reason; TakeLaunchLock(reason) == PARVEL_LAUNCH_HELD) {
        return HandOverToRunningInstance();
    } else if (!m_hLaunchMutex) {
        AppLog(LOGFLAG_WRAPPER, "No single-instance lock (%s): this start runs on its own\n",
               reason.toUtf8().constData());
        m_bRunsAlone = true;
        m_strNoLockReason = reason;
    }
    // Installation values and the program-folder profile.
    m_Params.m_ConstParams.ReadRegistry(m_strProgramFolder);
    m_Params.m_SaveParams.LoadAppProfile(m_strProgramFolder);
    // The model.
    QString currentModel;
    const int modelChoiceMode = CheckModelChoiceMode(currentModel);
    if (!ChooseModelAtStartUp())
        return false;
    // The user's settings, under the model's profile.
    LoadSettings(modelChoiceMode);
    RegisterDocumentTemplates();
    // The main window, hidden.
    if (!CreateMainWindow())
        return false;
    // Folders.
    QString folder;
    if (!GetUserEmulatorDataFolder(folder) || !GetSDCardFolder(folder) || !GetInstalledSDCardFolder(folder) ||
        !SelectInstalledDataModel()) {
        CloseMainWindowAfterFailure();
        return false;
    }
    // The calculator update.
    if (!DecideCalculatorUpdate(restarted)) {
        CloseMainWindowAfterFailure();
        return false;
    }
    const bool firstStart = m_UpdateDecision.firstStart;
    OfferAddins();
    // The user's copies. An update run's copy that fails leaves the memory images, which go
    // only once every file is in; start-up ends there, as the calculator would start on
    // data half of the new ROM's.
    QString failedFolder;
    if (!FillUserFolders(m_UpdateDecision.keep, &failedFolder)) {
        if (m_UpdateDecision.updateMode && !failedFolder.isEmpty()) {
            const std::optional<FileException> error = UpdateBackup::WriteProbe(failedFolder);
            ReportUpdateCannotWrite(failedFolder, error ? &*error : nullptr);
        }
        CloseMainWindowAfterFailure();
        return false;
    }
    TestHookStep("copied");
    // The engine.
    if (!StartEmulator(firstStart)) {
        CloseMainWindowAfterFailure();
        return false;
    }
    CMainFrame& frame = *m_pMainWnd;
    // Add-ins load from the user's emulator data, which the calculator gets as its
    // SD card for this run.
    frame.AttachLCDFrame();
    QString sdCard;
    if (AddinsCopied()) {
        m_StateDiagram.DirectKey(kAddinLoadKey);
        if (GetUserEmulatorDataFolder(sdCard))
            m_StateDiagram.SetSDCardPath(sdCard);
    } else if (GetSDCardFolder(sdCard)) {
        m_StateDiagram.SetSDCardPath(sdCard);
    }
    // The splash screen may go now, and the window takes its saved place.
    if (!restarted)
        CSplashWnd::StartupComplete();
    frame.PlaceWindow();
    // The update run's key log, else the first file of the command line, else a new key log.
    if (!OpenInitialDocument()) {
        CloseMainWindowAfterFailure();
        return false;
    }
    // The window shows, maximised where it must be; an update run's window stays hidden.
    const int show = AdjustShowCommand(SW_SHOWNORMAL, frame.IsMaximizeNeeded());
    if (frame.IsUpdateMode())
        frame.hide();
    else if (show == SW_SHOWMAXIMIZED)
        frame.showMaximized();
    else
        frame.show();
    m_bInitialized = true;
    frame.HandOver().OnStartUpEnded();
    if (!frame.IsUpdateMode() && !m_strNoLockReason.isEmpty())
        ShowWarning(StringId::HandOverNoLock, InstanceFolder::Location(), m_strNoLockReason);
    else if (!frame.IsUpdateMode() && !frame.HandOver().IsListening())
        ShowWarning(StringId::HandOverUnavailable, InstanceFolder::Location());
    FinishUpdate();
    StartHiddenPlayback();
    // The first-start and add-in marks hold for this start only.
    m_StateDiagram.SetFirstStart(0);
    m_StateDiagram.SetAddinLoad(false);
    // Once the screen shows: what the check loads and sends is no part of start-up.
    if (!restarted && m_Params.m_SaveParams.m_nUpdateCheck != 0)
        frame.AfterFirstScreenFrame([&frame] { PostAppMessage(&frame, WM_USER_UPDATE_START, 0, 0); });
    return true;
}

int CRZ608App::DoMessageBox(const QString& text, uint32_t type)
{
    return AppMessageBox(text, type);
}

int CRZ608App::ExitInstance()
{
    if (m_bExited)
        return 0;
    m_bExited = true;
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_WRAPPER);
    // Task messages still queued are handled (or only signalled, once the window is
    // gone) before the engine ends: no engine thread may be left waiting for one.
    const bool valid = m_StateDiagram.IsValid();
    QCoreApplication::sendPostedEvents(nullptr, AppMessageEvent::EventType());
    if (const CMainFrame* frame = GetMainFrame(); frame && frame->IsUpdateMode())
        TestHookStep("exiting");
    const uint32_t result = m_StateDiagram.Stop();
    AppDebugLog().Log("m_StateDiagram.Stop()<-> %d\n", int(result));
    RecordUpdateRunEnd(result == 0);
    // The user learns of an engine that would not stop or could not save.
    if (result == STATE_E_STOP)
        CpxMessageBox::ShowMessage(kMessageStopFailed);
    else if (!valid)
        CpxMessageBox::ShowMessage(kMessageEngineError);
    // Only settings that start-up loaded are written back: an early exit must not
    // put the defaults over the user's. The first file that cannot be written is told.
    QString unsaved;
    const auto note = [&unsaved](bool written, const QString& profile) {
        if (!written && unsaved.isEmpty())
            unsaved = ProfileStore(profile).FileName();
    };
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    // The next model, or what the run could not write into the program-folder profile.
    if ((!m_strNextModel.isEmpty() || m_bAppProfileUnsaved) && saved.IsAppProfileLoaded()) {
        if (!m_strNextModel.isEmpty())
            saved.m_strModelName = m_strNextModel;
        note(SaveAppProfile(), m_strProgramFolder);
    }
    if (m_bSettingsLoaded) {
        note(m_Params.Save(), CurrentProfileName());
        if (m_pRecentFileList)
            note(m_pRecentFileList->WriteList(), CurrentProfileName());
    }
    // Once, in the interface's language. The calculator update's hidden runs hold no
    // change of the user's, and told their own failure to save (63).
    if (const CMainFrame* frame = GetMainFrame(); !unsaved.isEmpty() && !(frame && frame->IsUpdateMode()))
        ReportSettingsNotSaved(unsaved);
    // The next start may run as the first instance again.
    if (m_hLaunchMutex) {
        release_exclusive_launch_handle(m_hLaunchMutex);
        m_hLaunchMutex = nullptr;
    }
    if (m_bLangResource) {
        RemoveQtTranslation();
        ResourceModule::UnloadLanguageModule();
        m_bLangResource = false;
    }
    m_arFileNames.clear();
    m_nFileCount = 0;
    // A start that never printed loads nothing to release.
    if (PrintModule* printing = LoadedPrintModule())
        printing->ReleasePrinter();
    return 0;
}

void CRZ608App::DeleteMainWindow()
{
    // Documents still open lose their windows with the main window; they close first.
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments();
    m_pMainWnd.reset();
}
