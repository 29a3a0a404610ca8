// The calculator update and the add-ins at start-up: the decision once the folders are
// known, the add-ins offered before the user's copies are made, the backup key log as the
// first document, and once the window shows, the end of the update and the hidden playback
// with the next run's start.
#include "OsVersion.h"
#include "ProcessLauncher.h"
#include "ProgramFolder.h"
#include "app/CommandLine.h"
#include "app/RZ608App.h"
#include "app/TestHooks.h"
#include "app/UpdateBackup.h"
#include "base/AppDebugLog.h"
#include "calcupdate/CalculatorUpdate.h"
#include "documents/RecentFileList.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/MainFrame.h"
#include "messages/CpxMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

bool CRZ608App::DecideCalculatorUpdate(bool restarted)
{
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    QString backupFolder;
    const bool backupFolderFormed = GetBackupFolder(backupFolder);
    const UpdateBackup backup(backupFolder);
    const BackupState backupState = backupFolderFormed ? backup.State() : BackupState::None;
    m_UpdateDecision = DecideUpdate(saved.m_nUseRomVer, m_Params.m_ConstParams.m_nRom, restarted, backupState,
                                    IsNtPlatform(), m_nHiddenRunsBefore);
    m_bBackupMissing = backupState != BackupState::Saved;
    // What run 1 cannot clear away it would mark as its own backup.
    if (m_UpdateDecision.clearBackup && !backup.Clear()) {
        AppLog(LOGFLAG_WRAPPER, "Calculator update: the backup folder cannot be cleared\n");
        m_UpdateDecision = UpdateDecision{};
        m_UpdateDecision.updateFailed = true;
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
        QString userData;
        if (GetUserEmulatorDataFolder(userData))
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
    QString path;
    if (!GetInstalledModelFilePath(m_strModelFolder,
                                   QLatin1String(m_bBackupMissing ? kBackupSaveLog : kBackupLoadLog), path))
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
    bool marked;
    if (m_bBackupMissing) {
        marked = backup.MarkSaved();
    } else {
        QStringList images;
        for (const QString& image : RamImageNames())
            images.append(userData + QLatin1Char('/') + image);
        marked = backup.MarkRestored(images);
    }
    AppLog(LOGFLAG_WRAPPER, "Calculator update: %s %s\n", m_bBackupMissing ? "backup" : "restore",
           marked ? "marked" : "not marked");
    if (marked)
        TestHookStep("marked");
}
