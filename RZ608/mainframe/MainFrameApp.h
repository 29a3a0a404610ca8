#pragma once

// What the main window asks of the application object: the chosen model, the model
// list, the documents, the captures and the update check. The application (app/)
// implements it and registers itself, so the main window needs no header above its own
// folder; the application reads the window directly.
//
// User-interface thread only.
#include "WinTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

class CCalcModelDlg;
class CRZ608_Params;
class CTestKeyLogDoc;
class RecentFileList;
struct CalcModelEntry;
struct CommandUi;

class MainFrameApp {
public:
    // The innermost live application object, or nullptr while there is none (a main
    // window of its own in a test).
    static MainFrameApp* Instance();

    // ---- The model of this run and the next ----
    // The chosen model's section and Path (may be empty).
    virtual QString GetModelName() const = 0;
    virtual QString GetModelFolder() const = 0;
    virtual QString GetProgramFolderName() const = 0;
    virtual QString GetAppNameText() const = 0;
    // The model list holds two or more models.
    virtual bool HasSeveralModels() const = 0;
    virtual bool ReadModelList(std::vector<CalcModelEntry>& list, QString& listPath) const = 0;
    virtual int RunModelDialog(CCalcModelDlg& dialog) = 0;
    virtual CRZ608_Params& GetAppParams() = 0;
    // The model the next start takes; empty for the saved one.
    virtual void SetNextModel(const QString& model) = 0;
    virtual bool GetBackupFolder(QString& folder) const = 0;
    // Start-up has shown the main window.
    virtual bool IsInitialized() const = 0;
    // This run is one of the calculator update's hidden runs, which end by themselves;
    // known from the update's decision on, before the window knows it.
    virtual bool IsUpdateRun() const = 0;
    // Start-up found no single-instance lock to take, so this run is not the one second
    // starts hand over to: it must not answer on the hand-over socket either.
    virtual bool RunsAlone() const = 0;

    // ---- Documents ----
    virtual void OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    virtual void OnRecentFile(uint32_t id) = 0;
    virtual bool OpenDocumentFile(const QString& path) = 0;
    virtual RecentFileList* GetRecentFileList() const = 0;
    virtual bool SaveAllModified() = 0;
    virtual void CloseAllDocuments() = 0;
    virtual CTestKeyLogDoc* GetKeyLogDoc() const = 0;

    // ---- Pictures ----
    virtual void OnCaptureScreen() = 0;
    virtual void OnCaptureAndCopy() = 0;
    virtual void OnFilePrintSetup() = 0;
    // One Step Capture & Copy's flag: returns it and clears it.
    virtual bool TakeCaptureAndCopy() = 0;

    // ---- Update check ----
    virtual bool PreTranslateMessage(uint32_t id, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnAutoUpdateNotification() = 0;
    virtual void OnUpdateAutoUpdateNotification(CommandUi& ui) const = 0;
    // The service has offered an update this run.
    virtual bool IsUpdateAvailable() const = 0;
    virtual QString GetUpdateRequestURL() const = 0;

protected:
    MainFrameApp() = default;
    MainFrameApp(const MainFrameApp&) = delete;
    MainFrameApp& operator=(const MainFrameApp&) = delete;
    virtual ~MainFrameApp() = default;
    // The application keeps the chain of its nested instances and names the innermost.
    static void SetInstance(MainFrameApp* app);
};
