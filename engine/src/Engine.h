#pragma once

// One running emulator: the load step, INFORAM and its lock, the resident tasks, the
// request queue and the worker thread that owns the calculator, the published screen frame
// and the display task. The C operations in JornAppIF.cpp and the control interface reach
// the current emulator through Engine::Current().
//
// Locks, always taken in this order and never held across a callback:
//   m_lock (state, queue, tasks, timers) -> m_displayLock (display task, frame) -> the
//   HandleTable's own lock. The INFORAM lock is separate; the worker takes it only around
//   its own reads and writes of INFORAM.
#include "Calculator.h"
#include "JornAppIF.h"
#include "JornControl.h"
#include "ProjectConfig.h"
#include "Screen.h"

#include <QImage>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace jorn {

// The INFORAM lock: recursive for its owner, released only by its owner. With a watchdog
// time set, a wait longer than that names the holder and aborts the process, which turns a
// deadlock in a test into a message.
class InfoRamLock {
public:
    void SetWatchdog(int ms) { m_watchdogMs = ms; }
    // Blocks until taken. With `abandon` set the wait gives up (false) once it reads true.
    bool Lock(const std::atomic<bool>* abandon = nullptr);
    bool Unlock();
    control::LockProbe Probe() const;
    void WakeWaiters() { m_released.notify_all(); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_depth = 0;
    int m_watchdogMs = 0;
};

class Engine : public std::enable_shared_from_this<Engine>, private CalculatorPort {
public:
    static constexpr int kTaskCount = 16;

    // The process's emulator, or null.
    static std::shared_ptr<Engine> Current();

    static uint32_t Create(const char* projectFile, JRAI_CALLBACK callback, void* context,
                           JRAI_HANDLE* handle);
    uint32_t Terminate(uint32_t mode);
    uint32_t CreateTask(uint32_t taskId, JRAI_CALLBACK callback, void* context);
    uint32_t RequestTask(uint32_t taskId, const uint8_t* block, uint32_t flag);
    uint32_t TerminateTask(uint32_t taskId);
    uint32_t LockInfoRam(uint32_t lock);
    uint32_t SetSDCardPath(const QString& folder);
    uint32_t IsSDCardPathSettingDone();

    JRAI_HANDLE Handle() const { return m_infoRam.get(); }

    // ---- control ----
    bool Inject(std::function<void(Calculator&)> action);
    bool InjectEmulatorError(int32_t cause, int32_t error, const std::string& info);
    bool InjectTaskNotice(uint32_t taskId, uint32_t notice, int32_t value2);
    bool InjectAddinResult(uint8_t value);
    // Delivers the mode confirmations the hold kept back, queued behind waiting requests.
    void ReleaseHeldConfirmations();
    int HeldConfirmations() const;
    std::optional<control::CallbackWait> WaitingCallback() const;
    void SetNextCheckData(const control::CheckData& data);
    void WakeWorker();
    bool WaitIdle(int timeoutMs);
    bool WaitFrameChange(uint64_t serial, int timeoutMs);
    control::FrameSnapshot Frame() const;
    QString ScreenText() const;
    QString AnsText() const;
    std::optional<control::CellContent> Cell(int column, int row) const;
    bool IsComputing() const;
    QString AppliedSDPath() const;
    control::BootValues BootValues() const;
    control::LockProbe ProbeInfoRamLock() const { return m_infoLock.Probe(); }
    std::vector<control::Invalidation> Invalidations() const;
    bool CallbackInFlight() const;
    std::thread::id WorkerThread() const { return m_workerId; }
    uint32_t PaintForBenchmark(uint32_t dc, int x, int y, int w, int h);

    ~Engine() override;

private:
    struct TaskSlot {
        bool created = false;
        JRAI_CALLBACK callback = nullptr;
        void* context = nullptr;
        bool armed = false;
    };
    struct WorkItem {
        enum class Kind : uint8_t { Key, Start, KeyLogMode, PlayedKey, DirectKey, ApplySDPath, Action };
        Kind kind = Kind::Action;
        uint8_t row = 0, column = 0, press = 0;
        uint8_t value = 0; // key code or mode
        uint16_t character = 0;
        QString path;
        uint64_t sdSerial = 0;
        std::function<void(Calculator&)> action;
        bool echoed = false;
    };
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::function<void()> action;
    };

    Engine(JRAI_CALLBACK callback, void* context);
    void WorkerMain();
    bool LoadStep();
    void Loop();
    void StallBeforeIdleWait();
    void Execute(WorkItem& item);
    void HandleKey(WorkItem& item);
    void EchoKey(WorkItem& item);
    void HandlePlayedKey(uint8_t code);
    void ApplySDPath(const QString& path, uint64_t serial);
    void SaveImages();
    void RunDueTimers(std::unique_lock<std::mutex>& lock);
    void AddTimer(int ms, std::function<void()> action);
    void Enqueue(WorkItem item);
    void PublishFrame();
    void RequestInvalidation();
    void InvalidateNow();
    uint32_t Display(const uint8_t* block);
    uint32_t Paint(uint32_t window, uint32_t dc, int x, int y, int w, int h);
    std::optional<uint32_t> Deliver(int32_t taskId, uint32_t notice, const JRAI_NOTICE_BLOCK& block,
                                    bool evenWhenStopping = false);
    std::optional<uint32_t> DeliverEmulatorError(int32_t cause, int32_t error, const std::string& info,
                                                 bool evenWhenStopping);
    std::optional<std::deque<WorkItem>::iterator> FindBreakKey();

    // CalculatorPort
    void NotifyBusy(bool busy) override;
    bool WaitComputation() override;
    bool WaitMs(int ms) override;
    bool WithInfoRam(const std::function<void(uint8_t*)>& access) override;
    bool TakeArmed(int taskId) override;
    std::optional<uint32_t> NotifyTask(int taskId, uint32_t notice) override;
    QString LastSDCardPathSet() override;
    bool IsSDCardPathDone() override;
    bool NeverIdleAfterBoot() override;

    static bool IsRequestable(uint32_t taskId);

    const JRAI_CALLBACK m_emulatorCallback;
    void* const m_emulatorContext;
    std::unique_ptr<uint8_t[]> m_infoRam;
    mutable InfoRamLock m_infoLock;
    ProjectConfig m_config;
    std::unique_ptr<Calculator> m_calculator;
    std::optional<LoadError> m_loadError;

    // Under m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;    // the worker: new work, timers, stop
    std::condition_variable m_changed; // waiters: idle, loaded, callback done, finished
    enum class LoadState : uint8_t { Pending, Loaded, Failed } m_loadState = LoadState::Pending;
    std::array<TaskSlot, kTaskCount> m_tasks{};
    std::deque<WorkItem> m_queue;
    std::vector<Timer> m_timers;
    bool m_executing = false;
    bool m_inFlight = false;
    int32_t m_inFlightTask = -1;
    uint32_t m_inFlightNotice = 0;
    std::chrono::steady_clock::time_point m_inFlightSince{};
    // Mode confirmations kept back by the hold.
    int m_heldConfirmations = 0;
    bool m_started = false;     // START seen
    bool m_bootPending = false; // START seen, waiting for CHECK to be armed
    uint8_t m_logicalMode = 0;  // key-log mode as requests see it
    uint8_t m_appliedMode = 0;  // key-log mode as the worker has applied it
    bool m_addinPending = false;
    bool m_finished = false;
    std::optional<control::CheckData> m_nextCheckData;
    std::optional<uint8_t> m_playingKey;
    std::atomic<bool> m_stop{false};
    uint32_t m_stopMode = JRAI_TERMINATE_DIRECT_NO_SAVE;
    std::thread m_thread;
    std::thread::id m_workerId;

    // SD-card folder: set by the host, applied by the worker.
    mutable std::mutex m_sdLock;
    QString m_sdPathSet;
    uint64_t m_sdSerialSet = 0;
    QString m_sdPathApplied;
    uint64_t m_sdSerialApplied = 0;

    // Display task and published frame, under m_displayLock.
    mutable std::mutex m_displayLock;
    std::condition_variable m_frameChanged;
    FrameBits m_frame{};
    uint64_t m_frameSerial = 0;
    std::chrono::steady_clock::time_point m_framePublished{};
    QString m_screenText;
    QString m_ansText;
    Sheet m_sheet; // as last published
    bool m_computing = false;
    control::BootValues m_bootValues;
    bool m_live = false;
    uint32_t m_window = 0;
    int m_geometry[4] = {0, 0, 128, 64};
    std::chrono::steady_clock::time_point m_lastInvalidation{};
    bool m_invalidationPending = false;
    std::vector<control::Invalidation> m_invalidations;
    mutable std::mutex m_paintLock;
    QImage m_scaled; // cache of the last PAINT's picture
    uint64_t m_scaledSerial = ~uint64_t(0);
};

// Process-wide control state kept beside the emulator.
void SetHoldComputation(bool hold);
void SetStallBeforeIdleWait(int ms);
void SetHoldModeConfirmation(bool hold);
std::optional<uint32_t> LastTerminateMode();
void ForgetTerminateMode();

} // namespace jorn
