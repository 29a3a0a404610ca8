#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A manual- or auto-reset event with bounded waits and an abort that releases every
// current and later waiter until Rearm(). Auto-reset frees one waiter per Set; a Set
// made before anyone waits is kept until a wait takes it.
class SyncEvent {
public:
    enum class Mode { AutoReset, ManualReset };
    enum class WaitResult { Signalled, TimedOut, Aborted };

    explicit SyncEvent(Mode mode = Mode::AutoReset, bool initiallySet = false);
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Set();
    void Reset();
    WaitResult Wait();
    WaitResult WaitFor(uint32_t ms);
    bool IsSet() const;

    void Abort();
    void Rearm();
    bool IsAborted() const;

private:
    template <class Waiter> WaitResult WaitImpl(Waiter&& waitOn);

    const Mode m_mode;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set;
    bool m_aborted = false;
};
