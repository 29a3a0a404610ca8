// app/: the application object: start-up, folders, the model list, the document templates, the command
// line, the update check's messages. It includes its own headers and those of base/, about/, calcupdate/,
// dataexchange/, documents/, enginehost/, instance/, keylog/, mainframe/, messages/, models/, options/,
// picture/, settings/ and update/ (RZ608/Layers.cmake); outside RZ608/ it builds on Parvel/, common/
// and platform/.

#pragma once

// The application object of the main program. main() makes the one instance after the
// QApplication; everything reaches it through CRZ608App::Instance(). The constructor only
// gives the members their first values: start-up runs as separate steps.
#include "Parvel.h"
#include "WinTypes.h"
#include "app/CommandLine.h"
#include "calcupdate/CalculatorUpdate.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/MainFrameApp.h"
#include "models/CalcModelEntry.h"
#include "settings/RZ608_Params.h"
#include "update/UpdateAddress.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class CAppUpdateManager;
class CCalcModelDlg;
struct CommandUi;
class CMainFrame;
class CRZDocManager;
class CTestKeyLogDoc;
class HandOverClient;
class RecentFileList;

class CRZ608App : public QObject, public MainFrameApp {
    Q_OBJECT
public:
    explicit CRZ608App(QObject* parent = nullptr);
    ~CRZ608App() override;
    CRZ608App(const CRZ608App&) = delete;
    CRZ608App& operator=(const CRZ608App&) = delete;

    // --- Folders and files (AppFolders.cpp) ----------------------------------------------
    // Each gives true and fills its out text, which is not to be used after a failure.
    // Folders are formed with "/"; the program folder ends with "/".

    // Fail only when the program's own path cannot be read.
    bool GetProgramDirectory(QString& folder) const;
    bool GetModelListPath(QString& path) const;
    // Program folder, then the model folder and "/" when it is not empty, then the name.
    bool GetInstalledModelFilePath(const QString& modelFolder, const QString& fileName, QString& path) const;
    bool GetInstalledEmulatorDataFolder(const QString& modelFolder, QString& folder) const;
    bool GetInstalledSDCardFolder(QString& folder) const;
    // Below the writable data location (not created): QELVO/<m_strAppName>/EmulatorData,
    // without a trailing "/"; the backup folder below it with one.
    bool GetUserEmulatorDataFolder(QString& folder) const;
    bool GetBackupFolder(QString& folder) const override;
    // The user's documents folder itself, created when missing.
    bool GetSDCardFolder(QString& folder) const;
    // The earlier product generation's emulator data; fails when the model has none.
    bool GetPredecessorDataFolder(QString& folder) const;
    // Copies INIT/Qelvo2UserROMInit.mem to Qelvo2UserROM.mem unless that exists; the user's
    // own image is never replaced. Callers do not check the result.
    bool CopyUserROMImage(const QString& userEmulatorData) const;
    // A plain path: whether that entry exists. A "*" or "?" in the last component: whether
    // any entry of that folder matches it.
    static bool FileExists(const QString& pathOrPattern);
    // The earlier generation's folder name for an application name; empty when none.
    static QString PredecessorFolderName(const QString& appName);

    // Named steps of start-up, each false on failure without a message of its own (the
    // caller ends start-up).
    // The installed emulator data and SD card into the user's folders; keep leaves
    // existing files alone. Without keep, UseRomVer becomes Rom and the RAM images go,
    // only once every file is in. failedFolder: the user's folder a copy failed in.
    bool FillUserFolders(bool keep, QString* failedFolder = nullptr);
    // The calculator's memory in the user's emulator data: the RAM images' names.
    static QStringList RamImageNames();
    // The earlier generation's emulator data over the user's, then UseRomVer := 520.
    bool CopyPredecessorData();
    // Installed emulator data without a ROM image in INIT: the base model's is used, for
    // the installed data only (m_strDataModelFolder).
    bool SelectInstalledDataModel();

    // --- Model list (AppModelList.cpp) ---------------------------------------------------
    // 1 first run (current emptied), 2 upgrade, 0 otherwise (current = the saved model).
    int CheckModelChoiceMode(QString& currentModel) const;
    // With the list file present: its first section name (empty without sections) and
    // whether it holds two or more. Without the file: false, text unchanged.
    bool GetFirstModelSection(QString& firstSection) const;
    // Every section in file order; false when the file is missing or unreadable, has no
    // section, or a section lacks Path or DllName (a Path that is absolute or climbs out
    // with ".." counts as lacking).
    bool ReadModelList(std::vector<CalcModelEntry>& list, QString& listPath) const override;
    // The first entry with BaseMODEL 1.
    bool FindBaseModel(QString& name, QString& path) const;
    // Chooses the model, with the model dialog on a first run or an upgrade when the list
    // holds several. Shows message 20 or 62 and gives false when start-up must end.
    bool ChooseModelAtStartUp();

    // How the model dialog runs: modal by default; tests script the answer. The runner
    // returns IDOK or IDCANCEL.
    using ModelDialogRunner = std::function<int(CCalcModelDlg& dialog)>;
    void SetModelDialogRunner(ModelDialogRunner runner);
    // Runs the model dialog through that runner.
    int RunModelDialog(CCalcModelDlg& dialog) override;

    // m_strAppName, cut to at most 255 bytes of UTF-8 without splitting a character.
    void SetAppName(const QString& name);

    // --- Start-up and shutdown (AppStartUp.cpp) -------------------------------------------
    // The whole start-up, in order. False ends the program without an event loop; then
    // ExitCode() tells a hand-over to a running instance (0) from a failure (1).
    bool InitInstance(const QStringList& arguments);
    // Stops the engine (saving the calculator state), saves the settings and releases the
    // lock; also after a failed InitInstance. Returns 0.
    int ExitInstance();
    int ExitCode() const { return m_bHandedOver ? 0 : 1; }
    // The main window goes only after ExitInstance has stopped the engine.
    void DeleteMainWindow();
    CMainFrame* GetMainFrame() const { return m_pMainWnd.get(); }

    // The second start's side of the hand-over: connects to the running instance
    // (within 2 s), then sends the activation and each file name made absolute against
    // this process's current folder, each answer awaited at most 5 s. A path too long for
    // the 261-byte buffer is not sent, never cut.
    struct HandOverOutcome {
        bool answered = false; // every record sent was answered
        QStringList refused;   // the running instance cannot open these now (answer 0)
        QStringList tooLong;   // not sent
    };
    static bool FindRunningMainWindow(HandOverClient& client);
    static HandOverOutcome SendFilesToRunningInstance(HandOverClient& client, const QStringList& files);

    // Linux has no show command of the process; this is what start-up shows the window
    // with.
    static constexpr int SW_SHOWNORMAL = 1;
    static constexpr int SW_SHOWMINIMIZED = 2;
    static constexpr int SW_SHOWMAXIMIZED = 3;
    static constexpr int SW_SHOWDEFAULT = 10;
    // On a small screen a normal show becomes maximised, unless bit 1 of the command is
    // set or it is SW_SHOWDEFAULT or SW_FORCEMINIMIZE.
    static int AdjustShowCommand(int showCommand, bool maximizeNeeded);

    // --- Documents (AppDocuments.cpp) ----------------------------------------------------
    // The document manager with the key-log and picture templates (made at start-up, before
    // the main window).
    void RegisterDocumentTemplates();
    CRZDocManager* GetDocManager() const { return m_pDocManager.get(); }
    // Opens the file (or activates it when it is open already); false when nothing opened.
    bool OpenDocumentFile(const QString& path) override;
    // In update mode the backup key log; otherwise a new key log without file arguments,
    // else the first file. False only when the program's path cannot be read.
    bool OpenInitialDocument();
    // A new key-log document, the open prompt, and a file of the recent-file list
    // (57616 to 57631); message 53 refuses another key log while one plays or records.
    void OnFileNew() override;
    void OnFileOpen() override;
    void OnRecentFile(uint32_t id) override;
    // A picture of the calculator screen titled "DispCap<n>" (n from 1, never reused);
    // One Step Capture & Copy makes it with m_bCaptureAndCopy set, which is clear again
    // afterwards whatever happened. Print Setup changes the application's printer.
    void OnCaptureScreen() override;
    void OnCaptureAndCopy() override;
    void OnFilePrintSetup() override;
    bool TakeCaptureAndCopy() override;
    bool IsCaptureAndCopy() const { return m_bCaptureAndCopy; }
    // The number the next capture's title takes.
    int GetCaptureCount() const { return m_nCaptureCount; }
    // The documents' save questions; false when the user cancelled or a save failed.
    bool SaveAllModified() override;
    void CloseAllDocuments() override;

    // Every box of the program carries the product title as its caption.
    int DoMessageBox(const QString& text, uint32_t type);
    QString GetProgramFolderName() const override { return m_strProgramFolder; }
    void SetProgramFolderName(const QString& name) { m_strProgramFolder = name; }
    // The application name: the chosen model's folder name once the model is chosen.
    QString GetAppNameText() const override { return m_strAppName; }
    QString GetModelName() const override { return m_strModelName; }
    QString GetModelFolder() const override { return m_strModelFolder; }
    // A model given without the model list (a window of its own, a tool): its section and
    // Path; the rest of the model's entry stays as it is.
    void SetModel(const QString& name, const QString& folder);
    QString GetDataModelFolder() const { return m_strDataModelFolder; }
    void SetDataModelFolder(const QString& folder) { m_strDataModelFolder = folder; }
    // The chosen model's entry as start-up took it from the list.
    uint8_t GetABSMark() const { return m_nABSMark; }
    QString GetDllName() const { return m_strDllName; }
    int32_t GetUserROM() const { return m_nUserROM; }
    bool HasSeveralModels() const override { return m_bSeveralModels; }
    void SetSeveralModels(bool several) { m_bSeveralModels = several; }
    CRZ608_Params& GetAppParams() override { return m_Params; }
    CStateDiagram& GetStateDiagram() { return m_StateDiagram; }
    QString GetNextModel() const { return m_strNextModel; }
    void SetNextModel(const QString& model) override { m_strNextModel = model; }
    bool IsInitialized() const override { return m_bInitialized; }
    bool IsUpdateRun() const override { return m_UpdateDecision.updateMode; }
    void SetInitialized(bool initialized) { m_bInitialized = initialized; }
    // The French module is the active resource module.
    bool IsLangResource() const { return m_bLangResource; }
    // This run holds the single-instance lock.
    bool HoldsLaunchLock() const { return m_hLaunchMutex != nullptr; }
    bool RunsAlone() const override { return m_bRunsAlone; }
    int GetCaptureLCDBitmapSize() const { return m_Params.m_SaveParams.m_nCaptureLCDBitmapSize; }
    bool IsCaptureLCDOutsideLine() const { return m_Params.m_SaveParams.m_nCaptureLCDOutsideLine != 0; }
    // The open key-log document: the key-log template's first document.
    CTestKeyLogDoc* GetKeyLogDoc() const override;
    RecentFileList* GetRecentFileList() const override { return m_pRecentFileList.get(); }

    // How long the last start of the engine took (all tries), for the start-up figures.
    int64_t GetEngineStartMs() const { return m_nEngineStartMs; }

    // The waits start-up and the update check allow; tests shorten them.
    struct Timings {
        // How long a restarted run waits for its predecessor, and how often it looks.
        int predecessorWaitMs = 10000;
        int predecessorPollMs = 50;
        // The update request's bounds on reaching the server and on a stalled transfer.
        int updateConnectTimeoutMs = 10000;
        int updateTransferTimeoutMs = 30000;
    };
    const Timings& GetTimings() const { return m_Timings; }
    void SetTimings(const Timings& timings) { m_Timings = timings; }

    // The application object, or nullptr while there is none.
    static CRZ608App* Instance();

    // --- Calculator update and add-ins (AppCalculatorUpdate.cpp) ---------------------------
    // At start-up, once the folders are known: decides from UseRomVer, Rom, the restart and
    // what the backup folder holds (UpdateBackup); clears what run 1 must not take for its
    // own backup, shows 63 or 69, copies the user ROM image and the earlier generation's
    // data, removes the backup once the restore has ended, and sets the main window's
    // update mode. False ends start-up.
    bool DecideCalculatorUpdate(bool restarted);
    // A restarted run that found the restore ended: the run after an update.
    bool IsRunAfterUpdate() const;
    // At start-up, before the user's copies are made: on the run after an update, for a
    // model with userROM 1, each add-in beside the program is offered (message 77) and
    // copied into the user's emulator data on Yes, never over a file already there.
    void OfferAddins();
    // Add-ins were accepted for the engine (userROM 1).
    bool AddinsCopied() const;
    // The first document of an update run: the installed key log that backs up (no backup
    // yet) or loads the calculator's memory.
    bool OpenUpdateKeyLog();
    // Once the window shows: the add-in result (78), message 70, the copies this run made
    // removed, the recent-file list emptied.
    void FinishUpdate();
    // Then, in an update run: settings saved, the next run started, the backup key log
    // played at full speed. When the settings cannot be saved the update ends with message
    // 63 and no next run is started: the next run could not tell where the update stands.
    void StartHiddenPlayback();
    // At exit, once the engine has stopped (calculatorSaved: it saved the calculator's
    // memory): an update run whose playback went through marks its work done, run 1 the
    // backup whole, run 2 the memory restored. Anything else marks nothing, and the next
    // start does the run's work again.
    void RecordUpdateRunEnd(bool calculatorSaved);
    const UpdateDecision& GetUpdateDecision() const { return m_UpdateDecision; }
    // An update that cannot write in the folder: the folder and why (the error a save
    // there met, a FileException naming its cause), in one warning.
    static void ReportUpdateCannotWrite(const QString& folder, const std::exception* error);

    // --- Update check (AppUpdateCheck.cpp) -----------------------------------------------
    // The three update messages: WM_USER_UPDATE_START (the manager made and started once,
    // the main window's poll switched on), WM_USER_UPDATE_CHECKED (the result taken; an
    // update to offer switches the poll on again, as before it had nothing to wait for) and
    // WM_USER_UPDATE_SHOW (the dialog). True when the message was one of them. Messages
    // posted to the application object come here through its event filter.
    bool PreTranslateMessage(uint32_t id, WPARAM wParam, LPARAM lParam) override;
    // The manager on the configured service, with the program's version, language, the
    // operating-system kind and the user agent; once.
    void CreateUpdateManager();
    // The saved model name without blanks, "+" and "/" as the sub-application value, then
    // the manager's Start.
    bool StartUpdateCheck();
    // The dialog; OK saves its choice as UpdateCheck in the program-folder profile.
    void ShowUpdateDialog();
    // The installation's update host when it is usable; a debug line when it is set but
    // not usable.
    std::optional<UpdateHost> ConfiguredUpdateHost() const;
    // The last request's address; empty without a manager.
    QString GetUpdateRequestURL() const override;
    bool IsUpdateAvailable() const override { return m_bUpdateAvailable; }
    void SetUpdateAvailable(bool available) { m_bUpdateAvailable = available; }
    CAppUpdateManager* GetUpdateManager() const { return m_pUpdateManager.get(); }
    // Command 50003: UpdateCheck switched and saved at once; always enabled, checked while
    // on.
    void OnAutoUpdateNotification() override;
    void OnUpdateAutoUpdateNotification(CommandUi& ui) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WaitForPredecessor(uint32_t processId) const;
    // A ParvelLaunchOutcome; why no lock can be had in reason.
    int TakeLaunchLock(QString& reason);
    // The files go to the running instance: message 27 when it cannot be reached, 18 for
    // paths too long to hand over, a box for each file it did not take. False.
    bool HandOverToRunningInstance();
    void LoadSettings(int modelChoiceMode);
    bool CreateMainWindow();
    bool StartEmulator(bool firstStart);
    void CloseMainWindowAfterFailure();
    void StartNextUpdateRun();

    void TakeModel(const CalcModelEntry& entry);
    bool SaveModelName(const QString& name);
    // The program-folder profile written now; one that cannot be is written again at exit,
    // which tells the user when it still cannot.
    bool SaveAppProfile();
    bool ModelFileExists(const CalcModelEntry& entry) const;

    // --- Members ------------------------------------------------------------------------
    int64_t m_nEngineStartMs = 0;
    Timings m_Timings;
    // The add-in names handed to the engine, and those of them this run copied.
    QStringList m_AddinNames;
    QStringList m_AddinsCreated;
    QStringList m_arFileNames; // file names from the command line
    int m_nFileCount = 0;
    PARVEL_LAUNCH_HANDLE m_hLaunchMutex = nullptr;
    // Start-up found no single-instance lock to take: no instance folder, or a lock file
    // that cannot be made there (the system's reason in m_strNoLockReason).
    bool m_bRunsAlone = false;
    QString m_strNoLockReason;
    bool m_bLangResource = false; // the French module is the active resource module
    int m_nCaptureCount = 1;
    bool m_bInitialized = false; // start-up has shown the main window
    CStateDiagram m_StateDiagram;
    bool m_bUpdateAvailable = false;
    bool m_bCaptureAndCopy = false;
    uint32_t m_nRestartProcessId = 0;
    int m_nHiddenRunsBefore = 0;   // hidden runs of the calculator update in a row before this one
    bool m_bSeveralModels = false; // the list holds two or more models
    QString m_strProgramFolder;    // the program folder's name, e.g. "Tavrin"
    QString m_strModelName;        // the chosen model's section
    QString m_strModelFolder;      // the chosen model's Path; may be empty
    QString m_strNextModel;        // chosen with Change Calculator Model and Exit
    QString m_strDataModelFolder;  // the model folder whose installed emulator data is used
    uint8_t m_nABSMark = 0;
    QString m_strDllName;
    int32_t m_nUserROM = 0;
    CRZ608_Params m_Params;
    // At most 255 bytes; after the model choice the model folder's name, which names the
    // profile and the user's emulator-data folder.
    QString m_strAppName;

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<RecentFileList> m_pRecentFileList;
    // Declared after the main window, so it goes first: its documents close while their
    // windows still exist.
    std::unique_ptr<CRZDocManager> m_pDocManager;
    std::unique_ptr<CAppUpdateManager> m_pUpdateManager;
    UpdateDecision m_UpdateDecision;
    int m_nAddinsFound = 0;
    bool m_bUpdateDialogOpen = false;
    bool m_bHandedOver = false;
    bool m_bSettingsLoaded = false;
    bool m_bAppProfileUnsaved = false;
    bool m_bExited = false;
    uint32_t m_nSavedLogBits = 0;

    ModelDialogRunner m_modelDialogRunner;
    CRZ608App* m_previousApp;
};
