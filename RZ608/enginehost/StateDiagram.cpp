/*
 * Runs the emulator's life for the state machine. Start creates the emulator through the wrapper
 * and builds eleven task objects and six state objects. It then sends the start command, retries
 * the CHECK request and waits for it to go idle, requests the data tasks and picks the current
 * state. State-dependent calls are forwarded to m_pCurrentState, with a fixed refusal while none
 * is set. Task and state objects of a run are not deleted in place: ParkObjects aborts and retires
 * the tasks, then moves tasks and states into parked lists. When the emulator will not end, parked
 * tasks are kept for the process's life. Stop, FailStart and the destructor each abort tasks
 * before Terminate.
 */
#include "enginehost/StateDiagram.h"

#include "InfoRam.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "base/AppDebugLog.h"
#include "enginehost/JRAITask.h"
#include "enginehost/States.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr size_t kOSVersionChars = 11;

// Tasks of an emulator that would not end, and the bridge they and the engine's callbacks
// point at: an engine thread may still call them, so they are never freed. Reachable for
// the process's life, so no leak is reported.
void KeepForProcessLifetime(std::vector<std::unique_ptr<CJRAI_Task>>& tasks,
                            std::unique_ptr<CJRAIWrapper> wrapper = nullptr)
{
    static std::mutex lock;
    static auto* kept = new std::vector<std::unique_ptr<CJRAI_Task>>;
    static auto* keptWrappers = new std::vector<std::unique_ptr<CJRAIWrapper>>;
    // An empty call only creates the statics. The destructor passes the wrapper even when no tasks
    // are parked, so the wrapper alone still gets kept.
    if (tasks.empty() && !wrapper)
        return;
    AppLog(LOGFLAG_ENGINECALL, "CStateDiagram: the emulator did not end, %d task objects kept\n",
           int(tasks.size()));
    // The lock serializes appends to the two kept lists.
    std::lock_guard guard(lock);
    for (auto& task : tasks)
        kept->push_back(std::move(task));
    tasks.clear();
    if (wrapper)
        keptWrappers->push_back(std::move(wrapper));
}

// Moves a raw task member into an owner and nulls the member, so Tasks() and IsReady then see
// null.
template <class T> std::unique_ptr<CJRAI_Task> Take(T*& task)
{
    std::unique_ptr<CJRAI_Task> owned(task);
    task = nullptr;
    return owned;
}

template <class T> std::unique_ptr<CState> TakeState(T*& state)
{
    std::unique_ptr<CState> owned(state);
    state = nullptr;
    return owned;
}

} // namespace

CStateDiagram::CStateDiagram() = default;

CStateDiagram::~CStateDiagram()
{
    // An engine thread may wait in a task callback, holding the events and the INFORAM
    // lock: release it first, end the emulator, and only then free what it may call.
    AbortTasks();
    // Tasks parked by earlier runs are aborted as well, since an engine thread may still wait in
    // them.
    for (auto& task : m_ParkedTasks)
        task->Abort();
    m_Wrapper->Terminate(1);
    // Terminate leaves the handle non-zero only after three failed attempts; that decides whether
    // the objects may be freed below.
    const bool ended = m_Wrapper->m_hEmulator.load() == 0;
    ParkObjects();
    if (!ended)
        KeepForProcessLifetime(m_ParkedTasks, std::move(m_Wrapper));
    // When the emulator ended, clearing here frees every parked task and state; otherwise the
    // tasks were already moved out.
    m_ParkedTasks.clear();
    m_ParkedStates.clear();
}

// ---------------------------------------------------------------- set-up

void CStateDiagram::SetFirstStart(uint32_t value)
{
    m_nFirstStart = value;
}

void CStateDiagram::SetABSMark(uint8_t value)
{
    m_nABSMark = value;
}

void CStateDiagram::SetAddinLoad(bool load)
{
    m_bAddinLoad = load;
}

void CStateDiagram::SetAddinNames(const QStringList& names)
{
    // The engine's area holds ten names and the closing zero entry; more would run over
    // the flags that follow it.
    if (names.size() > qsizetype(INFORAM_ADDIN_MAX_NAMES))
        AppLog(LOGFLAG_ENGINECALL, "CStateDiagram::SetAddinNames( %d ) -> %d\n", int(names.size()),
               int(INFORAM_ADDIN_MAX_NAMES));
    // mid keeps the first names up to the limit; a shorter list is taken whole.
    m_AddinNames = names.mid(0, qsizetype(INFORAM_ADDIN_MAX_NAMES));
}

void CStateDiagram::SetStartTiming(const StartTiming& timing, StartWaitFunction wait)
{
    m_Timing = timing;
    m_StartWait = std::move(wait);
    // Applies the timeout to an existing CHECK task; CreateObjects applies it to a new one.
    if (m_p00)
        m_p00->SetBusyTrackTimeout(m_Timing.busyTrackTimeoutMs);
}

// ---------------------------------------------------------------- emulator

std::array<uint32_t, CStateDiagram::kIdCount> CStateDiagram::TaskIds(uint32_t windowId)
{
    // The order defines the ID_ indices that Start and CreateObjects read, with the window id
    // first.
    return {windowId,
            WM_APP_TASK_BASE,
            WM_APP_TASK_KEYLOGSETUP,
            WM_APP_TASK_KEYLOGDATAOUT,
            WM_APP_TASK_KEYLOGDATAIN,
            WM_APP_TASK_GETCOPYDATA,
            WM_APP_TASK_SETCOPYDATA,
            WM_APP_TASK_DISPLAYCAPTURE,
            WM_APP_TASK_DIRECTKEY,
            WM_APP_TASK_GETSPREADSDATA,
            WM_APP_TASK_SETSPREADSDATA,
            WM_APP_TASK_CHECK,
            WM_APP_TASK_GETSDCARDPATH};
}

// Returns 0 on success or a STATE_E_ code.
uint32_t CStateDiagram::Start(std::span<const uint32_t, kIdCount> ids, const QString& projectFile)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALL);
    QString folder = ProgramFolder();
    // The engine gets the program folder with a trailing slash; one is added when missing.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // This failure, including an emulator that already exists, returns directly: no new emulator
    // was made, so nothing needs ending.
    if (!m_Wrapper->CreateEmulator(ids[ID_WINDOW], folder, projectFile))
        return STATE_E_START;
    std::copy(ids.begin(), ids.end(), m_IDs.begin());
    // A change requested in an earlier run must not be taken up by this one.
    m_nRequestedState = STATE_STOP;

    // Objects of an earlier run are parked, not deleted, before new ones are built.
    ParkObjects();
    if (!CreateObjects())
        return FailStart(STATE_E_CREATE);

    if (!m_Wrapper->StartRequest())
        return FailStart(STATE_E_START);

    // Example with checkAttempts 3: attempts 1 and 2 fail and are each followed by a wait, and a
    // failed third attempt fails the start, so three requests and two waits.
    for (int attempt = 1; !m_p00->RequestCheck(); ++attempt) {
        if (attempt >= m_Timing.checkAttempts) {
            AppDebugLog().Log("リトライ m_p00->Request(%d)\n", 0);
            return FailStart(STATE_E_START);
        }
        StartWaitOnce(StartWait::CheckRetry, m_Timing.retryDelayMs);
    }

    // The task messages the CHECK callback posts meanwhile wait in the queue.
    for (int looks = 0; m_p00->IsActive(); ++looks) {
        // Example with busyLooks 4: checks at looks 0 to 3 are each followed by a wait, and a
        // fifth check still active fails the start.
        if (looks >= m_Timing.busyLooks)
            return FailStart(STATE_E_START);
        StartWaitOnce(StartWait::BusyLook, m_Timing.lookDelayMs);
    }

    AppDebugLog().Log("エミュレータセットアップOK\n");

    // Only these six tasks are requested at start; the other tasks are not requested here.
    CJRAI_Task* const dataTasks[] = {m_p02, m_p04, m_p05, m_p08, m_p09, m_p10};
    for (CJRAI_Task* task : dataTasks) {
        if (!task->Request(false))
            return FailStart(STATE_E_START);
    }

    // m_nRequestedState was reset to STATE_STOP above, so a fresh start lands in the stop state.
    DecisionState();
    return 0;
}

bool CStateDiagram::CreateObjects()
{
    const uint32_t window = m_IDs[ID_WINDOW];
    // With nothrow, a failed allocation leaves a null member. IsReady then reports false, and
    // Start turns that into STATE_E_CREATE and parks whatever was created.
    m_p00 = new (std::nothrow) CJRAI_Task_CHECK(m_Wrapper.get(), window, m_IDs[ID_CHECK], m_nFirstStart,
                                                m_nABSMark, m_bAddinLoad, m_AddinNames);
    m_p01 = new (std::nothrow) CJRAI_Task_KEYLOGSETUP(m_Wrapper.get(), window, m_IDs[ID_KEYLOGSETUP]);
    m_p02 = new (std::nothrow) CJRAI_Task_KEYLOGDATAOUT(m_Wrapper.get(), window, m_IDs[ID_KEYLOGDATAOUT]);
    m_p03 = new (std::nothrow) CJRAI_Task_KEYLOGDATAIN(m_Wrapper.get(), window, m_IDs[ID_KEYLOGDATAIN]);
    m_p04 = new (std::nothrow) CJRAI_Task_GETCOPYDATA(m_Wrapper.get(), window, m_IDs[ID_GETCOPYDATA]);
    m_p05 = new (std::nothrow) CJRAI_Task_SETCOPYDATA(m_Wrapper.get(), window, m_IDs[ID_SETCOPYDATA]);
    m_p06 = new (std::nothrow) CJRAI_Task_DISPLAYCAPTURE(m_Wrapper.get(), window, m_IDs[ID_DISPLAYCAPTURE]);
    m_p07 = new (std::nothrow) CJRAI_Task_DIRECTKEY(m_Wrapper.get(), window, m_IDs[ID_DIRECTKEY]);
    m_p08 = new (std::nothrow) CJRAI_Task_GETSPREADSDATA(m_Wrapper.get(), window, m_IDs[ID_GETSPREADSDATA]);
    m_p09 = new (std::nothrow) CJRAI_Task_SETSPREADSDATA(m_Wrapper.get(), window, m_IDs[ID_SETSPREADSDATA]);
    m_p10 = new (std::nothrow) CJRAI_Task_GETSDCARDPATH(m_Wrapper.get(), window, m_IDs[ID_GETSDCARDPATH]);
    if (m_p00)
        m_p00->SetBusyTrackTimeout(m_Timing.busyTrackTimeoutMs);

    m_pPause = new (std::nothrow) CStatePause(this);
    m_pPlay = new (std::nothrow) CStatePlay(this);
    m_pStep = new (std::nothrow) CStateStep(this);
    m_pRecord = new (std::nothrow) CStateRecord(this);
    m_pStop = new (std::nothrow) CStateStop(this);
    m_pPauseStep = new (std::nothrow) CStatePauseStep(this);
    return IsReady();
}

void CStateDiagram::AbortTasks()
{
    // Aborting releases any engine thread waiting in a task callback.
    for (CJRAI_Task* task : Tasks()) {
        if (task)
            task->Abort();
    }
}

void CStateDiagram::ParkObjects()
{
    // Every task is aborted and retired before being moved to the parked list. The current state
    // is cleared, so dispatch refuses until DecisionState picks a state again.
    AbortTasks();
    for (CJRAI_Task* task : Tasks()) {
        if (task)
            task->Retire();
    }
    std::unique_ptr<CJRAI_Task> tasks[] = {Take(m_p00), Take(m_p01), Take(m_p02), Take(m_p03),
                                           Take(m_p04), Take(m_p05), Take(m_p06), Take(m_p07),
                                           Take(m_p08), Take(m_p09), Take(m_p10)};
    for (auto& task : tasks) {
        if (task)
            m_ParkedTasks.push_back(std::move(task));
    }
    std::unique_ptr<CState> states[] = {TakeState(m_pPause),  TakeState(m_pPlay), TakeState(m_pStep),
                                        TakeState(m_pRecord), TakeState(m_pStop), TakeState(m_pPauseStep)};
    for (auto& state : states) {
        if (state)
            m_ParkedStates.push_back(std::move(state));
    }
    m_pCurrentState = nullptr;
}

uint32_t CStateDiagram::FailStart(uint32_t result)
{
    // The emulator was created: end it, so that the caller's Retry can start afresh.
    AbortTasks();
    m_Wrapper->Terminate(1);
    ParkObjects();
    // A non-zero handle means all three termination attempts failed; the parked tasks are then
    // kept for the process's life, while the wrapper stays in use.
    if (m_Wrapper->m_hEmulator.load() != 0)
        KeepForProcessLifetime(m_ParkedTasks);
    return result;
}

void CStateDiagram::StartWaitOnce(StartWait what, int delayMs)
{
    // A set wait function replaces both kinds of wait and is given the CHECK task.
    if (m_StartWait) {
        m_StartWait(what, delayMs, m_p00);
        return;
    }
    if (what == StartWait::BusyLook && m_p00)
        m_p00->WaitIdle(delayMs); // ends early when the calculator reports idle
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

uint32_t CStateDiagram::Stop()
{
    // A forced stop ends without saving (type 1); otherwise type 2 saves the calculator state
    // first. A failed Terminate maps to STATE_E_STOP.
    const bool forced = m_p00 && m_p00->IsForcedStop();
    // No engine thread may be left waiting for a message while the emulator ends.
    AbortTasks();
    return m_Wrapper->Terminate(forced ? 1 : 2) ? 0 : STATE_E_STOP;
}

bool CStateDiagram::IsValid()
{
    return m_Wrapper->IsValid();
}

bool CStateDiagram::ConfirmStop()
{
    // With no CHECK task, stopping counts as confirmed.
    return m_p00 ? m_p00->ConfirmStop() : true;
}

bool CStateDiagram::IsEmulatorBusy()
{
    return m_p00 ? m_p00->IsActive() : false;
}

bool CStateDiagram::IsReady() const
{
    // False when any of the eleven tasks or six states is missing.
    for (CJRAI_Task* task : Tasks()) {
        if (!task)
            return false;
    }
    return m_pPause && m_pPlay && m_pStep && m_pRecord && m_pStop && m_pPauseStep;
}

void CStateDiagram::SetSDCardPath(const QString& folder)
{
    // The result of IsSDCardPathSettingDone is not used.
    if (m_Wrapper->SetSDCardPath(folder))
        (void)m_Wrapper->IsSDCardPathSettingDone();
}

void CStateDiagram::GetOSVersion(char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    // The whole buffer is zeroed first, so it holds an empty text when no emulator exists.
    std::memset(buffer, 0, size_t(length));
    const uint8_t* infoRam = m_Wrapper->GetInfoRam();
    if (!infoRam)
        return;
    // One byte of the buffer stays zero, so the text ends within it at any length.
    const size_t room = std::min(size_t(length) - 1, kOSVersionChars);
    const auto* text = reinterpret_cast<const char*>(infoRam + INFORAM_QxOsVersion_raw);
    std::memcpy(buffer, text, strnlen(text, room));
}

uint8_t CStateDiagram::GetAddinResult()
{
    uint8_t* infoRam = m_Wrapper->GetInfoRam();
    // The engine writes the flag while the user-interface thread polls it.
    return infoRam ? InfoRamLoadByteAtomic(infoRam, INFORAM_AddinLoad_ResultFlag) : 1;
}

std::array<CJRAI_Task*, 11> CStateDiagram::Tasks() const
{
    return {m_p00, m_p01, m_p02, m_p03, m_p04, m_p05, m_p06, m_p07, m_p08, m_p09, m_p10};
}

// ---------------------------------------------------------------- dispatch

int CStateDiagram::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    // The request is reset first, so with no current state the caller receives an empty request
    // and 0.
    req = StateReq{};
    if (!m_pCurrentState)
        return 0;
    return m_pCurrentState->Callback(req, messageId, notice, task);
}

uint32_t CStateDiagram::CanDoAction(int target)
{
    return m_pCurrentState ? m_pCurrentState->CanDoAction(target) : STATE_E_NOT_ALLOWED;
}

uint32_t CStateDiagram::DoAction(int target)
{
    if (!m_pCurrentState)
        return STATE_E_NOT_ALLOWED;
    // The busy check guards DoAction only; CanDoAction answers without it.
    if (IsEmulatorBusy())
        return STATE_E_BUSY;
    return m_pCurrentState->DoAction(target);
}

uint32_t CStateDiagram::MouseOperation(bool press, uint8_t keyCode)
{
    return m_pCurrentState ? m_pCurrentState->MouseOperation(press, keyCode) : STATE_E_NOT_ALLOWED;
}

uint32_t CStateDiagram::DirectKey(uint16_t innerCode)
{
    return m_pCurrentState ? m_pCurrentState->DirectKey(innerCode) : STATE_E_NOT_ALLOWED;
}

int CStateDiagram::KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode)
{
    return m_pCurrentState ? m_pCurrentState->KeyInput(virtualKey, keyData, keyCode) : 0;
}

int CStateDiagram::TranslateChar(uint32_t character)
{
    return m_pCurrentState ? m_pCurrentState->TranslateChar(character) : STATE_NONE;
}

uint32_t CStateDiagram::PlayData(uint8_t keyCode)
{
    return m_pCurrentState ? m_pCurrentState->PlayData(keyCode) : STATE_E_NOT_ALLOWED;
}

int CStateDiagram::GetStateID()
{
    return m_pCurrentState ? m_pCurrentState->GetID() : 0;
}

void CStateDiagram::DecisionState()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log("DecisionState OldState(%d) -> ", GetStateID());
    // Indexed by the requested state id, with slot 0 empty. A value outside STATE_STOP to
    // STATE_PAUSESTEP, or a missing object, leaves the current state unchanged.
    CState* states[] = {nullptr, m_pStop, m_pPlay, m_pStep, m_pPause, m_pRecord, m_pPauseStep};
    if (m_nRequestedState >= STATE_STOP && m_nRequestedState <= STATE_PAUSESTEP && states[m_nRequestedState])
        m_pCurrentState = states[m_nRequestedState];
    AppDebugLog().Log("DecisionState NewState(%d)\n", GetStateID());
}
