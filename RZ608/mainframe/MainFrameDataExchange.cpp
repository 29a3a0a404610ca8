// The data-exchange half of the main window: the engine's requests for a folder or
// files of its SD card.
//
// A request runs while the engine's worker waits for the task's signal (holding the
// INFORAM lock for the SD-card task), so nothing here takes that lock, and the caller's
// guard signals the task on every way out. A dialog runs its own event loop; other task
// messages are handled meanwhile.
//
// SD-card requests: kind 1 asks for a folder, 2 for files to open, 3 for one file to
// open, 4 for a file to save, 5 whether the engine has taken the folder. A folder or
// files chosen are handed to the engine (the folder as its SD card, the names into the
// task's list); the folder is remembered for the next dialog.
#include "AppDebugLog.h"
#include "CpxMessageBox.h"
#include "FileDialogs.h"
#include "JRAITask.h"
#include "MainFrame.h"
#include "RZ608App.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "ResourceModule.h"

#include <QDir>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace {

// Messages of the SD-card requests.
constexpr int kMessageFolderRefused = 31;
constexpr int kMessageSelectionTooLarge = 32;
constexpr int kMessageTwoFolders = 33;
constexpr int kMessageBadName = 34;
constexpr int kMessageFilesFolderRefused = 35;
constexpr int kMessageTooManyFiles = 36;
constexpr int kMessageListNotStored = 37;

// The folder dialog's title (empty in the English table).
constexpr uint32_t kFolderTitleId = 45014;
// The file dialog's buffer on the other system held this many characters: a selection
// it could not hold was refused there, and is refused here alike.
constexpr qsizetype kFileBufferChars = 26000;
// SDCardPath.list has room for this many names.
constexpr int kMaxFileNames = 100;

void LogFrame(const char* format, const char* text = "")
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log(format, text);
}

// What the selection took in that buffer: the folder, each name, every one with its
// zero, and the closing zero.
qsizetype SelectionChars(const QString& folder, const QStringList& names)
{
    qsizetype chars = folder.size() + 1 + 1;
    for (const QString& name : names)
        chars += name.size() + 1;
    return chars;
}

} // namespace

void CMainFrame::OnQuerySDCardPath(uint32_t notice, CJRAI_Task* task)
{
    LogTaskMessage("OnQuerySDCardPath", WM_APP_TASK_GETSDCARDPATH, notice);
    auto* request = dynamic_cast<CJRAI_Task_GETSDCARDPATH*>(task);
    if (!request)
        return;
    bool result = false;
    switch (request->GetRequestKind()) {
    case 1:
        result = QuerySDCardPath1(request);
        break;
    case 2:
        result = QuerySDCardPath2(request);
        break;
    case 3:
        result = QuerySDCardPath3(request);
        break;
    case 4:
        result = QuerySDCardPath4(request);
        break;
    case 5:
        result = request->IsSDCardPathSettingDone();
        break;
    default:
        break;
    }
    request->SetValidData(result);
}

bool CMainFrame::QuerySDCardPath1(CJRAI_Task_GETSDCARDPATH* task)
{
    LogFrame("QuerySDCardPath1\n");
    QString path;
    if (m_bUpdateMode) {
        // The calculator update's backup goes to its own folder, without asking.
        CRZ608App* app = CRZ608App::Instance();
        if (!app || !app->GetBackupFolder(path) || !QDir().mkpath(path))
            return false;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
    } else {
        FileDialogRequest request;
        request.kind = FileDialogKind::Folder;
        request.title = ResourceModule::LoadString(kFolderTitleId);
        request.folder = m_strSDCardFolder;
        const FileDialogResult chosen = ShowFileDialog(request);
        if (!chosen.accepted || chosen.paths.isEmpty() || chosen.paths.first().isEmpty())
            return false;
        path = chosen.paths.first();
    }
    if (!task->SetSDCardPath(path)) {
        CpxMessageBox::ShowMessage(kMessageFolderRefused);
        return false;
    }
    m_strSDCardFolder = path;
    return true;
}

bool CMainFrame::QuerySDCardPath2(CJRAI_Task_GETSDCARDPATH* task)
{
    LogFrame("QuerySDCardPath2\n");
    if (!m_pDevice)
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMultiple;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_pDevice->GetOpenFilter()));
    return RunSDCardFileDialog(task, request, &CRZDevice::IsValidFileName);
}

bool CMainFrame::QuerySDCardPath3(CJRAI_Task_GETSDCARDPATH* task)
{
    LogFrame("QuerySDCardPath3\n");
    if (!m_pDevice)
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_pDevice->GetSaveFilter()));
    return RunSDCardFileDialog(task, request, &CRZDevice::IsV1eV2eFileName);
}

bool CMainFrame::QuerySDCardPath4(CJRAI_Task_GETSDCARDPATH* task)
{
    LogFrame("QuerySDCardPath4\n");
    if (!m_pDevice)
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_pDevice->GetSaveFilter()));
    request.defaultSuffix = QString::fromUtf8(m_pDevice->GetDefaultExt());
    // The engine writes the file itself and may refuse; nothing is asked about it here.
    request.confirmOverwrite = false;
    return RunSDCardFileDialog(task, request, &CRZDevice::IsV1eV2eFileName);
}

bool CMainFrame::RunSDCardFileDialog(CJRAI_Task_GETSDCARDPATH* task, FileDialogRequest request,
                                     SDCardNameCheck nameCheck)
{
    if (!task || !nameCheck || !m_pDevice)
        return false;
    request.folder = m_strSDCardFolder;
    const FileDialogResult chosen = ShowFileDialog(request);
    if (!chosen.accepted)
        return false;

    // Folder (with its "/") and name of each path, in the dialog's order.
    std::vector<std::pair<QString, QString>> picked;
    QStringList allNames;
    for (const QString& path : chosen.paths) {
        LogFrame("%s\n", path.toUtf8().constData());
        const QFileInfo info(path);
        QString name = info.fileName();
        // A save name typed without extension gets the model's, as the dialog would add.
        if (request.kind == FileDialogKind::Save && !name.isEmpty() && info.suffix().isEmpty() &&
            !request.defaultSuffix.isEmpty())
            name += QLatin1Char('.') + request.defaultSuffix;
        QString pathFolder = info.path();
        if (!pathFolder.endsWith(QLatin1Char('/')))
            pathFolder += QLatin1Char('/');
        allNames.append(name);
        picked.emplace_back(std::move(pathFolder), std::move(name));
    }
    if (!picked.empty() && SelectionChars(picked.front().first, allNames) > kFileBufferChars) {
        CpxMessageBox::ShowMessage(kMessageSelectionTooLarge);
        return false;
    }

    QString folder;
    QStringList names;
    for (const auto& [pathFolder, name] : picked) {
        if (names.isEmpty()) {
            folder = pathFolder;
        } else if (pathFolder != folder) {
            CpxMessageBox::ShowMessage(kMessageTwoFolders);
            return false;
        }
        if (!(m_pDevice->*nameCheck)(name.toUtf8().constData())) {
            CpxMessageBox::ShowMessage(kMessageBadName);
            return false;
        }
        if (names.size() >= kMaxFileNames) {
            CpxMessageBox::ShowMessage(kMessageTooManyFiles);
            return false;
        }
        names.append(name);
    }
    if (names.isEmpty())
        return false;
    if (!task->SetSDCardPath(folder)) {
        CpxMessageBox::ShowMessage(kMessageFilesFolderRefused);
        return false;
    }
    // Remembered without the separator after it, but a root stays "/".
    m_strSDCardFolder = folder.size() > 1 ? folder.chopped(1) : folder;
    if (task->SetFileList(names) == 0) {
        CpxMessageBox::ShowMessage(kMessageListNotStored);
        return false;
    }
    return true;
}
