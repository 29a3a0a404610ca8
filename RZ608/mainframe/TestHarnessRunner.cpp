// The main window's automatic test harness, reachable only with bit 0 of the installation
// value ModeFlag: a right click on the window offers its four commands. A test log (one
// key name a line) is imported as a key log, each check key carrying its check id as
// text; played at full speed, every check key's data (an answer or a screen) is compared
// with the expected files beside the log, one line each in the log's result file; a list
// file runs many logs one after the other.
//
// A batch runs: the list's first log is imported and played (OnFunctionT03 posts Auto
// Play); at each check key the engine waits in the key-log input task while the data are
// checked (TF_CheckAnswer, TF_CheckLCD); past the last key the play stops, and timer 5
// imports and plays the next log once the state is Stop. The file names, formats and
// comparisons are TestHarnessFiles'. Everything runs on the user-interface thread.
#include "TestHarnessRunner.h"

#include "AppMessage.h"
#include "EscapeKeyProbe.h"
#include "KeyLogPlayer.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "TestHarnessFiles.h"
#include "TimerHost.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "documents/AtomicSaveFile.h"
#include "documents/CRZFileDialog.h"
#include "documents/DocumentCommands.h"
#include "documents/WaitCursor.h"
#include "enginehost/JRAITask.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/MainFrameApp.h"
#include "messages/CpxMessageBox.h"
#include "settings/RZ608_Params.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <array>
#include <chrono>
#include <clocale>
#include <ctime>
#include <locale.h>

namespace {

using namespace TestHarness;

constexpr char kMeasureInputFile[] = "MesureInput.log";
// How long the import may hold events back at most: Esc is seen only through them.
constexpr qint64 kImportEventIntervalMs = 50;

// The command's filter for the file dialog, which ends each pair with "|" itself.
QString DialogFilter(uint32_t textId)
{
    QString filter = ResourceModule::LoadString(textId);
    if (filter.endsWith(QStringLiteral("||")))
        filter.chop(1);
    return filter;
}

QString OpenTestFile(uint32_t filterId, const QString& extension)
{
    CRZFileDialog dialog(true, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    dialog.m_strFilter = DialogFilter(filterId);
    dialog.m_strDefExt = extension;
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : QString();
}

QByteArray CaptureResult(const QString& id, const char* outcome)
{
    return "Capture" + id.toUtf8() + '\t' + outcome;
}

QByteArray AnswerResult(const QString& id, const char* outcome)
{
    return "Ans" + id.toUtf8() + '\t' + outcome;
}

// Each "%d" of the text in turn.
QString FillNumbers(QString text, std::initializer_list<int> numbers)
{
    qsizetype from = 0;
    for (int number : numbers) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"), from);
        if (at < 0)
            break;
        const QString digits = QString::number(number);
        text.replace(at, 2, digits);
        from = at + digits.size();
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- menu and commands

TestHarnessRunner::TestHarnessRunner(CMainFrame& frame) : m_frame(frame)
{
}

TestHarnessRunner::~TestHarnessRunner() = default;

bool TestHarnessRunner::IsTestCommand(uint32_t id)
{
    return id >= Cmd::TestBatchByList && id <= Cmd::TestCountLog;
}

bool TestHarnessRunner::IsTestMode() const
{
    const CRZ608_Params* params = m_frame.GetParams();
    return params && (params->m_ConstParams.m_nModeFlag & CMainFrame::MODEFLAG_AUTOTEST) != 0;
}

bool TestHarnessRunner::HasCommandHandler(uint32_t id) const
{
    return !m_frame.IsDestroyed() && IsTestCommand(id) && IsTestMode();
}

bool TestHarnessRunner::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    switch (id) {
    case Cmd::TestBatchByList:
        OnFunctionT01();
        return true;
    case Cmd::TestImportLog:
        OnFunctionT02();
        return true;
    case Cmd::TestPlayLog:
        OnFunctionT03();
        return true;
    case Cmd::TestCountLog:
        OnFunctionT04();
        return true;
    default:
        return false;
    }
}

bool TestHarnessRunner::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    if (!IsTestCommand(id))
        return false;
    if (!IsTestMode() || m_frame.IsDestroyed()) {
        ui.enabled = false;
        return true;
    }
    // Importing closes the open key log and playing empties the result files: neither
    // may touch a play or a recording.
    if (id != Cmd::TestCountLog) {
        CStateDiagram* machine = m_frame.StateDiagram();
        const bool stopped =
            machine && machine->GetStateID() == STATE_STOP && machine->GetRequestedState() == STATE_STOP;
        ui.enabled = ui.enabled && stopped;
    }
    return true;
}

void TestHarnessRunner::OnContextMenu(QWidget* window, const QPoint& globalPos)
{
    if (!IsTestMode() || m_frame.IsDestroyed())
        return;
    auto* menu = new QMenu(window ? window : &m_frame);
    menu->setObjectName(QStringLiteral("TestHarnessMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::array<std::pair<uint32_t, uint32_t>, 4> items = {{
        {Cmd::TestBatchByList, ShellStringId::TestBatchByList},
        {Cmd::TestImportLog, ShellStringId::TestImportLog},
        {Cmd::TestPlayLog, ShellStringId::TestPlayLog},
        {Cmd::TestCountLog, ShellStringId::TestCountLog},
    }};
    for (const auto& [id, textId] : items) {
        QAction* action = m_frame.Router().Action(id);
        action->setText(ResourceModule::LoadString(textId));
        m_frame.Router().UpdateCommand(id);
        menu->addAction(action);
    }
    menu->popup(globalPos);
}

// ---------------------------------------------------------------- batch, import, play

void TestHarnessRunner::OnFunctionT01()
{
    AppLog(LOGFLAG_FRAME, "OnFunctionT01\n");
    if (m_nTestIndex == -1) {
        const QString list = OpenTestFile(ShellStringId::TestListFilter, QStringLiteral("lst"));
        if (list.isEmpty())
            return;
        // An unreadable or empty list starts nothing.
        const QStringList logs = ReadListFile(list);
        if (logs.isEmpty())
            return;
        m_arTestLogs = logs;
        m_strListPath = list;
        m_guard = std::make_unique<BatchGuard>(m_arTestLogs, m_strListPath);
        m_nTestIndex = 0;
    }
    if (TF_ImportNext())
        OnFunctionT03();
}

void TestHarnessRunner::OnFunctionT02()
{
    AppLog(LOGFLAG_FRAME, "OnFunctionT02\n");
    const QString log = OpenTestFile(ShellStringId::TestLogFilter, QStringLiteral("log"));
    if (log.isEmpty())
        return;
    m_arTestLogs = QStringList{log};
    m_strListPath.clear();
    m_guard = std::make_unique<BatchGuard>(m_arTestLogs, m_strListPath);
    m_nTestIndex = 0;
    TF_ImportNext();
}

bool TestHarnessRunner::TF_ImportNext()
{
    WaitCursor wait;
    while (m_nTestIndex >= 0 && m_nTestIndex < m_arTestLogs.size()) {
        const int index = m_nTestIndex++;
        const QString path = m_arTestLogs[index];
        if (const BatchClash clash = m_guard ? m_guard->Clash(index) : BatchClash();
            clash.kind != BatchClash::Kind::None) {
            TF_RefuseTestLog(path, clash);
            continue;
        }
        if (TF_ImportTestLog(path)) {
            m_strTestLogPath = path;
            m_strResultPath = ResultPath(HarnessBase(path));
            return true;
        }
        TF_ImportFailed(path);
        break;
    }
    m_nTestIndex = -1;
    return false;
}

void TestHarnessRunner::TF_ImportFailed(const QString& path)
{
    // The line goes into the failing log's own result file, made when missing or a link;
    // the batch ends and no test stays imported. A name that names no file has no
    // result file either.
    m_strTestLogPath.clear();
    m_strResultPath.clear();
    if (!IsTestMode() || !NamesAFile(path))
        return;
    const QString result = ResultPath(HarnessBase(path));
    const QByteArray line = "キーログファイルのインポートがキャンセルされました。(100)\n";
    if (AppendToOwnFile(result, line) == AppendResult::NotOpened)
        WriteNewFile(result, line);
}

void TestHarnessRunner::TF_RefuseTestLog(const QString& path, const BatchClash& clash)
{
    // Nothing of the log is imported or played, and the test imported before is no
    // longer the one to play. The line goes into the log's own result file, after what
    // an earlier log wrote there, and nowhere when the batch reads that file.
    AppLog(LOGFLAG_FRAME, "Refused --%s--: its files would overwrite %s\n", path.toUtf8().constData(),
           clash.file.toUtf8().constData());
    m_strTestLogPath.clear();
    m_strResultPath.clear();
    if (clash.resultFile == BatchClash::ResultFile::Input)
        return;
    const QByteArray line = RefusalLine(clash) + '\n';
    const QString result = ResultPath(HarnessBase(path));
    if (clash.resultFile == BatchClash::ResultFile::Free)
        WriteNewFile(result, line);
    else
        AppendToOwnFile(result, line);
}

bool TestHarnessRunner::TF_ImportTestLog(const QString& path)
{
    // A name holding NUL is unreadable: the system would read the name before the NUL.
    QFile file(path);
    if (!NamesAFile(path) || !file.open(QIODevice::ReadOnly))
        return false;
    AppLog(LOGFLAG_FRAME, "Imported --%s--\n", path.toUtf8().constData());
    TF_PrepareImport();
    if (!m_frame.GetKeyLogView() || !m_frame.GetDevice())
        return false;

    const CRZ608_SaveParams* settings = m_frame.GetParams() ? &m_frame.GetParams()->m_SaveParams : nullptr;
    const QChar prefix = KeyNameMark(settings ? settings->m_strKeyTopNamePrefix : QString(), u'[');
    const QChar suffix = KeyNameMark(settings ? settings->m_strKeyTopNameSuffix : QString(), u']');
    CRZDevice* device = m_frame.GetDevice();
    const KeyNameToCodeFn lookup = [device](const char* name, uint8_t* code) {
        return device->KeyNameToCode(name, code);
    };
    // The user's keys and clicks wait until the import is over; Esc ends it.
    EscapeKeyProbe::Watch watch;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    while (!file.atEnd()) {
        const TestLogLine line = ParseTestLogLine(file.readLine(), prefix, suffix, lookup);
        if (!line.accepted)
            continue;
        m_frame.Player().RecordKey(line.keyCode);
        CTestKeyLogView* view = m_frame.GetKeyLogView();
        if (!view)
            return false;
        if (!line.text.isEmpty()) {
            // Typed text never takes the key's face: the key scan would take its letters
            // for keys.
            RichEdit& edit = view->GetRichEditCtrl();
            edit.SetSelectionCharFormat(view->GetTypingFormat());
            edit.ReplaceSel(line.text, false);
        }
        TF_TypeChar('\n');
        if (sinceEvents.elapsed() >= kImportEventIntervalMs) {
            QCoreApplication::processEvents();
            sinceEvents.restart();
            if (m_frame.IsDestroyed() || !m_frame.GetKeyLogView())
                return false;
        }
        if (EscapeKeyProbe::WasPressed())
            return false;
    }
    TF_ImportDone();
    return true;
}

void TestHarnessRunner::TF_PrepareImport()
{
    // The open key log goes without a question: the test log replaces it.
    if (MainFrameApp* app = MainFrameApp::Instance()) {
        if (CTestKeyLogDoc* document = app->GetKeyLogDoc()) {
            document->SetModifiedFlag(false);
            document->OnCloseDocument();
        }
    }
    m_frame.Router().Execute(Cmd::FileNew);
    if (!m_frame.IsEditorMode())
        m_frame.Router().Execute(Cmd::Editor);
    m_strTestLogPath.clear();
    m_strResultPath.clear();
}

bool TestHarnessRunner::TF_GetCheckId(QByteArrayView beforeSuffix, QString& id) const
{
    return ExtractCheckId(beforeSuffix, &id);
}

void TestHarnessRunner::TF_TypeChar(uint32_t character)
{
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view)
        return;
    // As the keyboard types it: through the key filters and the view's typing rules.
    const bool lineEnd = character == '\n' || character == '\r';
    const int key = lineEnd ? int(Qt::Key_Return) : 0;
    const QString text = lineEnd ? QStringLiteral("\r") : QString(QChar(char16_t(character)));
    const auto started = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view, &release);
    if (m_frame.GetParams() &&
        (m_frame.GetParams()->m_ConstParams.m_nModeFlag & CMainFrame::MODEFLAG_MEASURE_INPUT) != 0)
        KeyLogPlayer::AppendTimingLine(kMeasureInputFile, started);
}

void TestHarnessRunner::TF_ImportDone()
{
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view)
        return;
    if (CTestKeyLogDoc* document = view->GetKeyLogDoc())
        document->SetModifiedFlag(false);
    ::SendAppMessage(view, WM_APP_KEY_LOG_MOVE, 0, 0);
}

void TestHarnessRunner::OnFunctionT03()
{
    AppLog(LOGFLAG_FRAME, "OnFunctionT03\n");
    // Without an imported test there is no folder to write into.
    if (m_strTestLogPath.isEmpty())
        return;
    if (CTestKeyLogView* view = m_frame.GetKeyLogView()) {
        view->GetRichEditCtrl().SetSel(0, 0);
        m_frame.Router().PostCommand(Cmd::AutoPlay);
    }
    m_nLcdDumpCount = 0;
    m_strTestId.clear();
    const QString base = HarnessBase(m_strTestLogPath);
    // New files, whatever stood at their names: never written through a link.
    WriteNewFile(m_strResultPath, m_strTestLogPath.toUtf8() + '\n');
    TF_LoadAnswers();
    WriteNewFile(ReplayAnswersPath(base), {});
    AppLog(LOGFLAG_FRAME, "答えログ記録用のファイルを新規に作成しておく\n");
}

void TestHarnessRunner::TF_LoadAnswers()
{
    m_arAnswers = ReadAnswerLines(ExpectedAnswersPath(HarnessBase(m_strTestLogPath)));
}

bool TestHarnessRunner::TF_ReadCheckId(QString& id)
{
    id.clear();
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view)
        return false;
    const QTextBlock block = view->GetRichEditCtrl().Document()->findBlockByNumber(m_nTestLine);
    if (!block.isValid())
        return false;
    const CRZ608_SaveParams* settings = m_frame.GetParams() ? &m_frame.GetParams()->m_SaveParams : nullptr;
    const QChar prefix = KeyNameMark(settings ? settings->m_strKeyTopNamePrefix : QString(), u'[');
    const QChar suffix = KeyNameMark(settings ? settings->m_strKeyTopNameSuffix : QString(), u']');
    const CheckIdRead read = ReadCheckIdFromLine(block.text(), prefix, suffix, &id);
    if (read == CheckIdRead::Refused)
        AppLog(LOGFLAG_FRAME, "CMainFrame::TF_ReadCheckId() line %d: the id cannot name a file\n",
               m_nTestLine);
    return read == CheckIdRead::Found;
}

// ---------------------------------------------------------------- checks

void TestHarnessRunner::OnKeyLogDataIn(uint32_t notice, CJRAI_Task* task)
{
    if (notice != JRAI_NOTICE_DONE || !IsTestMode() || m_strTestLogPath.isEmpty())
        return;
    auto* input = dynamic_cast<CJRAI_Task_KEYLOGDATAIN*>(task);
    const int type = input ? input->GetKeylogType() : 0;
    if (type == 1)
        TF_CheckAnswer(task);
    else if (type == 2 || type == 3)
        TF_CheckLCD(task);
}

void TestHarnessRunner::TF_CheckAnswer(CJRAI_Task* task)
{
    auto* input = dynamic_cast<CJRAI_Task_KEYLOGDATAIN*>(task);
    if (!input) {
        TF_WriteResult("答えデータチェックフェイズにおいて、不正な状況が発生しました。(051)\n");
        return;
    }
    QByteArray code;
    QByteArray cText;
    QByteArray rText;
    if (input->GetKeylogType() != 1 || !input->GetKeylogAns(code, cText, rText)) {
        TF_WriteResult("答えデータチェックフェイズにおいて、答えデータの取得に失敗しました。(052)\n");
        return;
    }
    if (m_strTestId.isEmpty()) {
        TF_WriteResult("答えデータチェックフェイズにおいて、検証データIDの取得に失敗しました。(055)\n");
        return;
    }
    const QByteArray line = AnswerLine(m_strTestId, code, rText, cText);
    TF_AppendReplayAnswer(line);
    switch (MatchAnswer(m_arAnswers, line, m_strTestId)) {
    case AnswerMatch::Ok:
        TF_WriteResult(AnswerResult(m_strTestId, "OK"));
        break;
    case AnswerMatch::Mismatch:
        TF_WriteResult(AnswerResult(m_strTestId, "ERROR(No File)"));
        break;
    case AnswerMatch::NotFound:
        TF_WriteResult(AnswerResult(m_strTestId, "ERROR"));
        break;
    }
}

void TestHarnessRunner::TF_AppendReplayAnswer(const QByteArray& line)
{
    // Only the file OnFunctionT03 made; it is not made again here.
    const AppendResult appended =
        AppendToOwnFile(ReplayAnswersPath(HarnessBase(m_strTestLogPath)), line + '\n');
    if (appended == AppendResult::NotOpened) {
        AppLog(LOGFLAG_FRAME, "答えのログを出力失敗\n");
        TF_WriteResult(
            "答えデータチェックフェイズにおいて、答えデータ保存ファイルのオープンに失敗しました。(053)\n");
        return;
    }
    if (appended == AppendResult::NotWritten)
        TF_WriteResult(
            "答えデータチェックフェイズにおいて、答えデータ保存ファイルの下記込みに失敗しました。(054)\n");
}

void TestHarnessRunner::TF_CheckLCD(CJRAI_Task* task)
{
    auto* input = dynamic_cast<CJRAI_Task_KEYLOGDATAIN*>(task);
    if (!input) {
        TF_WriteResult("LCD のデータチェックフェイズにおいて、不正な状況が発生しました。(001)\n");
        return;
    }
    if (input->GetKeylogType() != 2) {
        TF_WriteResult(
            "LCD のデータチェックフェイズにおいて、取得した電卓のデータタイプが不正でした。(002)\n");
        return;
    }
    std::array<uint8_t, kLcdImageSize> image{};
    int needed = 0;
    if (input->GetDisplayKeylog(&needed, int(image.size()), image.data()) != kLcdImageSize) {
        TF_WriteResult(
            "LCD のデータチェックフェイズにおいて、取得した電卓のLCDデータサイズが不正でした。(004)\n");
        return;
    }
    const QString base = HarnessBase(m_strTestLogPath);
    const QByteArrayView bytes(image.data(), qsizetype(image.size()));
    if (m_frame.GetParams() &&
        (m_frame.GetParams()->m_ConstParams.m_nModeFlag & CMainFrame::MODEFLAG_LCDRAWDATA) != 0) {
        WriteNewFile(RawScreenPath(base, m_nLcdDumpCount++), bytes);
    }
    if (m_strTestId.isEmpty()) {
        TF_WriteResult("LCD のデータチェックフェイズにおいて、検証データIDの取得に失敗しました。(005)\n");
        return;
    }
    const QString received = ReplayScreenPath(base, m_strTestId);
    if (!TF_WriteLcdBmp(received, bytes)) {
        TF_WriteResult(CaptureResult(m_strTestId, "ERROR(Miss File)"));
        return;
    }
    static constexpr const char* kOutcomes[] = {"OK", "ERROR(No File)", "ERROR(Miss File)", "ERROR"};
    const int compared =
        TF_CompareFiles(ExpectedScreenPath(base, m_strTestId), received, DiffScreenPath(base, m_strTestId));
    TF_WriteResult(CaptureResult(m_strTestId, kOutcomes[compared]));
}

bool TestHarnessRunner::TF_WriteLcdBmp(const QString& path, QByteArrayView image)
{
    // A picture of an earlier run must never be compared in place of this one; and with
    // the name gone, the save makes a file of its own, never one a link leads to.
    if (!RemoveName(path))
        return false;
    const QByteArray bmp = LcdImageToBmp(image);
    AtomicSaveFile file;
    try {
        file.Open(path);
        file.Write(bmp.constData(), uint32_t(bmp.size()));
        file.Commit();
        return true;
    } catch (const FileException&) {
        file.Abort();
        AppLog(LOGFLAG_FRAME, "CMainFrame::TF_WriteLcdBmp() cannot write %s\n", path.toUtf8().constData());
        return false;
    }
}

int TestHarnessRunner::TF_CompareFiles(const QString& expected, const QString& received,
                                       const QString& diffPath)
{
    return CompareScreenFiles(expected, received, diffPath);
}

// ---------------------------------------------------------------- result file, next test

void TestHarnessRunner::TF_WriteResult(const QByteArray& text)
{
    if (!IsTestMode() || m_strResultPath.isEmpty())
        return;
    // Only the file OnFunctionT03 (or a refusal) made; errors are passed over.
    AppendToOwnFile(m_strResultPath, text + '\n');
}

QByteArray TestHarnessRunner::ResultTimeText(int64_t secondsSinceEpoch)
{
    const std::time_t when = std::time_t(secondsSinceEpoch);
    std::tm local{};
    localtime_r(&when, &local);
    char text[64] = {};
    // The "C" locale whatever the user's: the result files are compared as text.
    if (locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        strftime_l(text, sizeof(text), "%Y/%m/%d   %X", &local, c);
        freelocale(c);
    }
    return QByteArray(text);
}

void TestHarnessRunner::TF_WriteResultTime(const char* title, bool timeFirst)
{
    const QByteArray time = ResultTimeText(std::time(nullptr));
    TF_WriteResult(timeFirst ? time + title : title + time);
}

void TestHarnessRunner::TF_TimeOut_WaitStop()
{
    AppLog(LOGFLAG_FRAME, "CMainFrame::TF_TimeOut_WaitStop\n");
    const int state = m_frame.GetStateID();
    if (state == STATE_STOP) {
        AppLog(LOGFLAG_FRAME, "CState::stop\n");
        OnFunctionT01();
    } else if (state == STATE_PLAY) {
        AppLog(LOGFLAG_FRAME, "CState::play\n");
        m_frame.Timers().SetTimer(kTimerTestBatch, 1000);
    }
    // In any other state the batch waits for the user.
}

// ---------------------------------------------------------------- counting

void TestHarnessRunner::OnFunctionT04()
{
    AppLog(LOGFLAG_FRAME, "T04\tCounting log data\n");
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view || !m_frame.GetDevice())
        return;
    // The fragments are read directly, as the key scan does: the selection, the scroll
    // position and the modified flag stay as they are. A paragraph end counts as the
    // two characters "\r\n".
    RichEdit& edit = view->GetRichEditCtrl();
    const QTextDocument* document = edit.Document();
    const int lines = document->blockCount();
    int characters = 0;
    int keys = 0;
    int comments = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int length = fragment.length();
            characters += length;
            const CharFormat format = CharFormatFromQt(fragment.charFormat(), edit.GetDefaultCharFormat());
            const QByteArray face = format.FaceName().toLatin1();
            if (face.isEmpty())
                continue;
            if (m_frame.GetDevice()->IsKeyFont(face.constData()))
                keys += length;
            else
                comments += length;
        }
        if (block.next().isValid()) {
            characters += 2;
            comments += 2;
        }
    }
    AppMessageBox(FillNumbers(ResourceModule::LoadString(ShellStringId::TestCountText),
                              {lines, characters, keys, comments}),
                  MB_OK);
}
