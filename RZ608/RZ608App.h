#pragma once

// The application object of the main program. main() makes the one instance after the
// QApplication; everything reaches it through theApp(). The constructor only gives the
// members their first values: start-up runs as separate steps.
#include "CalcModelEntry.h"
#include "RZ608_Params.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CCalcModelDlg;

class CRZ608App : public QObject {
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
    // Below the writable data location (not created): QELVO/<m_szAppName>/EmulatorData,
    // without a trailing "/"; the backup folder below it with one.
    bool GetUserEmulatorDataFolder(QString& folder) const;
    bool GetBackupFolder(QString& folder) const;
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
    // existing files alone. Without keep, UseRomVer becomes Rom and the RAM images go.
    bool FillUserFolders(bool keep);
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
    bool ReadModelList(std::vector<CalcModelEntry>& list, QString& listPath) const;
    // The first entry with BaseMODEL 1.
    bool FindBaseModel(QString& name, QString& path) const;
    // Chooses the model, with the model dialog on a first run or an upgrade when the list
    // holds several. Shows message 20 or 62 and gives false when start-up must end.
    bool ChooseModelAtStartUp();

    // How the model dialog runs: modal by default; tests script the answer. The runner
    // returns IDOK or IDCANCEL.
    using ModelDialogRunner = std::function<int(CCalcModelDlg& dialog)>;
    void SetModelDialogRunner(ModelDialogRunner runner);

    // m_szAppName, cut to at most 255 bytes of UTF-8 without splitting a character.
    void SetAppName(const QString& name);

    // --- Members ------------------------------------------------------------------------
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
    QString m_szAppName;

private:
    void TakeModel(const CalcModelEntry& entry);
    bool SaveModelName(const QString& name);
    bool ModelFileExists(const CalcModelEntry& entry) const;

    ModelDialogRunner m_modelDialogRunner;
    CRZ608App* m_previousApp;
};

// The application object; only valid while one exists.
CRZ608App& theApp();
