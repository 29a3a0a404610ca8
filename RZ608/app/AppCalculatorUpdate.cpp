// The calculator update and the add-ins at start-up: the decision once the folders are
// known, the add-ins offered before the user's copies are made, the backup key log as the
// first document, and once the window shows, the end of the update and the hidden playback
// with the next run's start.
#include "OsVersion.h"
#include "ProcessLauncher.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "app/CommandLine.h"
#include "app/RZ608App.h"
#include "app/TestHooks.h"
#include "app/UpdateBackup.h"
#include "base/AppDebugLog.h"
#include "calcupdate/CalculatorUpdate.h"
#include "documents/AtomicSaveFile.h"
#include "documents/DocumentTexts.h"
#include "documents/RecentFileList.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/MainFrame.h"
#include "messages/CpxMessageBox.h"
#include "messages/EnglishTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr int kMessageUpdateStarts = 69;
constexpr int kMessageUpdateComplete = 70;
constexpr int kMessageInstallAddin = 77;
constexpr int kMessageAddinFailed = 78;
constexpr char kBackupSaveLog[] = "BKUPSAV1.v1k";
constexpr char kBackupLoadLog[] = "BKUPLOD1.v1k";

bool IsNtPlatform()
{
    const auto version = OsVersionSource::Current().Version();
    return version && version->platformId == VER_PLATFORM_WIN32_NT;
}

// A warning of the update's own, its inserts named in the box as well.
void ShowUpdateWarning(const QString& text, const QString& insert1, const QString& insert2)
{
    AppMessageBox(text, MB_OK | MB_ICONWARNING, -1, insert1.toUtf8().constData(),
                  insert2.toUtf8().constData());
}

QString BackupFaultText(const UpdateBackup::Finding& finding)
{
    using Fault = UpdateBackup::Finding::Fault;
    switch (finding.fault) {
    case Fault::SizeDiffers:
        return ResourceModule::LoadString(StringId::BackupSizeDiffers)
            .arg(QString::number(finding.size), QString::number(finding.markedSize));
    case Fault::ContentDiffers:
        return ResourceModule::LoadString(StringId::BackupChanged);
    case Fault::Unreadable:
        return ResourceModule::LoadString(StringId::BackupUnreadable)
            .arg(QString::fromLocal8Bit(std::strerror(finding.error)));
    case Fault::None:
        break;
    }
    // No fault of the file itself: it is unmarked, and the memory images are gone.
    return ResourceModule::LoadString(StringId::BackupUnmarked);
}

// The first folder a file cannot be saved in, with the error the save meets there. A
// folder not there yet is made by the copy, which tells when it cannot.
std::optional<std::pair<QString, FileException>> UnwritableFolder(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        if (std::optional<FileException> error = UpdateBackup::WriteProbe(folder))
            return std::pair{folder, *error};
    }
    return std::nullopt;
}

// A backup the update cannot use is kept aside, and the user told why. Told first: a run
// cut off before the backup is set aside tells again rather than never.
void SetBackupAside(const UpdateBackup& backup, const UpdateBackup::Finding& finding)
{
    const QString kept = backup.KeptName();
    const QString folder = QDir::toNativeSeparators(backup.Folder());
    const QString why = BackupFaultText(finding);
    AppLog(LOGFLAG_WRAPPER, "Calculator update: the backup cannot be used (%s); it is kept as %s\n",
           why.toUtf8().constData(), kept.toUtf8().constData());
    ShowUpdateWarning(ResourceModule::LoadString(StringId::BackupNotRestored).arg(folder, why, kept), folder,
                      why);
    if (!backup.SetAside(kept))
        AppLog(LOGFLAG_WRAPPER, "Calculator update: the backup could not be set aside; the next start tells "
                                "again\n");
}

} // namespace

void CRZ608App::ReportUpdateCannotWrite(const QString& folder, const std::exception* error)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QString why = SaveFailureReason(error);
    AppLog(LOGFLAG_WRAPPER, "Calculator update: %s cannot be written; the update stops here\n",
           shown.toUtf8().constData());
    ShowUpdateWarning(ResourceModule::LoadString(StringId::UpdateCannotWrite).arg(shown, why), shown, why);
}

bool CRZ608App::DecideCalculatorUpdate(bool restarted)
{
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    QString backupFolder, userData;
    const bool backupFolderFormed = GetBackupFolder(backupFolder);
    const UpdateBackup backup(backupFolder);
    UpdateBackup::Finding finding;
    const BackupState backupState = backupFolderFormed ? backup.State(&finding) : BackupState::None;
    const bool userDataFormed = GetUserEmulatorDataFolder(userData);
    bool memoryImages = false;
    if (userDataFormed) {
        for (const QString& image : RamImageNames())
            memoryImages = memoryImages || QFileInfo::exists(userData + QLatin1Char('/') + image);
    }
    m_UpdateDecision = DecideUpdate(saved.m_nUseRomVer, m_Params.m_ConstParams.m_nRom, restarted, backupState,
                                    IsNtPlatform(), m_nHiddenRunsBefore, memoryImages);
    if (m_UpdateDecision.setBackupAside)
        SetBackupAside(backup, finding);
    // An update run writes the user's data, and run 1 the backup; one that cannot, or that
    // cannot clear away what run 1 would otherwise mark as its own backup, ends the update
    // before it has touched anything, and this start is a normal one.
    if (m_UpdateDecision.updateMode) {
        QStringList written{userData};
        if (m_UpdateDecision.keep)
            written.append(backup.Folder());
        std::optional<std::pair<QString, FileException>> unwritable = UnwritableFolder(written);
        QString stays;
        if (!unwritable && m_UpdateDecision.clearBackup && !backup.Clear(&stays)) {
            const std::optional<FileException> error = AtomicSaveFile::WriteProbe(
                stays.isEmpty() ? backup.FilePath(UpdateBackup::kSavedMark) : stays);
            unwritable =
                std::pair{backup.Folder(), error.value_or(FileException(FileException::generic, stays))};
        }
        if (unwritable) {
            ReportUpdateCannotWrite(unwritable->first, &unwritable->second);
            m_UpdateDecision = UpdateDecision{};
        }
    }
    const UpdateDecision& decision = m_UpdateDecision;
    if (decision.updateFailed) {
        AppLog(LOGFLAG_WRAPPER, "Calculator update: no backup from the run before, or two hidden runs before "
                                "this one; the update stops here\n");
        CpxMessageBox::ShowMessage(kMessageSystemError);
    }
    if (decision.message69)
        CpxMessageBox::ShowMessage(kMessageUpdateStarts);
    // The user's files are as they were.
    TestHookStep("decided");
    if (decision.updateMode) {
        if (userDataFormed)
            CopyUserROMImage(userData);
        if (decision.copyPredecessor && !CopyPredecessorData())
            return false;
        if (!backupFolderFormed)
            return false;
    }
    if (decision.removeBackup) {
        if (!backupFolderFormed)
            return false;
        if (!backup.Remove())
            AppLog(LOGFLAG_WRAPPER, "Calculator update: the backup is not all removed; the next start "
                                    "tries again\n");
        TestHookStep("backup-removed");
    }
    if (CMainFrame* frame = GetMainFrame())
        frame->SetUpdateMode(decision.updateMode);
    return true;
}

bool CRZ608App::IsRunAfterUpdate() const
{
    return m_UpdateDecision.updateComplete;
}

void CRZ608App::OfferAddins()
{
    m_AddinNames.clear();
    m_AddinsCreated.clear();
    m_nAddinsFound = 0;
    if (!IsRunAfterUpdate() || m_nUserROM != 1)
        return;
    QString programFolder, userData;
    if (!GetProgramDirectory(programFolder) || !GetUserEmulatorDataFolder(userData))
        return;
    QStringList rejected;
    const QStringList found = FindAddins(programFolder, &rejected);
    for (const QString& name : rejected)
        AppLog(LOGFLAG_WRAPPER, "Add-in not offered, its name is longer than the calculator takes: %s\n",
               name.toUtf8().constData());
    m_nAddinsFound = int(found.size());
    for (const QString& name : found) {
        const QByteArray prompt = AddinPrompt(name).toUtf8();
        if (CpxMessageBox::ShowMessage(kMessageInstallAddin, prompt.constData()) != IDYES)
            continue;
        // Never over a file of the user's; the calculator still gets the name and loads
        // the user's file.
        const QString target = userData + QLatin1Char('/') + name;
        if (QFile::copy(programFolder + name, target))
            m_AddinsCreated.append(name);
        else
            AppLog(LOGFLAG_WRAPPER, "Add-in not copied: %s\n", target.toUtf8().constData());
        m_AddinNames.append(name);
    }
}

bool CRZ608App::AddinsCopied() const
{
    return m_nUserROM == 1 && !m_AddinNames.isEmpty();
}

bool CRZ608App::OpenUpdateKeyLog()
{
    // Run 1 plays the key log that saves the backup, run 2 the one that loads it.
    QString path;
    if (!GetInstalledModelFilePath(
            m_strModelFolder, QLatin1String(m_UpdateDecision.keep ? kBackupSaveLog : kBackupLoadLog), path))
        return false;
    OpenDocumentFile(path);
    return true;
}

void CRZ608App::FinishUpdate()
{
    if (!IsRunAfterUpdate())
        return;
    CMainFrame* frame = GetMainFrame();
    // The add-ins copied for this run must have loaded.
    if (AddinsCopied() && frame) {
        const bool loaded = frame->WaitForAddinLoad();
        if (!loaded || m_StateDiagram.GetAddinResult() == 2)
            CpxMessageBox::ShowMessage(kMessageAddinFailed);
    }
    CpxMessageBox::ShowMessage(kMessageUpdateComplete);
    // Only the copies this run made: a file the user had already stays.
    QString userData;
    if (AddinsCopied() && m_nAddinsFound > 0 && GetUserEmulatorDataFolder(userData)) {
        for (const QString& name : m_AddinsCreated)
            QFile::remove(userData + QLatin1Char('/') + name);
    }
    // After an update the recent-file list starts empty.
    if (m_pRecentFileList)
        m_pRecentFileList->Clear();
    if (frame)
        frame->UpdateRecentFileMenu();
}

void CRZ608App::StartNextUpdateRun()
{
    // The next run waits for this one's end and learns how many hidden runs came before
    // it. An argument list: the application name is one argument, whatever it holds.
    const QStringList arguments = {
        QStringLiteral("/waitterminate"), QString::number(QCoreApplication::applicationPid()),
        QStringLiteral("-n") + m_strAppName, HiddenRunSwitch(m_nHiddenRunsBefore + 1)};
    const bool started =
        ProcessLauncher::Current().StartDetached(ProgramFilePath(), arguments, QDir::currentPath());
    AppLog(LOGFLAG_WRAPPER, "Calculator update: next run %s\n", started ? "started" : "not started");
}

void CRZ608App::StartHiddenPlayback()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->IsUpdateMode())
        return;
    // The settings first: the next run reads UseRomVer from them. Without it the next run
    // would take itself for this one and start yet another, so the next run starts only
    // after the save; the update then ends with this run, and the user's next start takes
    // it up again.
    if (m_Params.Save()) {
        StartNextUpdateRun();
    } else {
        AppLog(LOGFLAG_WRAPPER, "Calculator update: the settings cannot be saved; the update stops here\n");
        CpxMessageBox::ShowMessage(kMessageSystemError);
    }
    // Full speed; the window puts the user's interval back when the playback ends.
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    frame->Player().SetSavedPlayingInterval(saved.m_nPlayingInterval);
    saved.m_nPlayingInterval = 0;
    TestHookStep("playing");
    // Straight to the window: a play that cannot start still ends the run.
    frame->OnFunction47();
}

void CRZ608App::RecordUpdateRunEnd(bool calculatorSaved)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->IsUpdateMode())
        return;
    TestHookStep("stopped");
    // A playback cut short, or a calculator that could not save, leaves the backup as it
    // was: the next run, or the user's next start, does this run's work again.
    if (!frame->Player().UpdatePlayCompleted() || !calculatorSaved) {
        AppLog(LOGFLAG_WRAPPER,
               "Calculator update: the playback did not end (%d) or the calculator did not "
               "save (%d); nothing is marked\n",
               frame->Player().UpdatePlayCompleted() ? 1 : 0, calculatorSaved ? 1 : 0);
        return;
    }
    QString backupFolder, userData;
    if (!GetBackupFolder(backupFolder) || !GetUserEmulatorDataFolder(userData))
        return;
    const UpdateBackup backup(backupFolder);
    // Which of the two hidden runs this is: run 1 keeps the user's files and backs them
    // up; run 2 replaces them and restores.
    bool marked;
    if (m_UpdateDecision.keep) {
        marked = backup.MarkSaved();
    } else {
        QStringList images;
        for (const QString& image : RamImageNames())
            images.append(userData + QLatin1Char('/') + image);
        marked = backup.MarkRestored(images);
    }
    AppLog(LOGFLAG_WRAPPER, "Calculator update: %s %s\n", m_UpdateDecision.keep ? "backup" : "restore",
           marked ? "marked" : "not marked");
    if (marked)
        TestHookStep("marked");
}
