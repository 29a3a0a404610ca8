/*
 * Lets code outside the ten JRAI operations steer and inspect the running engine. Injections hand
 * work to the current engine, mostly as lambdas run against its Calculator, and return false when
 * there is no engine. Fault settings go to the FaultPlan singleton, and logs go to the CallLog
 * singleton. Observers read engine state and return an empty or default value when no engine
 * exists. Reset terminates any engine and puts every hold, fault and log back to its default, with
 * recording on.
 */
#include "JornControl.h"

#include "src/CallLog.h"
#include "src/CodeString.h"
#include "src/Engine.h"
#include "src/FaultPlan.h"

namespace jorn::control {

namespace {

// Runs f on the current engine and returns its result. With no engine, f is never called and the
// result is false.
template <class F> bool WithEngine(F&& f)
{
    if (auto engine = Engine::Current())
        return f(*engine);
    return false;
}

} // namespace

const char* OperationName(Operation operation)
{
    switch (operation) {
    case Operation::CreateEmulator:
        return "JRAI_CreateEmulator";
    case Operation::TerminateEmulator:
        return "JRAI_TerminateEmulator";
    case Operation::TerminateEmulatorEx:
        return "JRAI_TerminateEmulatorEx";
    case Operation::CreateResidentTask:
        return "JRAI_CreateResidentTask";
    case Operation::RequestResidentTask:
        return "JRAI_RequestResidentTask";
    case Operation::TerminateResidentTask:
        return "JRAI_TerminateResidentTask";
    case Operation::RequestTask:
        return "JRAI_RequestTask";
    case Operation::LockInfoRamAccess:
        return "JRAI_LockInfoRamAccess";
    case Operation::SetSDCardPath:
        return "JRAI_SetSDCardPath";
    case Operation::IsSDCardPathSettingDone:
        return "JRAI_IsSDCardPathSettingDone";
    }
    // Reached only for a value outside the listed members, since each member returns above.
    return "?";
}

bool InjectCopy(const QByteArray& codeBytes)
{
    // The bytes are turned into Codes on the caller's thread, and the queued lambda captures them
    // by value, so codeBytes need not outlive the call.
    const Codes codes =
        CodesFromBytes({reinterpret_cast<const uint8_t*>(codeBytes.constData()), size_t(codeBytes.size())});
    return WithEngine([&](Engine& e) { return e.Inject([codes](Calculator& c) { c.InjectCopy(codes); }); });
}

bool InjectPaste()
{
    return WithEngine([](Engine& e) { return e.Inject([](Calculator& c) { c.InjectPaste(); }); });
}

bool InjectCellCopy()
{
    return WithEngine([](Engine& e) { return e.Inject([](Calculator& c) { c.InjectCellCopy(); }); });
}

bool InjectCellPaste()
{
    return WithEngine([](Engine& e) { return e.Inject([](Calculator& c) { c.InjectCellPaste(); }); });
}

bool InjectSDRequest(uint8_t kind)
{
    // kind is captured by value, so the queued work keeps its own copy.
    return WithEngine(
        [kind](Engine& e) { return e.Inject([kind](Calculator& c) { c.InjectSDRequest(kind); }); });
}

bool InjectEmulatorError(int32_t cause, int32_t error, const std::string& info)
{
    return WithEngine([&](Engine& e) { return e.InjectEmulatorError(cause, error, info); });
}

bool InjectTaskNotice(uint32_t taskId, uint32_t notice, int32_t value2)
{
    return WithEngine([&](Engine& e) { return e.InjectTaskNotice(taskId, notice, value2); });
}

bool InjectComputation()
{
    return WithEngine([](Engine& e) { return e.Inject([](Calculator& c) { c.InjectComputation(); }); });
}

bool InjectCheckBusy(bool busy)
{
    // Sends a busy or idle notice as if the check task had raised it.
    return InjectTaskNotice(JRAI_TASK_CHECK, busy ? JRAI_NOTICE_BUSY : JRAI_NOTICE_IDLE);
}

bool InjectPlayNotice(uint32_t notice)
{
    // Only PLAY_END and BUSY are accepted. Any other notice returns false without touching the
    // engine.
    if (notice != JRAI_NOTICE_PLAY_END && notice != JRAI_NOTICE_BUSY)
        return false;
    return InjectTaskNotice(JRAI_TASK_KEYLOGDATAIN, notice);
}

void HoldComputation(bool hold)
{
    SetHoldComputation(hold);
}

bool InjectAddinResult(uint8_t value)
{
    return WithEngine([value](Engine& e) { return e.InjectAddinResult(value); });
}

void SetNextCheckData(const CheckData& data)
{
    // The lambda returns true only to match WithEngine. With no engine the data is simply dropped.
    WithEngine([&](Engine& e) {
        e.SetNextCheckData(data);
        return true;
    });
}

void FailNext(Operation operation, int32_t taskId, uint32_t code, int count)
{
    FaultPlan::Instance().FailNext(operation, taskId, code, count);
}

void WithholdNotices(int32_t taskId, int count)
{
    FaultPlan::Instance().Withhold(taskId, count);
}

void SetSDPathNeverDone(bool never)
{
    FaultPlan::Instance().SetSDPathNeverDone(never);
}

void SetAddinOutcome(AddinOutcome outcome)
{
    FaultPlan::Instance().SetAddinOutcome(outcome);
}

void SetBootNeverIdle(bool never)
{
    FaultPlan::Instance().SetBootNeverIdle(never);
}

void FailSaveWithModelError(int count)
{
    FaultPlan::Instance().FailSaves(count);
}

void RefuseModeChange(int count, uint32_t code)
{
    // A refused mode change is a planned failure, with this code, of requests to the key-log setup
    // task.
    FaultPlan::Instance().FailNext(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP, code, count);
}

void HoldModeConfirmation(bool hold)
{
    SetHoldModeConfirmation(hold);
}

int HeldModeConfirmations()
{
    auto engine = Engine::Current();
    return engine ? engine->HeldConfirmations() : 0;
}

void StallBeforeIdleWait(int ms)
{
    SetStallBeforeIdleWait(ms);
}

void Record(bool on)
{
    CallLog::Instance().SetRecording(on);
}

std::vector<CallRecord> Calls()
{
    return CallLog::Instance().Calls();
}

std::vector<CallbackRecord> Callbacks()
{
    return CallLog::Instance().Callbacks();
}

void ClearLogs()
{
    CallLog::Instance().Clear();
    // Clearing also turns recording back on, so later calls are logged.
    Record(true);
}

bool CallbackInFlight()
{
    return WithEngine([](Engine& e) { return e.CallbackInFlight(); });
}

std::optional<CallbackWait> WaitingCallback()
{
    auto engine = Engine::Current();
    return engine ? engine->WaitingCallback() : std::nullopt;
}

bool WorkerWaitsOnTask()
{
    const auto wait = WaitingCallback();
    // A wait whose taskId is 0 does not count as the worker waiting on a task.
    return wait && wait->taskId != 0;
}

std::vector<ReceivedKey> ReceivedKeys()
{
    return CallLog::Instance().ReceivedKeys();
}

std::vector<uint8_t> ReceivedKeyCodes(KeySource source)
{
    std::vector<uint8_t> codes;
    // The filter keeps the arrival order of the log.
    for (const ReceivedKey& key : ReceivedKeys())
        if (key.source == source)
            codes.push_back(key.code);
    return codes;
}

std::thread::id WorkerThread()
{
    auto engine = Engine::Current();
    return engine ? engine->WorkerThread() : std::thread::id{};
}

FrameSnapshot Frame()
{
    auto engine = Engine::Current();
    return engine ? engine->Frame() : FrameSnapshot{};
}

QString ScreenText()
{
    auto engine = Engine::Current();
    return engine ? engine->ScreenText() : QString();
}

QStringList TextRows()
{
    const QString text = ScreenText();
    if (text.isEmpty())
        return {};
    QStringList rows = text.split(u'\n');
    // Text of nine lines is cut down to its first seven.
    while (rows.size() > 7) // the menu labels follow the seven lines
        rows.removeLast();
    return rows;
}

QString AnsText()
{
    auto engine = Engine::Current();
    return engine ? engine->AnsText() : QString();
}

std::optional<CellContent> Cell(int column, int row)
{
    auto engine = Engine::Current();
    return engine ? engine->Cell(column, row) : std::nullopt;
}

bool IsComputing()
{
    return WithEngine([](Engine& e) { return e.IsComputing(); });
}

QString AppliedSDPath()
{
    auto engine = Engine::Current();
    return engine ? engine->AppliedSDPath() : QString();
}

BootValues BootValuesRead()
{
    auto engine = Engine::Current();
    return engine ? engine->BootValues() : BootValues{};
}

std::optional<uint32_t> LastTerminateMode()
{
    return jorn::LastTerminateMode();
}

LockProbe InfoRamLock()
{
    auto engine = Engine::Current();
    return engine ? engine->ProbeInfoRamLock() : LockProbe{};
}

std::vector<Invalidation> Invalidations()
{
    auto engine = Engine::Current();
    return engine ? engine->Invalidations() : std::vector<Invalidation>{};
}

bool WaitIdle(int timeoutMs)
{
    auto engine = Engine::Current();
    // With no engine there is nothing to wait for, so this reports idle at once. WaitFrameChange
    // below returns false in the same case.
    return engine ? engine->WaitIdle(timeoutMs) : true;
}

bool WaitFrameChange(uint64_t serial, int timeoutMs)
{
    auto engine = Engine::Current();
    return engine ? engine->WaitFrameChange(serial, timeoutMs) : false;
}

void Reset()
{
    // The engine is terminated first. Then the holds, fault plan and logs are cleared, and
    // recording is turned back on for the next run.
    if (auto engine = Engine::Current())
        engine->Terminate(JRAI_TERMINATE_DIRECT_NO_SAVE);
    SetHoldComputation(false);
    SetHoldModeConfirmation(false);
    SetStallBeforeIdleWait(0);
    FaultPlan::Instance().Reset();
    CallLog::Instance().Clear();
    Record(true);
    ForgetTerminateMode();
}

} // namespace jorn::control
