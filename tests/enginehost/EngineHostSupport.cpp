/*
 * Implements the harness for the host-side tests. TestReceiver is a hidden widget registered in
 * the handle table; it takes the app messages the tasks post, can hold them, then records each
 * one, asks the state diagram for its answer and runs a per-message script. HeldBoxes takes over
 * the message-box presenter for its lifetime and keeps each box open in a loop that pumps Qt
 * events until poll or AnswerOpenBox supplies an answer. EngineHostTest prepares the log, the
 * copied emulator data and the project, builds the wrapper, tasks and diagram on demand, and tears
 * them down so that no task outlives the engine's ability to call it. The query helpers filter the
 * engine control's call and callback records and read the log file.
 */
#include "EngineHostSupport.h"

#include "CopyTree.h"
#include "StandInProject.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace enginehost {

// ---------------------------------------------------------------- TestReceiver

TestReceiver::TestReceiver()
{
    // The widget takes events but is never shown.
    setAttribute(Qt::WA_DontShowOnScreen);
    // This id is where tasks post their messages; SetUp requires it to be nonzero.
    m_id = HandleTable::Instance().RegisterWindow(this);
}

TestReceiver::~TestReceiver()
{
    HandleTable::Instance().UnregisterWindow(m_id);
}

void TestReceiver::customEvent(QEvent* event)
{
    // Events that are not app messages go to the base class.
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message)
        return QWidget::customEvent(event);
    // While holding, messages are queued in arrival order for ReleaseHeld.
    if (m_hold) {
        m_held.push_back({message->Id(), message->WParam(), message->LParam()});
        return;
    }
    Handle(message->Id(), message->WParam(), message->LParam());
}

void TestReceiver::ReleaseHeld()
{
    // Hold is cleared first, so anything delivered while the held messages run is handled at once
    // instead of being queued again.
    m_hold = false;
    while (!m_held.empty()) {
        const Held held = m_held.front();
        m_held.pop_front();
        Handle(held.id, held.wParam, held.lParam);
    }
}

void TestReceiver::Handle(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    Record record;
    record.id = id;
    record.notice = uint32_t(wParam);
    record.lParam = lParam;
    // A null task means the message no longer maps to a live task: it is recorded as dropped and
    // neither diagram nor script runs.
    CJRAI_Task* task = CJRAI_Task::FromMessage(id, lParam);
    if (!task) {
        record.dropped = true;
        m_records.push_back(record);
        return;
    }
    try {
        TaskEventGuard guard(task);
        // The diagram is asked only when enabled and ready; its call fills the record's request
        // and state.
        if (m_askStateMachine && m_diagram && m_diagram->IsReady())
            record.state = m_diagram->Callback(record.req, id, record.notice, task);
        m_records.push_back(record);
        const auto it = m_scripts.find(id);
        if (it != m_scripts.end() && it->second)
            it->second(task, record.notice);
    } catch (...) {
        m_records.back().threw = true;
    }
}

// Returns copies, in arrival order, of the records with this message id.
std::vector<TestReceiver::Record> TestReceiver::RecordsOf(uint32_t messageId) const
{
    std::vector<Record> out;
    for (const Record& record : m_records) {
        if (record.id == messageId)
            out.push_back(record);
    }
    return out;
}

// Without a value any request of that type matches; with one the value must match too.
bool TestReceiver::SawRequest(uint32_t type, std::optional<uint8_t> value) const
{
    for (const Record& record : m_records) {
        if (record.req.type == type && (!value || record.req.value == *value))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- HeldBoxes

HeldBoxes::HeldBoxes() : m_previous(SetMessageBoxPresenter(this))
{
}

HeldBoxes::~HeldBoxes()
{
    // Restores whatever presenter was set before, so nested HeldBoxes must be destroyed in reverse
    // order of creation.
    SetMessageBoxPresenter(m_previous);
}

int HeldBoxes::Show(const MessageBoxRequest& request)
{
    shown.push_back(request);
    // This box's slot in the open stack; a nested Show pushes above it.
    const size_t index = m_open.size();
    m_open.push_back({request.code, 0});
    // The loop gives up after 10 seconds and the answer stays 0.
    QDeadlineTimer deadline(10000);
    while (m_open[index].answer == 0 && !deadline.hasExpired()) {
        if (poll) {
            // A nonzero poll answer closes the box; zero keeps it open.
            if (const int answer = poll(request)) {
                m_open[index].answer = answer;
                break;
            }
        }
        // Pumping lets posted task messages and engine callbacks run while the box is open, as a
        // modal loop would.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    const int answer = m_open[index].answer;
    // Pops this box and any nested ones still above it.
    m_open.resize(index);
    return answer;
}

bool HeldBoxes::AnswerOpenBox(int answer)
{
    // False when no box is open; otherwise only the topmost box is answered.
    if (m_open.empty())
        return false;
    m_open.back().answer = answer;
    // Kept so tests can check which box was answered from outside and with what.
    answeredFromOutside.emplace_back(m_open.back().code, answer);
    return true;
}

// ---------------------------------------------------------------- fixture

void EngineHostTest::SetUp()
{
    // Reset before anything else so the new test's engine starts clean.
    jorn::control::Reset();
    ASSERT_TRUE(m_settings.IsValid());
    m_logOwner = std::make_unique<AppDebugLogOwner>();
    AppDebugLog().SetTarget(LOGTARGET_FILE);
    // Every category is read; the write flag below is set for the reason given there.
    AppDebugLog().SetReadFlag(0xFFFFFFFFu);
    // Every category always open: the current categories are one word for all threads,
    // and a scope of the engine thread that ends restores what it saw, which could
    // otherwise close this thread's scope in the middle of a line.
    AppDebugLog().SetWriteFlag(0xFFFFFFFFu);
    m_data = m_settings.Root() + "/EmulatorData";
    ASSERT_TRUE(CopyTree(QStringLiteral(RZ_PROGRAM_DIR) + "/Lumbra/EmulatorData", m_data));
    // Writes the project with only the two defaults added.
    WriteProject();
    m_receiver = std::make_unique<TestReceiver>();
    ASSERT_NE(m_receiver->Id(), 0u);
}

void EngineHostTest::TearDown()
{
    // Nothing may wait for a message that will never be handled, and no task may go
    // while the engine can still call it.
    if (m_receiver) {
        m_receiver->ReleaseHeld();
        // The receiver drops its diagram pointer before the diagram is destroyed.
        m_receiver->SetDiagram(nullptr);
    }
    m_diagram.reset();
    // Tasks are aborted before the emulator ends, and before either is destroyed.
    for (auto& task : m_tasks)
        task->Abort();
    if (m_wrapper)
        m_wrapper->Terminate(1);
    // Reset after the terminate, then objects go in reverse order of their dependence.
    jorn::control::Reset();
    m_tasks.clear();
    m_wrapper.reset();
    m_receiver.reset();
    m_logOwner.reset();
}

void EngineHostTest::WriteProject(std::map<std::string, std::string> values, const std::string& faults)
{
    values.try_emplace("TerminateGraceMs", "300");
    // try_emplace keeps any value the caller passed for these two keys.
    values.try_emplace("LockWatchdogMs", "20000");
    ASSERT_TRUE(WriteStandInProject(ProjectFile(), values, faults));
}

std::array<uint32_t, CStateDiagram::kIdCount> EngineHostTest::Ids() const
{
    // The receiver's id comes first, then the message ids of the tasks.
    return {m_receiver->Id(),           WM_APP_TASK_BASE,           WM_APP_TASK_KEYLOGSETUP,
            WM_APP_TASK_KEYLOGDATAOUT,  WM_APP_TASK_KEYLOGDATAIN,   WM_APP_TASK_GETCOPYDATA,
            WM_APP_TASK_SETCOPYDATA,    WM_APP_TASK_DISPLAYCAPTURE, WM_APP_TASK_DIRECTKEY,
            WM_APP_TASK_GETSPREADSDATA, WM_APP_TASK_SETSPREADSDATA, WM_APP_TASK_CHECK,
            WM_APP_TASK_GETSDCARDPATH};
}

CJRAIWrapper& EngineHostTest::Wrapper()
{
    // Created once per test; a failed creation is only an EXPECT, so the wrapper is still
    // returned.
    if (!m_wrapper) {
        m_wrapper = std::make_unique<CJRAIWrapper>();
        EXPECT_TRUE(
            m_wrapper->CreateEmulator(m_receiver->Id(), m_settings.ProgramFolderPath(), ProjectFile()));
    }
    return *m_wrapper;
}

CJRAI_Task* EngineHostTest::Keep(std::unique_ptr<CJRAI_Task> task)
{
    // The fixture owns the task until TearDown; the raw pointer stays valid until then.
    m_tasks.push_back(std::move(task));
    return m_tasks.back().get();
}

uint32_t EngineHostTest::StartDiagram(bool settle)
{
    // An existing diagram is reused, only its device and ids are set again.
    if (!m_diagram)
        m_diagram = std::make_unique<CStateDiagram>();
    m_diagram->SetDevice(&m_device);
    m_receiver->SetDiagram(m_diagram.get());
    const auto ids = Ids();
    const uint32_t result = m_diagram->Start(ids, ProjectFile());
    // When settle is set, Settle's result is not checked here.
    if (settle)
        Settle();
    return result;
}

bool EngineHostTest::EngineIdle() const
{
    const bool emulator = (m_diagram && m_diagram->GetWrapper().m_hEmulator.load() != 0) ||
                          (m_wrapper && m_wrapper->m_hEmulator.load() != 0);
    // True when no emulator exists in either the diagram or the wrapper, or when the engine is
    // idle right now, since WaitIdle(0) does not wait.
    return !emulator || jorn::control::WaitIdle(0);
}

bool EngineHostTest::Settle(int boundMs)
{
    // Idle twice in a row with the queue handled between: a handled message may have
    // let a waiting callback go on.
    return PumpUntil(
        [this] {
            if (!EngineIdle())
                return false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return EngineIdle();
        },
        boundMs);
}

std::vector<jorn::control::CallRecord> EngineHostTest::CallsOf(Operation operation, int32_t taskId)
{
    std::vector<jorn::control::CallRecord> out;
    for (auto& call : jorn::control::Calls()) {
        // A taskId of -2 matches calls of every task.
        if (call.operation == operation && (taskId == -2 || call.taskId == taskId))
            out.push_back(call);
    }
    return out;
}

std::vector<jorn::control::CallbackRecord> EngineHostTest::CallbacksOf(int32_t taskId)
{
    std::vector<jorn::control::CallbackRecord> out;
    for (auto& callback : jorn::control::Callbacks()) {
        // Withheld callbacks are left out.
        if (callback.taskId == taskId && !callback.withheld)
            out.push_back(callback);
    }
    return out;
}

std::optional<uint32_t> EngineHostTest::WaitForAnswer(int32_t taskId, size_t count, int boundMs)
{
    // nullopt when fewer than count callbacks arrive in time; otherwise the answer of the count-th
    // one, so count 2 reads index 1.
    if (!PumpUntil([&] { return CallbacksOf(taskId).size() >= count; }, boundMs))
        return std::nullopt;
    return CallbacksOf(taskId).at(count - 1).answer;
}

std::string EngineHostTest::LogText() const
{
    QFile file(m_settings.ProgramFolderPath() + kDebugLogFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing log reads as empty; CRLF becomes LF so tests can search for lines ending in a
    // plain newline.
    return file.readAll().replace("\r\n", "\n").toStdString();
}

size_t EngineHostTest::LogCount(const std::string& text) const
{
    const std::string log = LogText();
    size_t count = 0;
    // Counts matches that do not overlap: "aa" is found twice in "aaaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace enginehost
