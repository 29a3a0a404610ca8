// The main window's data exchange: the engine's copy and paste requests for
// calculator data and spreadsheet cells, and its requests for a folder or files of its
// SD card.
//
// A request runs while the engine's worker waits for the task's signal, holding the
// INFORAM lock, so nothing here takes that lock: the task's areas are read and written
// as they are. The caller's guard signals the task on every way out. A box or dialog
// runs its own event loop; other task messages are handled meanwhile.
//
// Copy and paste: the device moves the data between the task's areas and the clipboard;
// a request answered is marked valid (a size setter does that too, and the task then
// judges the size). The decimal character and the function names come from the
// spreadsheet language of the settings; without one, "." and no formulas, and the
// user is told once per request.
//
// SD-card requests: kind 1 asks for a folder, 2 for files to open, 3 for one file to
// open, 4 for a file to save, 5 whether the engine has taken the folder. A folder or
// files chosen are handed to the engine (the folder as its SD card, the names into the
// task's list); the folder is remembered for the next dialog.
#include "MainFrameDataExchange.h"

#include "FileDialogs.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "base/AppDebugLog.h"
#include "dataexchange/LangManager.h"
#include "enginehost/JRAITask.h"
#include "mainframe/MainFrameApp.h"
#include "messages/CpxMessageBox.h"
#include "settings/RZ608_Params.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Messages of the copy and paste requests: formulas pasted as values. (Without a language
// table or decimal character they show kMessageSystemError.)
constexpr int kMessageNotConverted = 74;
constexpr int kMessageOutsideSheet = 75;
constexpr int kMessageAreaTooSmall = 76;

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

// "Name( 0xADDRESS: 0xLENGTH)": the area's address as its low 32 bits.
void LogArea(const char* name, const void* area, int length)
{
    AppLog(LOGFLAG_FRAME, "%s( 0x%08x: 0x%08x)\n", name, uint32_t(reinterpret_cast<uintptr_t>(area)),
           uint32_t(length));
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

MainFrameDataExchange::MainFrameDataExchange(const CMainFrame& frame)
    : m_frame(frame), m_strSDCardFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
}

// ---------------------------------------------------------------- calculator data and cells

char MainFrameDataExchange::ExchangeDecimalChar(CJRAI_Task_Copy* task, bool* shown63) const
{
    char decimal = 0;
    if (LangManager::GetInstance()->GetDecimalChar(&decimal, ExchangeLanguage()) == LangManager::kDecimalOk)
        return decimal;
    task->ShowMessage(kMessageSystemError);
    if (shown63)
        *shown63 = true;
    return '.';
}

int MainFrameDataExchange::ExchangeLanguage() const
{
    const CRZ608_Params* params = m_frame.GetParams();
    const int language = params ? params->m_SaveParams.m_nExpressionConversionLanguage : 0;
    return LangManager::EffectiveLanguage(language);
}

bool MainFrameDataExchange::IsPasteSpecial() const
{
    const CRZ608_Params* params = m_frame.GetParams();
    return params && params->m_SaveParams.m_nPasteSpecial != 0;
}

bool MainFrameDataExchange::HasModeFlag(int32_t flag) const
{
    const CRZ608_Params* params = m_frame.GetParams();
    return params && (params->m_ConstParams.m_nModeFlag & flag) != 0;
}

void MainFrameDataExchange::OnDataFromJorn(uint32_t notice, CJRAI_Task* task)
{
    CMainFrame::LogTaskMessage("OnDataFromJorn", WM_APP_TASK_SETCOPYDATA, notice);
    auto* copy = dynamic_cast<CJRAI_Task_SETCOPYDATA*>(task);
    if (!copy)
        return;
    const uint8_t* data = copy->GetBuffer();
    const int length = std::min(copy->GetDataSize(), CJRAI_Task_Copy::kDataAreaSize);
    LogArea("OnDataFromJorn", data, length);
    if (!data || length <= 0 || !m_frame.GetDevice())
        return;
    const char decimal = ExchangeDecimalChar(copy);
    if (m_frame.GetDevice()->CopyTextFromCalc(data, length, decimal,
                                              HasModeFlag(CMainFrame::MODEFLAG_COPY_TO_FILE)))
        copy->SetValidData(true);
}

void MainFrameDataExchange::OnEmuDataToJorn(uint32_t notice, CJRAI_Task* task)
{
    CMainFrame::LogTaskMessage("OnEmuDataToJorn", WM_APP_TASK_GETCOPYDATA, notice);
    auto* paste = dynamic_cast<CJRAI_Task_GETCOPYDATA*>(task);
    if (!paste)
        return;
    uint8_t* buffer = paste->GetBuffer();
    const int capacity = paste->GetBufferSize();
    LogArea("OnEmuDataToJorn", buffer, capacity);
    if (!buffer || capacity <= 0 || !m_frame.GetDevice())
        return;
    const char decimal = ExchangeDecimalChar(paste);
    const int length = m_frame.GetDevice()->PasteTextToCalc(
        buffer, capacity, decimal, HasModeFlag(CMainFrame::MODEFLAG_PASTE_FROM_FILE));
    // The task judges the size: nothing, or a text cut at the buffer's end, is refused.
    paste->SetDataSize(length);
    if (length != 0)
        paste->SetValidData(true);
}

void MainFrameDataExchange::OnSpreadFromJorn(uint32_t notice, CJRAI_Task* task)
{
    CMainFrame::LogTaskMessage("OnSpreadFromJorn", WM_APP_TASK_SETSPREADSDATA, notice);
    auto* copy = dynamic_cast<CJRAI_Task_SETSPREADSDATA*>(task);
    if (!copy)
        return;
    const uint8_t* data = copy->GetBuffer();
    int columns = 0, rows = 0;
    const int length = std::min(copy->GetDataSize(&columns, &rows), CJRAI_Task_Copy::kDataAreaSize);
    const uint8_t* formulas = copy->GetAuxBuffer();
    int column = 0, row = 0;
    const int formulaCapacity = copy->GetCopyPosition(&column, &row);
    LogArea("OnSpreadFromJorn", data, length);
    if (!data || length <= 0 || !m_frame.GetDevice())
        return;
    bool shown = false;
    const char decimal = ExchangeDecimalChar(copy, &shown);
    const bool valuesOnly = IsPasteSpecial();
    ExcelString* names =
        valuesOnly ? nullptr : LangManager::GetInstance()->LoadFunctionTable(ExchangeLanguage());
    uint8_t relative = 0;
    if (!m_frame.GetDevice()->CopyCellsFromCalc(data, length, columns, rows, &relative, formulas,
                                                formulaCapacity, names, decimal, valuesOnly))
        return;
    copy->SetValidData(true);
    if (valuesOnly || names)
        copy->ShowCellMessage(relative, column, row);
    else if (!shown)
        copy->ShowMessage(kMessageSystemError); // the cells went without their formulas
}

void MainFrameDataExchange::OnSpreadToJorn(uint32_t notice, CJRAI_Task* task)
{
    CMainFrame::LogTaskMessage("OnSpreadToJorn", WM_APP_TASK_GETSPREADSDATA, notice);
    auto* paste = dynamic_cast<CJRAI_Task_GETSPREADSDATA*>(task);
    if (!paste || notice != JRAI_NOTICE_DATA_REQUEST)
        return;
    uint8_t* buffer = paste->GetBuffer();
    const int capacity = paste->GetBufferSize(nullptr, nullptr);
    uint8_t* formulas = paste->GetAuxBuffer();
    int formulaCapacity = paste->GetAuxBufferSize();
    LogArea("OnSpreadToJorn", buffer, capacity);
    if (!buffer || capacity <= 0 || !m_frame.GetDevice())
        return;
    const char decimal = ExchangeDecimalChar(paste);
    int columns = 0, rows = 0, message = 0, originRow = 0, originColumn = 0;
    const int length = m_frame.GetDevice()->PasteCellsToCalc(buffer, capacity, &columns, &rows, &message,
                                                             formulas, &formulaCapacity, &originRow,
                                                             &originColumn, decimal, IsPasteSpecial());
    paste->SetDataSize(length, columns, rows);
    paste->SetCopyPosition(originColumn, originRow);
    // Formulas pasted as values are told; a paste without formula data is not.
    if (message == kMessageNotConverted || message == kMessageOutsideSheet || message == kMessageAreaTooSmall)
        paste->ShowMessage(message);
    if (length != 0)
        paste->SetValidData(true);
}

// ---------------------------------------------------------------- SD card

void MainFrameDataExchange::OnQuerySDCardPath(uint32_t notice, CJRAI_Task* task)
{
    CMainFrame::LogTaskMessage("OnQuerySDCardPath", WM_APP_TASK_GETSDCARDPATH, notice);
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

bool MainFrameDataExchange::QuerySDCardPath1(CJRAI_Task_GETSDCARDPATH* task)
{
    AppLog(LOGFLAG_FRAME, "QuerySDCardPath1\n");
    QString path;
    if (m_frame.IsUpdateMode()) {
        // The calculator update's backup goes to its own folder, without asking.
        MainFrameApp* app = MainFrameApp::Instance();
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

bool MainFrameDataExchange::QuerySDCardPath2(CJRAI_Task_GETSDCARDPATH* task)
{
    AppLog(LOGFLAG_FRAME, "QuerySDCardPath2\n");
    if (!m_frame.GetDevice())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMultiple;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_frame.GetDevice()->GetOpenFilter()));
    return RunSDCardFileDialog(task, request, &CRZDevice::IsValidFileName);
}

bool MainFrameDataExchange::QuerySDCardPath3(CJRAI_Task_GETSDCARDPATH* task)
{
    AppLog(LOGFLAG_FRAME, "QuerySDCardPath3\n");
    if (!m_frame.GetDevice())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_frame.GetDevice()->GetSaveFilter()));
    return RunSDCardFileDialog(task, request, &CRZDevice::IsV1eV2eFileName);
}

bool MainFrameDataExchange::QuerySDCardPath4(CJRAI_Task_GETSDCARDPATH* task)
{
    AppLog(LOGFLAG_FRAME, "QuerySDCardPath4\n");
    if (!m_frame.GetDevice())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filters = MfcFilterToQtList(QString::fromUtf8(m_frame.GetDevice()->GetSaveFilter()));
    request.defaultSuffix = QString::fromUtf8(m_frame.GetDevice()->GetDefaultExt());
    // The engine writes the file itself and may refuse; nothing is asked about it here.
    request.confirmOverwrite = false;
    return RunSDCardFileDialog(task, request, &CRZDevice::IsV1eV2eFileName);
}

bool MainFrameDataExchange::RunSDCardFileDialog(CJRAI_Task_GETSDCARDPATH* task, FileDialogRequest request,
                                                SDCardNameCheck nameCheck)
{
    if (!task || !nameCheck || !m_frame.GetDevice())
        return false;
    request.folder = m_strSDCardFolder;
    const FileDialogResult chosen = ShowFileDialog(request);
    if (!chosen.accepted)
        return false;

    // Folder (with its "/") and name of each path, in the dialog's order.
    std::vector<std::pair<QString, QString>> picked;
    QStringList allNames;
    for (const QString& path : chosen.paths) {
        AppLog(LOGFLAG_FRAME, "%s\n", path.toUtf8().constData());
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
        if (!(m_frame.GetDevice()->*nameCheck)(name.toUtf8().constData())) {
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
