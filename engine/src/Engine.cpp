/*
 * Runs one emulator instance. A worker thread loads the project and builds the Calculator, then
 * serves timers, the boot step and a queue of work items, while host threads call the task,
 * display and control entry points. Host requests are checked and queued under m_lock, and the
 * worker wakes on m_wake. The worker delivers callbacks with the lock released, and m_inFlight
 * lets Terminate and TerminateTask wait a grace time for a running callback. After each step the
 * screen is rendered into a frame guarded by m_displayLock; Paint scales that frame, and window
 * invalidations follow at a limited rate. Create makes at most one engine at a time, held in
 * g_current until Terminate.
 */
#include "Engine.h"

#include "CallLog.h"
#include "FaultPlan.h"
#include "HandleTable.h"
#include "InfoRam.h"
#include "KeyCodes.h"
#include "LocalPath.h"
#include "MemoryImage.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

namespace jorn {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

std::mutex g_currentLock;
// The engine that Create made and Terminate has not yet ended. Current() hands out shared
// ownership, so a caller keeps the object alive across a concurrent Terminate.
std::shared_ptr<Engine> g_current;
// Set from a Create's check until its outcome, so a second Create in that window is refused with
// TASK_RUNNING.
bool g_creating = false;
// Test switch: while it is set, WaitComputation ignores its deadline and polls every 50 ms.
std::atomic<bool> g_holdComputation{false};
// Test switch: while it is set, key-log mode confirmations are counted in m_heldConfirmations
// instead of being delivered.
std::atomic<bool> g_holdModeConfirmation{false};
// How long the worker stalls before its idle wait; it is used once for each
// SetStallBeforeIdleWait.
std::atomic<int> g_stallBeforeIdleWaitMs{0};
// 0 no stall asked, 1 asked, 4 a refused create is about to ask the stop, 2 the worker
// stalls now, 3 the stop was asked meanwhile.
std::atomic<int> g_stallState{0};

// Bounds both Create's wait for the load and its wait for the worker to finish after a refused
// create.
constexpr int kDefaultGraceMs = 2000;
// Minimum gap between two window invalidations; changes inside the gap are merged into one timer.
constexpr auto kInvalidationSpacing = milliseconds(16);
// Caps the invalidation record that is kept while the call log records.
constexpr size_t kMaxInvalidationLog = 100000;

// Ends an emulator the host forgot, before the process's statics go away. The logs and
// the fault plan are made first so they outlive it.
struct ExitGuard {
    ExitGuard()
    {
        CallLog::Instance();
        FaultPlan::Instance();
    }
    ~ExitGuard()
    {
        // Ends without saving, so no image writes and no save-error callbacks run while the
        // statics are being destroyed.
        if (auto engine = Engine::Current())
            engine->Terminate(JRAI_TERMINATE_DIRECT_NO_SAVE);
    }
} g_exitGuard;

// Formats a thread id for the watchdog message; std::thread::id offers only stream output.
std::string ThreadName(std::thread::id id)
{
    std::ostringstream out;
    out << id;
    return out.str();
}

// A notice block with only the common part set: the task id and an optional second value.
// Everything else is zero.
JRAI_NOTICE_BLOCK TaskBlock(int32_t taskId, int32_t value2 = 0)
{
    JRAI_NOTICE_BLOCK block{};
    block.jnbCommon.jncVal1 = taskId;
    block.jnbCommon.jncVal2 = value2;
    return block;
}

// Host request blocks are read field by field at their struct offsets.
int32_t ReadInt32(const uint8_t* block, size_t offset)
{
    return InfoRamReadInt32(block, uint32_t(offset));
}

} // namespace

// ---------------------------------------------------------------- InfoRamLock

bool InfoRamLock::Lock(const std::atomic<bool>* abandon)
{
    // Reentrant for the owning thread: a second Lock from the owner only raises the depth, and
    // each Lock needs its own Unlock.
    std::unique_lock lock(m_mutex);
    const auto me = std::this_thread::get_id();
    if (m_depth > 0 && m_owner == me) {
        ++m_depth;
        return true;
    }
    // The watchdog counts from the first wait, not from each wake.
    const auto start = Clock::now();
    while (m_depth > 0) {
        // Lets the worker give up when the engine stops, instead of waiting on a host that holds
        // the lock. LockInfoRam passes no flag, so host callers keep waiting.
        if (abandon && abandon->load())
            return false;
        // Waits in 20 ms slices, so the abandon flag and the watchdog are checked even when no
        // release comes.
        m_released.wait_for(lock, milliseconds(20));
        // With m_watchdogMs at 0 or below there is no watchdog and the wait has no bound.
        if (m_depth > 0 && m_watchdogMs > 0 && Clock::now() - start > milliseconds(m_watchdogMs)) {
            std::fprintf(stderr,
                         "JornAppIF: waited more than %d ms for the INFORAM lock; it is held by thread %s "
                         "(depth %d). Aborting.\n",
                         m_watchdogMs, ThreadName(m_owner).c_str(), m_depth);
            std::fflush(stderr);
            std::abort();
        }
    }
    m_owner = me;
    m_depth = 1;
    return true;
}

bool InfoRamLock::Unlock()
{
    std::lock_guard lock(m_mutex);
    // Only the owner may unlock. An unlock from another thread, or with nothing held, changes
    // nothing and returns false, which LockInfoRam turns into BAD_PARAMETER.
    if (m_depth == 0 || m_owner != std::this_thread::get_id())
        return false;
    if (--m_depth == 0) {
        m_owner = {};
        // Only the outermost Unlock releases the lock; it wakes every waiter, and they compete for
        // it.
        m_released.notify_all();
    }
    return true;
}

control::LockProbe InfoRamLock::Probe() const
{
    std::lock_guard lock(m_mutex);
    return {m_depth > 0, m_owner, m_depth};
}

// ---------------------------------------------------------------- lifetime

std::shared_ptr<Engine> Engine::Current()
{
    std::lock_guard lock(g_currentLock);
    return g_current;
}

void SetStallBeforeIdleWait(int ms)
{
    // Arms the stall fault (state 1) for a refused Create to use; 0 ms disarms it.
    g_stallBeforeIdleWaitMs = ms;
    g_stallState = ms > 0 ? 1 : 0;
}

void SetHoldComputation(bool hold)
{
    g_holdComputation = hold;
    // Woken so that a WaitComputation already polling sees a released hold at once, not after its
    // 50 ms slice.
    if (auto engine = Engine::Current())
        engine->WakeWorker();
}

// INFORAM is allocated zero-filled (the trailing parentheses value-initialise it) before LoadStep
// writes the OS version into it.
Engine::Engine(JRAI_CALLBACK callback, void* context)
    : m_emulatorCallback(callback), m_emulatorContext(context), m_infoRam(new uint8_t[INFORAM_SIZE]())
{
}

Engine::~Engine()
{
    if (m_thread.joinable()) {
        // The worker's lambda holds a reference, so the last release can happen on the worker
        // itself. Joining there would wait on its own thread, so the thread is detached instead.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

// Reserves the single engine slot, starts the worker, and waits up to kDefaultGraceMs for the
// load. It then either publishes the engine or stops and discards it.
uint32_t Engine::Create(const char* projectFile, JRAI_CALLBACK callback, void* context, JRAI_HANDLE* handle)
{
    {
        std::lock_guard lock(g_currentLock);
        // An existing engine and a Create in progress both count as a running task.
        if (g_current || g_creating)
            return JRAI_RESULT_TASK_RUNNING;
        g_creating = true;
    }
    std::shared_ptr<Engine> engine(new Engine(callback, context));
    engine->m_config.projectPath = QString::fromUtf8(projectFile ? projectFile : "");
    {
        // The worker takes m_lock first, so it cannot get past its start before m_workerId is
        // recorded.
        std::lock_guard lock(engine->m_lock);
        engine->m_thread = std::thread([engine] { engine->WorkerMain(); });
        engine->m_workerId = engine->m_thread.get_id();
    }

    std::unique_lock lock(engine->m_lock);
    // A load still pending after the grace time is treated below as failed, like a load error.
    engine->m_changed.wait_for(lock, milliseconds(kDefaultGraceMs),
                               [&] { return engine->m_loadState != LoadState::Pending; });
    const bool loaded = engine->m_loadState == LoadState::Loaded;
    lock.unlock();
    std::optional<uint32_t> injected;
    if (loaded)
        injected = FaultPlan::Instance().TakeFailure(control::Operation::CreateEmulator, -1);
    if (!loaded || injected) {
        // The stall fault: the stop is asked while the worker stands just before its wait
        // (woken once to get there).
        const bool stalled = g_stallState.load() == 1;
        // State 1 means a test asked for the stall. State 4 lets the worker stall just before its
        // idle wait, and the loop below waits for it to report state 2.
        if (stalled) {
            g_stallState = 4;
            engine->m_wake.notify_all();
        }
        const auto until = Clock::now() + milliseconds(kDefaultGraceMs);
        while (stalled && g_stallState.load() != 2 && Clock::now() < until)
            std::this_thread::yield();
        {
            // Under the lock: the worker tests the flag under it before it waits.
            std::lock_guard guard(engine->m_lock);
            engine->m_stop = true;
        }
        engine->m_wake.notify_all();
        // State 3 tells the stalling worker that the stop was asked, which ends its stall early.
        if (stalled)
            g_stallState = 3;
        lock.lock();
        const bool finished = engine->m_changed.wait_for(lock, milliseconds(kDefaultGraceMs),
                                                         [&] { return engine->m_finished; });
        lock.unlock();
        // The worker is joined if it reported finished in time. Otherwise it is detached; it holds
        // its own reference to the engine.
        if (finished)
            engine->m_thread.join();
        else
            engine->m_thread.detach(); // still inside the error callback; it ends on its own
        std::lock_guard guard(g_currentLock);
        g_creating = false;
        // An injected failure code takes precedence over PROJECT_NOT_OPENED.
        return injected.value_or(JRAI_RESULT_PROJECT_NOT_OPENED);
    }
    std::lock_guard guard(g_currentLock);
    g_current = engine;
    g_creating = false;
    // handle is optional; the engine becomes current with or without it.
    if (handle)
        *handle = engine->Handle();
    return JRAI_RESULT_SUCCESS;
}

namespace {
std::mutex g_terminateModeLock;
// The last mode passed to Terminate, kept for the control interface after the engine is gone.
std::optional<uint32_t> g_lastTerminateMode;
} // namespace

void SetHoldModeConfirmation(bool hold)
{
    g_holdModeConfirmation = hold;
    // Only the release delivers what was held; turning the hold on affects only later mode
    // changes.
    if (!hold)
        if (auto engine = Engine::Current())
            engine->ReleaseHeldConfirmations();
}

std::optional<uint32_t> LastTerminateMode()
{
    std::lock_guard lock(g_terminateModeLock);
    return g_lastTerminateMode;
}

void ForgetTerminateMode()
{
    std::lock_guard lock(g_terminateModeLock);
    g_lastTerminateMode.reset();
}

uint32_t Engine::Terminate(uint32_t mode)
{
    auto forget = [this, mode] {
        {
            std::lock_guard lock(g_currentLock);
            // Clears g_current only while it still points here, so an engine created meanwhile is
            // left alone.
            if (g_current.get() == this)
                g_current.reset();
        }
        std::lock_guard lock(g_terminateModeLock);
        g_lastTerminateMode = mode;
    };
    // Called on the worker from a callback: the worker cannot join itself, so it only flags the
    // stop, detaches and returns. Loop ends once the callback returns, and WorkerMain saves
    // according to m_stopMode.
    if (std::this_thread::get_id() == m_workerId) {
        // From inside a callback: the worker ends (and saves) once that callback returns.
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
            m_stopMode = mode;
            if (m_thread.joinable())
                m_thread.detach();
        }
        m_wake.notify_all();
        forget();
        return JRAI_RESULT_SUCCESS;
    }
    // terminateGraceMs bounds each wait for a running callback.
    const auto grace = milliseconds(m_config.terminateGraceMs);
    std::unique_lock lock(m_lock);
    if (!m_stop) {
        // If a callback in flight does not return within the grace time, Terminate returns BUSY
        // and leaves the engine running, so it can be called again.
        if (!m_changed.wait_for(lock, grace, [&] { return !m_inFlight; }))
            return JRAI_RESULT_BUSY; // a callback waits for the host; everything stays
        m_stop = true;
        m_stopMode = mode;
        m_wake.notify_all();
        // Wakes a worker that waits in InfoRamLock::Lock, so it sees m_stop and gives up.
        m_infoLock.WakeWaiters();
    }
    for (;;) {
        if (m_finished)
            break;
        // A save-error callback gets the same grace time again.
        if (m_inFlight) {
            // A save error is being reported; its callback gets the same grace.
            if (!m_changed.wait_for(lock, grace, [&] { return m_finished || !m_inFlight; }))
                return JRAI_RESULT_BUSY;
            continue;
        }
        // No timeout here: it wakes on either a finish or a new callback, and the branch above
        // then times that callback.
        m_changed.wait(lock, [&] { return m_finished || m_inFlight; });
    }
    lock.unlock();
    // The join happens only after m_finished, so any save has completed.
    if (m_thread.joinable())
        m_thread.join();
    forget();
    {
        std::lock_guard display(m_displayLock);
        m_live = false;
        m_window = 0;
    }
    // The calculator and INFORAM are freed only after the worker has ended, because it uses both
    // until then.
    m_calculator.reset();
    m_infoRam.reset();
    return JRAI_RESULT_SUCCESS;
}

// ---------------------------------------------------------------- worker

void Engine::WorkerMain()
{
    {
        // Taking and releasing m_lock once waits until Create has recorded m_workerId, which
        // Terminate compares against.
        std::lock_guard lock(m_lock); // Create has recorded this thread's id
    }
    if (!LoadStep()) {
        // Sent with evenWhenStopping, so a stop from a Create that timed out does not drop the
        // load error.
        if (m_loadError)
            DeliverEmulatorError(m_loadError->cause, m_loadError->error, m_loadError->info, true);
        std::lock_guard lock(m_lock);
        m_loadState = LoadState::Failed;
        m_finished = true;
        m_changed.notify_all();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_loadState = LoadState::Loaded;
        m_changed.notify_all();
    }
    Loop();
    // Images are saved only for a SAVE-mode stop and only when a calculator was built.
    if (m_stopMode == JRAI_TERMINATE_SAVE && m_calculator)
        SaveImages();
    std::lock_guard lock(m_lock);
    // Set last and announced, so Terminate and Create join only after the save.
    m_finished = true;
    m_changed.notify_all();
}

bool Engine::LoadStep()
{
    // A LoadError is kept for WorkerMain to report through the emulator callback.
    auto loaded = ProjectConfig::Load(m_config.projectPath);
    if (auto* error = std::get_if<LoadError>(&loaded)) {
        m_loadError = *error;
        return false;
    }
    m_config = std::get<ProjectConfig>(std::move(loaded));
    FaultPlan::Instance().LoadFromConfig(m_config.projectPath, m_config.faults);
    m_infoLock.SetWatchdog(m_config.lockWatchdogMs);

    // At most 255 bytes of the OS version are copied, and a zero follows them.
    const QByteArray os = m_config.osVersion.toLatin1().left(255);
    std::memcpy(m_infoRam.get() + INFORAM_QxOsVersion_raw, os.constData(), size_t(os.size()));
    m_infoRam[INFORAM_QxOsVersion_raw + uint32_t(os.size())] = 0;

    // The memory images' saves of runs killed while saving left their temporary files.
    MemoryImage::RemoveLeftTemporaries(m_config.ramImagePath);
    MemoryImage::RemoveLeftTemporaries(m_config.cpuImagePath);
    std::optional<MemoryRecord> memory;
    std::optional<CpuRecord> cpu;
    // An image that cannot be read or decoded stays empty and is passed on as such to LoadImages.
    if (const auto bytes = MemoryImage::ReadWhole(m_config.ramImagePath))
        memory = MemoryImage::DecodeRam(*bytes, m_config.romId);
    if (const auto bytes = MemoryImage::ReadWhole(m_config.cpuImagePath))
        cpu = MemoryImage::DecodeCpu(*bytes, m_config.romId);
    m_calculator = std::make_unique<Calculator>(static_cast<CalculatorPort&>(*this), m_config);
    m_calculator->LoadImages(memory, cpu);
    // Serial 0 forces this first publish, so Frame() and Paint have a picture before Boot.
    PublishFrame();
    return true;
}

// Each pass runs due timers, then the boot step, then one queued item, and sleeps only when none
// of these is due. m_lock is released around every piece of work, so host calls can queue
// meanwhile.
void Engine::Loop()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        RunDueTimers(lock);
        // Tested after the timers and before any work, so a stop is seen between any two items.
        if (m_stop)
            return;
        // Boot runs only after START was seen and while the CHECK task is armed; queued items wait
        // until then.
        if (m_bootPending && m_tasks[JRAI_TASK_CHECK].armed) {
            m_bootPending = false;
            m_executing = true;
            lock.unlock();
            m_calculator->Boot();
            const host::BootFields& f = m_calculator->BootFieldsRead();
            {
                std::lock_guard display(m_displayLock);
                m_bootValues.read = true;
                m_bootValues.bootFlag = f.bootFlag;
                m_bootValues.firstStart = f.firstStart;
                m_bootValues.absMark = f.absMark;
                m_bootValues.executeFlag = f.executeFlag;
                m_bootValues.addinNames = f.addinNames;
                m_bootValues.coldStart = m_calculator->ColdStart();
            }
            PublishFrame();
            lock.lock();
            // An execute flag of 1 makes the next applied SD path start the add-in check.
            m_addinPending = f.executeFlag == 1;
            m_executing = false;
            m_changed.notify_all();
            continue;
        }
        // While a boot is pending, queued items stay in the queue.
        if (!m_bootPending && !m_queue.empty()) {
            WorkItem item = std::move(m_queue.front());
            m_queue.pop_front();
            m_executing = true;
            lock.unlock();
            Execute(item);
            PublishFrame();
            lock.lock();
            m_executing = false;
            m_changed.notify_all();
            continue;
        }
        if (m_timers.empty()) {
            StallBeforeIdleWait();
            // Woken by Enqueue, AddTimer, Terminate and the other notifiers. When timers exist,
            // the nearest due time bounds the sleep.
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, m_timers.front().due);
        }
    }
}

void Engine::StallBeforeIdleWait()
{
    // A fault for tests: the worker, holding the lock, waits a while (or until a stop was
    // asked and announced) between its last look at the stop flag and its wait, where a
    // stop asked without the lock would be missed.
    if (g_stallState.load() != 4)
        return;
    // exchange(0) makes the stall happen only once.
    const int ms = g_stallBeforeIdleWaitMs.exchange(0);
    g_stallState = 2;
    const auto until = Clock::now() + milliseconds(ms);
    while (g_stallState.load() != 3 && Clock::now() < until)
        std::this_thread::yield();
    g_stallState = 0;
}

void Engine::RunDueTimers(std::unique_lock<std::mutex>& lock)
{
    // Timers are kept sorted by due time, so only the front needs checking. A stop ends the run
    // even when more timers are due.
    while (!m_timers.empty() && m_timers.front().due <= Clock::now() && !m_stop) {
        Timer timer = std::move(m_timers.front());
        m_timers.erase(m_timers.begin());
        // The previous value is restored because timers also run inside WaitComputation and WaitMs
        // while an item is already executing.
        const bool wasExecuting = m_executing;
        m_executing = true;
        lock.unlock();
        // The action runs unlocked because it may call AddTimer, which takes m_lock.
        timer.action();
        lock.lock();
        m_executing = wasExecuting;
        m_changed.notify_all();
    }
}

void Engine::AddTimer(int ms, std::function<void()> action)
{
    std::lock_guard lock(m_lock);
    Timer timer{Clock::now() + milliseconds(ms), std::move(action)};
    // upper_bound keeps timers with equal due times in the order they were added.
    auto at = std::upper_bound(m_timers.begin(), m_timers.end(), timer.due,
                               [](const auto& due, const Timer& t) { return due < t.due; });
    m_timers.insert(at, std::move(timer));
    // Wakes the worker so a sleep aimed at a later time is cut short.
    m_wake.notify_all();
}

void Engine::Enqueue(WorkItem item)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(item));
    }
    m_wake.notify_all();
}

void Engine::WakeWorker()
{
    m_wake.notify_all();
}

void Engine::Execute(WorkItem& item)
{
    switch (item.kind) {
    case WorkItem::Kind::Key:
        HandleKey(item);
        break;
    case WorkItem::Kind::Start: {
        std::lock_guard lock(m_lock);
        // A second START is ignored, so the boot runs once per engine.
        if (!m_started) {
            m_started = true;
            m_bootPending = true;
        }
        break;
    }
    case WorkItem::Kind::KeyLogMode: {
        {
            std::lock_guard lock(m_lock);
            // m_appliedMode is the mode EchoKey tests; m_logicalMode was already set when the
            // request arrived.
            m_appliedMode = item.value;
        }
        WithInfoRam([&](uint8_t* ram) { ram[INFORAM_bootinfo_KEYLOGMODE] = item.value; });
        {
            // Checked under the lock that ReleaseHeldConfirmations takes, so that none is
            // kept back after the release.
            std::lock_guard lock(m_lock);
            if (g_holdModeConfirmation.load()) {
                ++m_heldConfirmations;
                break;
            }
        }
        // The setup task hears DONE only after INFORAM holds the new mode.
        Deliver(JRAI_TASK_KEYLOGSETUP, JRAI_NOTICE_DONE, TaskBlock(JRAI_TASK_KEYLOGSETUP));
        break;
    }
    case WorkItem::Kind::PlayedKey:
        HandlePlayedKey(item.value);
        break;
    case WorkItem::Kind::DirectKey:
        // The character is typed first, then DIRECTKEY is confirmed.
        m_calculator->DirectCharacter(item.character);
        Deliver(JRAI_TASK_DIRECTKEY, JRAI_NOTICE_DONE, TaskBlock(JRAI_TASK_DIRECTKEY));
        break;
    case WorkItem::Kind::ApplySDPath:
        ApplySDPath(item.path, item.sdSerial);
        break;
    case WorkItem::Kind::Action:
        // An Action item with an empty function is dropped.
        if (item.action)
            item.action(*m_calculator);
        break;
    }
}

void Engine::EchoKey(WorkItem& item)
{
    // Each press is echoed at most once: WaitComputation may echo a queued key early, and this
    // flag stops HandleKey from echoing it again.
    if (item.echoed || item.press != 1)
        return;
    item.echoed = true;
    // Key codes pack the row into the high nibble and the column into the low one; for example,
    // row 3 and column 5 give 0x35.
    const uint8_t code = uint8_t((item.row << 4) | item.column);
    if (!IsKeyPadKey(code))
        return;
    {
        std::lock_guard lock(m_lock);
        // Echoed only while RECORD mode is applied and the key-log output task is armed. The
        // arming is not consumed here.
        if (m_appliedMode != JRAI_KEYLOG_RECORD || !m_tasks[JRAI_TASK_KEYLOGDATAOUT].armed)
            return;
    }
    // The code stays in Keylog.OUT.code while the callback runs.
    WithInfoRam([code](uint8_t* ram) { ram[INFORAM_Keylog_OUT_code] = code; });
    Deliver(JRAI_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE, TaskBlock(JRAI_TASK_KEYLOGDATAOUT));
}

void Engine::HandleKey(WorkItem& item)
{
    EchoKey(item);
    // Only presses reach the calculator.
    if (item.press == 1)
        m_calculator->PressKey(uint8_t((item.row << 4) | item.column));
    // Releases change nothing on this calculator: it acts on presses.
}

void Engine::HandlePlayedKey(uint8_t code)
{
    {
        std::lock_guard lock(m_lock);
        // m_playingKey lets NotifyBusy also send BUSY to the key-log input task while this key
        // computes.
        m_playingKey = code;
    }
    const bool error = m_calculator->PlayKey(code);
    std::optional<control::CheckData> injected;
    {
        std::lock_guard lock(m_lock);
        m_playingKey.reset();
        // An injected CheckData is used once, for this key only.
        injected.swap(m_nextCheckData);
    }
    // Published first, so a screen capture below holds the screen as it is after the key.
    PublishFrame();
    FrameBits frame;
    {
        std::lock_guard display(m_displayLock);
        frame = m_frame;
    }
    const std::string ans = m_calculator->AnsText();
    WithInfoRam([&](uint8_t* ram) {
        auto putText = [ram](uint32_t offset, uint32_t width, const std::string& text) {
            std::memset(ram + offset, 0, width);
            // Each text field is zeroed, then given at most width minus one bytes, so it stays
            // zero-ended.
            std::memcpy(ram + offset, text.data(), std::min<size_t>(text.size(), width - 1));
        };
        control::CheckData data;
        if (injected) {
            data = *injected;
        } else if (code == key::CapAns) {
            // CapAns answers with type 1, code 'R' and the Ans text, with an empty C text.
            data = {1, 'R', ans, ""};
        } else if (code == key::CapScreen) {
            data.type = 2;
        }
        ram[INFORAM_Keylog_TYPE_code] = data.type;
        // Any other type writes only the type byte; the other fields keep what they held.
        if (data.type == 1) {
            ram[INFORAM_KeylogAns_CODE_code] = uint8_t(data.code);
            putText(INFORAM_KeylogAns_R_code, INFORAM_KeylogAns_R_code_WIDTH, data.r);
            putText(INFORAM_KeylogAns_C_code, INFORAM_KeylogAns_C_code_WIDTH, data.c);
        } else if (data.type == 2) {
            // A type-2 capture copies the frame, in column-band layout, into the key-log display
            // area.
            const FrameBits bands = ToColumnBands(frame);
            std::memcpy(ram + INFORAM_Display_KEYLOG_raw, bands.data(), bands.size());
        }
    });
    Deliver(JRAI_TASK_KEYLOGDATAIN, JRAI_NOTICE_DONE, TaskBlock(JRAI_TASK_KEYLOGDATAIN));
    // An error ends the play only when the project asks for that; DONE for the key is sent either
    // way.
    if (error && m_config.stopPlayOnError)
        Deliver(JRAI_TASK_KEYLOGDATAIN, JRAI_NOTICE_PLAY_END, TaskBlock(JRAI_TASK_KEYLOGDATAIN));
}

void Engine::ApplySDPath(const QString& path, uint64_t serial)
{
    // With this fault the path is never applied, so IsSDCardPathDone stays false.
    if (FaultPlan::Instance().SDPathNeverDone())
        return;
    {
        std::lock_guard lock(m_sdLock);
        m_sdPathApplied = path;
        // The serial marks which SetSDCardPath this apply answers; IsSDCardPathDone compares it
        // with the latest one set.
        m_sdSerialApplied = serial;
    }
    bool addin = false;
    {
        std::lock_guard lock(m_lock);
        addin = m_addinPending;
        // The add-in check is consumed here, so later paths do not start it again.
        m_addinPending = false;
    }
    if (!addin)
        return;
    const auto outcome = FaultPlan::Instance().AddinOutcome();
    if (outcome == control::AddinOutcome::Never)
        return;
    std::vector<std::string> names;
    {
        std::lock_guard display(m_displayLock);
        names = m_bootValues.addinNames;
    }
    // After addinDelayMs the result flag becomes 1 when the outcome is Normal and every name is a
    // plain file name present in the folder; otherwise it becomes 2. With no names and a Normal
    // outcome it is 1.
    AddTimer(m_config.addinDelayMs, [this, path, names, outcome] {
        bool ok = outcome == control::AddinOutcome::Normal;
        for (const std::string& name : names) {
            const QString file = QString::fromStdString(name);
            if (!host::IsPlainFileName(file) || !QFileInfo(LocalPath::Join(path, file)).isFile())
                ok = false;
        }
        // Written with the atomic byte helper, not under the INFORAM lock.
        InfoRamStoreByteAtomic(m_infoRam.get(), INFORAM_AddinLoad_ResultFlag, ok ? 1 : 2);
    });
}

void Engine::SaveImages()
{
    if (FaultPlan::Instance().TakeSaveFailure()) {
        const auto answer =
            DeliverEmulatorError(cause::ModelSave, error::OtherFileError,
                                 QFileInfo(m_config.modelPath).fileName().toStdString(), true);
        (void)answer; // skip (8) or not, the RAM images are still written
    }
    // Both records are taken from the calculator before either file is written.
    const MemoryRecord memory = m_calculator->Memory();
    const CpuRecord cpu = m_calculator->Cpu();
    const int ramError =
        MemoryImage::WriteAtomically(m_config.ramImagePath, MemoryImage::EncodeRam(memory, m_config.romId));
    if (ramError != 0) {
        const auto answer = DeliverEmulatorError(
            cause::RamImage, ramError, QFileInfo(m_config.ramImagePath).fileName().toStdString(), true);
        // A SKIP answer to a RAM image error also leaves the CPU image unwritten.
        if (answer && *answer == JRAI_RESULT_SKIP)
            return;
    }
    const int cpuError =
        MemoryImage::WriteAtomically(m_config.cpuImagePath, MemoryImage::EncodeCpu(cpu, m_config.romId));
    // The CPU image error is reported, and its answer is not used.
    if (cpuError != 0)
        DeliverEmulatorError(cause::CpuImage, cpuError,
                             QFileInfo(m_config.cpuImagePath).fileName().toStdString(), true);
}

// ---------------------------------------------------------------- callbacks

std::optional<uint32_t> Engine::Deliver(int32_t taskId, uint32_t notice, const JRAI_NOTICE_BLOCK& block,
                                        bool evenWhenStopping)
{
    if (m_calculator)
        PublishFrame(); // the host sees the screen as it is when it hears from the engine
    JRAI_CALLBACK callback = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(m_lock);
        // Once a stop is asked, only notices sent with evenWhenStopping still reach the host.
        if (m_stop && !evenWhenStopping)
            return std::nullopt;
        // Task id 0 selects the emulator callback given at Create; any other id needs a created
        // task slot.
        if (taskId == 0) {
            callback = m_emulatorCallback;
            context = m_emulatorContext;
        } else {
            if (taskId < 0 || taskId >= kTaskCount || !m_tasks[size_t(taskId)].created)
                return std::nullopt;
            callback = m_tasks[size_t(taskId)].callback;
            context = m_tasks[size_t(taskId)].context;
        }
        // A withheld notice is logged as withheld and never reaches the host, so the caller gets
        // no answer.
        if (FaultPlan::Instance().TakeWithheld(taskId)) {
            control::CallbackRecord record;
            record.taskId = taskId;
            record.notice = notice;
            std::memcpy(record.block.data(), &block, sizeof block);
            record.withheld = true;
            record.thread = std::this_thread::get_id();
            CallLog::Instance().AddCallback(record);
            return std::nullopt;
        }
        // Marked in flight before the call, so Terminate, TerminateTask and WaitIdle wait for it
        // and do not tear down under it.
        m_inFlight = true;
        m_inFlightTask = taskId;
        m_inFlightNotice = notice;
        m_inFlightSince = Clock::now();
    }
    // The callback gets a copy, so the log records the block as it was sent even if the host
    // changes it.
    JRAI_NOTICE_BLOCK copy = block;
    // Without a callback the answer is 0.
    const uint32_t answer = callback ? callback(notice, &copy, context) : 0;
    {
        std::lock_guard lock(m_lock);
        m_inFlight = false;
        m_inFlightTask = -1;
    }
    // Wakes the waiters on m_inFlight: Terminate, TerminateTask and WaitIdle.
    m_changed.notify_all();
    if (!CallLog::Instance().Recording())
        return answer;
    control::CallbackRecord record;
    record.taskId = taskId;
    record.notice = notice;
    std::memcpy(record.block.data(), &block, sizeof block);
    record.answer = answer;
    record.thread = std::this_thread::get_id();
    CallLog::Instance().AddCallback(record);
    return answer;
}

std::optional<uint32_t> Engine::DeliverEmulatorError(int32_t cause, int32_t error, const std::string& info,
                                                     bool evenWhenStopping)
{
    JRAI_NOTICE_BLOCK block{};
    block.jnbEmulatorError.jneeCause = cause;
    block.jnbEmulatorError.jneeError = error;
    // Always zero-ended: at most 247 characters of the text.
    const size_t n = std::min(info.size(), sizeof block.jnbEmulatorError.jneeInfo - 1);
    // The block is zero-initialised, so the bytes after the copied text end it.
    std::memcpy(block.jnbEmulatorError.jneeInfo, info.data(), n);
    return Deliver(0, JRAI_NOTICE_EMULATOR_ERROR, block, evenWhenStopping);
}

// ---------------------------------------------------------------- CalculatorPort

void Engine::NotifyBusy(bool busy)
{
    {
        std::lock_guard display(m_displayLock);
        // Recorded for IsComputing before any callback, so a host asking from inside the callback
        // sees the new state.
        m_computing = busy;
    }
    bool checkArmed = false;
    std::optional<uint8_t> playing;
    {
        std::lock_guard lock(m_lock);
        checkArmed = m_tasks[JRAI_TASK_CHECK].armed;
        playing = m_playingKey;
    }
    // CHECK hears BUSY or IDLE only while it is armed; the arming is left in place.
    if (checkArmed)
        Deliver(JRAI_TASK_CHECK, busy ? JRAI_NOTICE_BUSY : JRAI_NOTICE_IDLE, TaskBlock(JRAI_TASK_CHECK));
    // Only the start of a computation is passed to the key-log input task, not its end.
    if (busy && playing)
        Deliver(JRAI_TASK_KEYLOGDATAIN, JRAI_NOTICE_BUSY, TaskBlock(JRAI_TASK_KEYLOGDATAIN));
}

std::optional<std::deque<Engine::WorkItem>::iterator> Engine::FindBreakKey()
{
    // AC/ON may pass keys queued before it, but not a mode change or another request whose
    // order matters.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        // Only an AC/ON press breaks; releases and other keys are passed over.
        if (it->kind == WorkItem::Kind::Key) {
            if (it->press == 1 && ((it->row << 4) | it->column) == key::AcOn)
                return it;
            continue;
        }
        if (it->kind == WorkItem::Kind::DirectKey || it->kind == WorkItem::Kind::PlayedKey)
            continue;
        // Any other kind ends the search, so an AC/ON queued behind it waits its turn.
        break;
    }
    return std::nullopt;
}

bool Engine::WaitComputation()
{
    PublishFrame();
    // The deadline is fixed on entry; each computation lasts computeMs unless it is held or
    // broken.
    const auto deadline = Clock::now() + milliseconds(m_config.computeMs);
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_stop)
            return false;
        if (auto found = FindBreakKey()) {
            // Keys queued before AC/ON are echoed first, so the record keeps the key order.
            const size_t index = size_t(*found - m_queue.begin());
            WorkItem acOn = std::move(m_queue[index]);
            m_queue.erase(m_queue.begin() + std::ptrdiff_t(index));
            // Each earlier key is marked echoed in the queue, then a copy is echoed unlocked, so
            // HandleKey does not echo it again when it runs. The size test guards against the
            // queue changing while unlocked.
            for (size_t i = 0; i < index && i < m_queue.size(); ++i) {
                if (m_queue[i].kind != WorkItem::Kind::Key || m_queue[i].echoed)
                    continue;
                WorkItem copy = m_queue[i];
                m_queue[i].echoed = true;
                lock.unlock();
                EchoKey(copy);
                lock.lock();
            }
            lock.unlock();
            // AC/ON is taken out of the queue and only echoed; returning false is what breaks the
            // computation.
            EchoKey(acOn);
            return false;
        }
        RunDueTimers(lock);
        // While held, the deadline is ignored and the loop wakes every 50 ms to check whether the
        // hold was released.
        const bool held = g_holdComputation.load();
        const auto now = Clock::now();
        if (!held && now >= deadline)
            return true;
        auto until = held ? now + milliseconds(50) : deadline;
        // Due timers, such as an invalidation, still run while the computation waits.
        if (!m_timers.empty())
            until = std::min(until, m_timers.front().due);
        m_wake.wait_until(lock, until);
    }
}

bool Engine::WaitMs(int ms)
{
    PublishFrame();
    // A negative ms waits until the engine stops, still running due timers.
    const bool endless = ms < 0;
    const auto deadline = Clock::now() + milliseconds(endless ? 0 : ms);
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_stop)
            return false;
        RunDueTimers(lock);
        if (!endless && Clock::now() >= deadline)
            return true;
        // Endless with no timers: sleeps until a notify.
        if (endless && m_timers.empty())
            m_wake.wait(lock);
        else
            m_wake.wait_until(
                lock, endless ? m_timers.front().due
                              : (m_timers.empty() ? deadline : std::min(deadline, m_timers.front().due)));
    }
}

bool Engine::WithInfoRam(const std::function<void(uint8_t*)>& access)
{
    // Passing m_stop lets a stop break a wait on a host that holds INFORAM.
    if (!m_infoLock.Lock(&m_stop))
        return false;
    access(m_infoRam.get());
    m_infoLock.Unlock();
    return true;
}

bool Engine::TakeArmed(int taskId)
{
    std::lock_guard lock(m_lock);
    if (taskId < 0 || taskId >= kTaskCount)
        return false;
    TaskSlot& slot = m_tasks[size_t(taskId)];
    // Consumes the arming: each request of a data task allows one TakeArmed.
    if (!slot.created || !slot.armed)
        return false;
    slot.armed = false;
    return true;
}

std::optional<uint32_t> Engine::NotifyTask(int taskId, uint32_t notice)
{
    return Deliver(taskId, notice, TaskBlock(taskId));
}

QString Engine::LastSDCardPathSet()
{
    std::lock_guard lock(m_sdLock);
    return m_sdPathSet;
}

bool Engine::IsSDCardPathDone()
{
    std::lock_guard lock(m_sdLock);
    // Done only when some path was set (serial above 0) and the worker applied the latest one. For
    // example, after two sets the serial is 2, and an apply of serial 1 is not enough.
    return m_sdSerialSet > 0 && m_sdSerialApplied == m_sdSerialSet;
}

bool Engine::NeverIdleAfterBoot()
{
    return FaultPlan::Instance().BootNeverIdle();
}

// ---------------------------------------------------------------- operations

bool Engine::IsRequestable(uint32_t taskId)
{
    // DISPLAYCAPTURE lies inside the range and can be created, but it cannot be requested.
    return taskId == JRAI_TASK_DISPLAY || taskId == JRAI_TASK_KEY ||
           (taskId >= JRAI_TASK_KEYLOGSETUP && taskId <= JRAI_TASK_GETSDCARDPATH &&
            taskId != JRAI_TASK_DISPLAYCAPTURE);
}

uint32_t Engine::CreateTask(uint32_t taskId, JRAI_CALLBACK callback, void* context)
{
    // KEY is never created; it is requested without a task.
    if (!callback || !(taskId == JRAI_TASK_DISPLAY ||
                       (taskId >= JRAI_TASK_KEYLOGSETUP && taskId <= JRAI_TASK_GETSDCARDPATH)))
        return JRAI_RESULT_BAD_PARAMETER;
    std::lock_guard lock(m_lock);
    TaskSlot& slot = m_tasks[taskId];
    if (slot.created)
        return JRAI_RESULT_TASK_RUNNING;
    // A new slot starts unarmed.
    slot = {true, callback, context, false};
    return JRAI_RESULT_SUCCESS;
}

uint32_t Engine::TerminateTask(uint32_t taskId)
{
    if (taskId >= uint32_t(kTaskCount))
        return JRAI_RESULT_TASK_NOT_ACTIVE;
    std::unique_lock lock(m_lock);
    if (!m_tasks[taskId].created)
        return JRAI_RESULT_TASK_NOT_ACTIVE;
    // On the worker, inside a callback, there is no wait, because the callback in flight may be
    // this task's own.
    if (std::this_thread::get_id() != m_workerId) {
        const bool settled = m_changed.wait_for(lock, milliseconds(m_config.terminateGraceMs), [&] {
            return !(m_inFlight && m_inFlightTask == int32_t(taskId));
        });
        if (!settled)
            return JRAI_RESULT_BUSY;
    }
    // Resetting the slot drops the arming, the callback and the context.
    m_tasks[taskId] = {};
    // Ending DISPLAY also stops live invalidation and cancels a pending timer.
    if (taskId == JRAI_TASK_DISPLAY) {
        std::lock_guard display(m_displayLock);
        m_live = false;
        m_window = 0;
        m_invalidationPending = false;
    }
    return JRAI_RESULT_SUCCESS;
}

uint32_t Engine::RequestTask(uint32_t taskId, const uint8_t* block, uint32_t flag)
{
    if (!block || flag > 1 || !IsRequestable(taskId))
        return JRAI_RESULT_BAD_PARAMETER;
    if (taskId == JRAI_TASK_KEY) {
        const int32_t command = ReadInt32(block, 0);
        WorkItem item;
        if (command == JRAI_KEY_START) {
            item.kind = WorkItem::Kind::Start;
        } else if (command == JRAI_KEY_PRESS) {
            item.kind = WorkItem::Kind::Key;
            item.row = block[offsetof(JRAI_KEY_REQUEST, row)];
            item.column = block[offsetof(JRAI_KEY_REQUEST, column)];
            item.press = block[offsetof(JRAI_KEY_REQUEST, press)];
            // Row and column must each fit in one nibble to pack into a key code.
            if (item.row > 15 || item.column > 15 || item.press > 1)
                return JRAI_RESULT_BAD_PARAMETER;
        } else {
            return JRAI_RESULT_BAD_PARAMETER;
        }
        // Logged and queued under one lock, so the log keeps the order of the queue.
        {
            std::lock_guard lock(m_lock);
            // Only presses are logged as received keys.
            if (item.kind == WorkItem::Kind::Key && item.press == 1)
                CallLog::Instance().AddReceivedKey(
                    {control::KeySource::KeyTask, uint8_t((item.row << 4) | item.column)});
            m_queue.push_back(std::move(item));
        }
        m_wake.notify_all();
        return JRAI_RESULT_SUCCESS;
    }
    std::unique_lock lock(m_lock);
    // Every other task must be created first; KEY needed none.
    if (!m_tasks[taskId].created)
        return JRAI_RESULT_TASK_NOT_ACTIVE;
    switch (taskId) {
    case JRAI_TASK_DISPLAY:
        // Display runs on the caller's thread, not through the queue.
        lock.unlock();
        return Display(block);
    case JRAI_TASK_KEYLOGSETUP: {
        if (block[0] > JRAI_KEYLOG_PLAY)
            return JRAI_RESULT_BAD_PARAMETER;
        // m_logicalMode changes at once, so a DATAIN request right after a PLAY setup is accepted
        // before the worker applies the mode.
        m_logicalMode = block[0];
        WorkItem item;
        item.kind = WorkItem::Kind::KeyLogMode;
        item.value = block[0];
        m_queue.push_back(std::move(item));
        break;
    }
    case JRAI_TASK_KEYLOGDATAIN: {
        if (m_logicalMode != JRAI_KEYLOG_PLAY)
            return JRAI_RESULT_TASK_NOT_ACTIVE;
        WorkItem item;
        item.kind = WorkItem::Kind::PlayedKey;
        item.value = block[0];
        // Logged under m_lock together with the queue push, like key presses.
        CallLog::Instance().AddReceivedKey({control::KeySource::KeyLogInput, item.value});
        m_queue.push_back(std::move(item));
        break;
    }
    case JRAI_TASK_DIRECTKEY: {
        WorkItem item;
        item.kind = WorkItem::Kind::DirectKey;
        // Two bytes, low byte first: 0x41 0x00 gives character 0x0041.
        item.character = uint16_t(block[0] | (block[1] << 8));
        m_queue.push_back(std::move(item));
        break;
    }
    default: // the armed tasks: data, key-log output, CHECK
        // Arming only records that the host wants the next notice; the worker consumes it with
        // TakeArmed.
        m_tasks[taskId].armed = true;
        break;
    }
    lock.unlock();
    m_wake.notify_all();
    return JRAI_RESULT_SUCCESS;
}

uint32_t Engine::LockInfoRam(uint32_t lock)
{
    // The host waits with no abandon flag.
    if (lock == 1)
        return m_infoLock.Lock() ? JRAI_RESULT_SUCCESS : JRAI_RESULT_BUSY;
    if (lock == 0)
        return m_infoLock.Unlock() ? JRAI_RESULT_SUCCESS : JRAI_RESULT_BAD_PARAMETER;
    return JRAI_RESULT_BAD_PARAMETER;
}

uint32_t Engine::SetSDCardPath(const QString& folder)
{
    const QString path = ProjectConfig::NormalisePath(folder);
    // Checked on the caller's thread, so only an existing folder is queued.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return JRAI_RESULT_NOT_FOUND;
    WorkItem item;
    item.kind = WorkItem::Kind::ApplySDPath;
    item.path = path;
    {
        std::lock_guard lock(m_sdLock);
        m_sdPathSet = path;
        // Each set gets a new serial, so a set made while an earlier one is still queued keeps
        // IsSDCardPathDone false until the latest is applied.
        item.sdSerial = ++m_sdSerialSet;
    }
    Enqueue(std::move(item));
    return JRAI_RESULT_SUCCESS;
}

uint32_t Engine::IsSDCardPathSettingDone()
{
    return IsSDCardPathDone() ? JRAI_RESULT_SUCCESS : JRAI_RESULT_BUSY;
}

// ---------------------------------------------------------------- display

void Engine::PublishFrame()
{
    // Returns early before LoadStep builds the calculator and after Terminate frees it.
    if (!m_calculator)
        return;
    const FrameBits frame = m_calculator->Render();
    bool changed = false;
    {
        std::lock_guard display(m_displayLock);
        m_ansText = QString::fromStdString(m_calculator->AnsText());
        // Copied under the display lock, so Cell reads a whole sheet from host threads.
        m_sheet = m_calculator->GetSheet();
        // Serial 0 forces the first publish even for a blank frame.
        if (frame != m_frame || m_frameSerial == 0) {
            m_frame = frame;
            ++m_frameSerial;
            m_framePublished = Clock::now();
            m_screenText = m_calculator->ScreenText();
            changed = true;
        }
    }
    if (changed) {
        m_frameChanged.notify_all();
        // Invalidation is asked for only when the dots changed.
        RequestInvalidation();
    }
}

void Engine::InvalidateNow()
{
    // Runs with m_displayLock held by its callers.
    const bool delivered = HandleTable::Instance().InvalidateWindow(m_window);
    m_lastInvalidation = Clock::now();
    if (CallLog::Instance().Recording() && m_invalidations.size() < kMaxInvalidationLog)
        m_invalidations.push_back({m_window, delivered, m_lastInvalidation});
}

void Engine::RequestInvalidation()
{
    int waitMs = 0;
    {
        std::lock_guard display(m_displayLock);
        // Nothing to do without a live window. A timer that is already pending will show this
        // change too.
        if (!m_live || m_window == 0 || m_invalidationPending)
            return;
        const auto now = Clock::now();
        if (now - m_lastInvalidation >= kInvalidationSpacing) {
            InvalidateNow(); // the first change after a quiet spell goes out at once
            return;
        }
        m_invalidationPending = true;
        // Waits the rest of the gap, rounded up: with the last invalidation at t and now at t plus
        // 5 ms, it waits 11 ms.
        waitMs =
            int(std::chrono::ceil<milliseconds>(m_lastInvalidation + kInvalidationSpacing - now).count());
    }
    // Runs on the worker. DISPLAY_STOP or ending the DISPLAY task clears the pending flag, which
    // cancels the invalidation.
    AddTimer(waitMs, [this] {
        std::lock_guard display(m_displayLock);
        if (!m_invalidationPending)
            return;
        m_invalidationPending = false;
        if (m_live && m_window != 0)
            InvalidateNow();
    });
}

uint32_t Engine::Display(const uint8_t* block)
{
    // All fields are read up front, though each command uses only some of them.
    const int32_t command = ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, command));
    const int32_t x = ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, x));
    const int32_t y = ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, y));
    const int32_t w = ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, width));
    const int32_t h = ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, height));
    const auto window = uint32_t(ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, window)));
    const auto dc = uint32_t(ReadInt32(block, offsetof(JRAI_DISPLAY_REQUEST, dc)));
    switch (command) {
    case JRAI_DISPLAY_GEOMETRY: {
        if (w <= 0 || h <= 0)
            return JRAI_RESULT_BAD_PARAMETER;
        std::lock_guard display(m_displayLock);
        m_geometry[0] = x;
        m_geometry[1] = y;
        m_geometry[2] = w;
        m_geometry[3] = h;
        // GEOMETRY sets the window too; RUN fails with NO_WINDOW until a window is set.
        m_window = window;
        return JRAI_RESULT_SUCCESS;
    }
    case JRAI_DISPLAY_RUN: {
        std::lock_guard display(m_displayLock);
        if (m_window == 0)
            return JRAI_RESULT_NO_WINDOW;
        m_live = true;
        return JRAI_RESULT_SUCCESS;
    }
    case JRAI_DISPLAY_STOP: {
        std::lock_guard display(m_displayLock);
        // Stopping also cancels a pending invalidation; the geometry and window stay.
        m_live = false;
        m_invalidationPending = false;
        return JRAI_RESULT_SUCCESS;
    }
    case JRAI_DISPLAY_PAINT:
        // Painting does not require RUN.
        return Paint(window, dc, x, y, w, h);
    default:
        return JRAI_RESULT_BAD_PARAMETER;
    }
}

uint32_t Engine::Paint(uint32_t window, uint32_t dc, int x, int y, int w, int h)
{
    // Each side must be 1 to 8192.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return JRAI_RESULT_BAD_PARAMETER;
    QPainter* painter = HandleTable::Instance().LookupPainter(dc);
    if (!painter)
        return JRAI_RESULT_BAD_PARAMETER;
    // Window 0 skips the window check; PaintForBenchmark relies on that.
    if (window != 0 && !HandleTable::Instance().IsWindow(window))
        return JRAI_RESULT_BAD_PARAMETER;
    FrameBits frame;
    uint64_t serial;
    {
        std::lock_guard display(m_displayLock);
        frame = m_frame;
        serial = m_frameSerial;
    }
    std::lock_guard paint(m_paintLock);
    // The scaled image is reused while the frame serial and the size are unchanged; m_paintLock
    // guards it across host threads.
    if (m_scaledSerial != serial || m_scaled.width() != w || m_scaled.height() != h) {
        // Nearest neighbour by integer arithmetic, so every scale maps dots exactly.
        static constexpr QRgb kDot = qRgb(0, 0, 0);
        static constexpr QRgb kBackground = qRgb(0xC6, 0xD3, 0xB8);
        QImage image(w, h, QImage::Format_RGB32);
        std::vector<int> sourceX(static_cast<size_t>(w));
        for (int dx = 0; dx < w; ++dx)
            sourceX[size_t(dx)] = int(int64_t(dx) * Screen::Width / w);
        int previousRow = -1;
        for (int dy = 0; dy < h; ++dy) {
            const int sy = int(int64_t(dy) * Screen::Height / h);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(dy));
            // Rows that map to the same source row copy the row above instead of being recomputed.
            if (sy == previousRow) {
                std::memcpy(line, image.constScanLine(dy - 1), size_t(w) * sizeof(QRgb));
                continue;
            }
            previousRow = sy;
            for (int dx = 0; dx < w; ++dx)
                line[dx] = FrameDot(frame, sourceX[size_t(dx)], sy) ? kDot : kBackground;
        }
        m_scaled = std::move(image);
        m_scaledSerial = serial;
    }
    painter->drawImage(QPoint(x, y), m_scaled);
    return JRAI_RESULT_SUCCESS;
}

// ---------------------------------------------------------------- control

bool Engine::Inject(std::function<void(Calculator&)> action)
{
    // Refused once a stop is asked, because Loop returns before taking further items.
    if (m_stop)
        return false;
    WorkItem item;
    item.kind = WorkItem::Kind::Action;
    item.action = std::move(action);
    Enqueue(std::move(item));
    return true;
}

bool Engine::InjectEmulatorError(int32_t cause, int32_t error, const std::string& info)
{
    // Queued, so the error goes out on the worker in order with other work; it is dropped once
    // stopping.
    return Inject(
        [this, cause, error, info](Calculator&) { DeliverEmulatorError(cause, error, info, false); });
}

bool Engine::InjectTaskNotice(uint32_t taskId, uint32_t notice, int32_t value2)
{
    // Out-of-range ids are refused here. An id inside the range without a created task is dropped
    // later by Deliver.
    if (taskId >= uint32_t(kTaskCount))
        return false;
    return Inject([this, taskId, notice, value2](Calculator&) {
        Deliver(int32_t(taskId), notice, TaskBlock(int32_t(taskId), value2));
    });
}

bool Engine::InjectAddinResult(uint8_t value)
{
    // Stored at once from the caller's thread, not through the queue.
    if (!m_infoRam)
        return false;
    InfoRamStoreByteAtomic(m_infoRam.get(), INFORAM_AddinLoad_ResultFlag, value);
    return true;
}

void Engine::ReleaseHeldConfirmations()
{
    int held = 0;
    {
        std::lock_guard lock(m_lock);
        // Taken under m_lock, the lock Execute tests the hold under, so no confirmation counted
        // before this point is missed.
        held = std::exchange(m_heldConfirmations, 0);
    }
    // Each held confirmation is delivered later on the worker through the queue, one per mode
    // change.
    for (int i = 0; i < held; ++i)
        Inject([this](Calculator&) {
            Deliver(JRAI_TASK_KEYLOGSETUP, JRAI_NOTICE_DONE, TaskBlock(JRAI_TASK_KEYLOGSETUP));
        });
}

int Engine::HeldConfirmations() const
{
    std::lock_guard lock(m_lock);
    return m_heldConfirmations;
}

std::optional<control::CallbackWait> Engine::WaitingCallback() const
{
    std::lock_guard lock(m_lock);
    if (!m_inFlight)
        return std::nullopt;
    return control::CallbackWait{m_inFlightTask, m_inFlightNotice, m_inFlightSince};
}

void Engine::SetNextCheckData(const control::CheckData& data)
{
    std::lock_guard lock(m_lock);
    m_nextCheckData = data;
}

bool Engine::WaitIdle(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, milliseconds(timeoutMs), [&] {
        // Idle means loaded, with nothing queued, executing, in flight or on a timer, and no boot
        // due. A finished engine also counts as idle.
        const bool bootDue = m_bootPending && m_tasks[JRAI_TASK_CHECK].armed;
        return m_finished || (m_loadState != LoadState::Pending && m_queue.empty() && !m_executing &&
                              !m_inFlight && m_timers.empty() && !bootDue);
    });
}

bool Engine::WaitFrameChange(uint64_t serial, int timeoutMs)
{
    std::unique_lock display(m_displayLock);
    // Returns true once the serial differs from the one the caller last saw.
    return m_frameChanged.wait_for(display, milliseconds(timeoutMs), [&] { return m_frameSerial != serial; });
}

control::FrameSnapshot Engine::Frame() const
{
    std::lock_guard display(m_displayLock);
    control::FrameSnapshot snapshot;
    snapshot.rows = m_frame;
    snapshot.serial = m_frameSerial;
    snapshot.published = m_framePublished;
    return snapshot;
}

QString Engine::ScreenText() const
{
    std::lock_guard display(m_displayLock);
    return m_screenText;
}

QString Engine::AnsText() const
{
    std::lock_guard display(m_displayLock);
    return m_ansText;
}

std::optional<control::CellContent> Engine::Cell(int column, int row) const
{
    // Coordinates outside the sheet give no content.
    if (!Sheet::Contains(column, row))
        return std::nullopt;
    auto text = [](const Codes& codes) {
        const std::u32string shown = ScreenTextOfCodes(codes);
        return QString::fromUcs4(shown.data(), qsizetype(shown.size()));
    };
    std::lock_guard display(m_displayLock);
    // Both the edited form and the displayed form are given as screen text.
    return control::CellContent{text(m_sheet.EditCodes(column, row)),
                                text(m_sheet.DisplayCodes(column, row))};
}

bool Engine::IsComputing() const
{
    std::lock_guard display(m_displayLock);
    return m_computing;
}

QString Engine::AppliedSDPath() const
{
    std::lock_guard lock(m_sdLock);
    return m_sdPathApplied;
}

control::BootValues Engine::BootValues() const
{
    std::lock_guard display(m_displayLock);
    return m_bootValues;
}

std::vector<control::Invalidation> Engine::Invalidations() const
{
    std::lock_guard display(m_displayLock);
    return m_invalidations;
}

bool Engine::CallbackInFlight() const
{
    std::lock_guard lock(m_lock);
    return m_inFlight;
}

uint32_t Engine::PaintForBenchmark(uint32_t dc, int x, int y, int w, int h)
{
    // Window 0 paints without a window check.
    return Paint(0, dc, x, y, w, h);
}

} // namespace jorn
