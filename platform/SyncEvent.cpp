/*
 * Keeps two flags, set and aborted, under one mutex and wakes waiters through one condition
 * variable. Wait and WaitFor differ only in how they block. WaitImpl picks the result, and only a
 * wait that returns Signalled clears an auto-reset flag.
 */
#include "SyncEvent.h"

#include <chrono>

SyncEvent::SyncEvent(Mode mode, bool initiallySet) : m_mode(mode), m_set(initiallySet) {}

void SyncEvent::Set()
{
    {
        std::lock_guard lock(m_lock);
        m_set = true;
    }
    if (m_mode == Mode::AutoReset)
        m_changed.notify_one();
    else
        m_changed.notify_all();
}

void SyncEvent::Reset()
{
    std::lock_guard lock(m_lock);
    m_set = false;
}

bool SyncEvent::IsSet() const
{
    std::lock_guard lock(m_lock);
    return m_set;
}

template <class Waiter> SyncEvent::WaitResult SyncEvent::WaitImpl(Waiter&& waitOn)
{
    std::unique_lock lock(m_lock);
    const bool ready = waitOn(lock, [this] { return m_set || m_aborted; });
    // Abort wins over a set flag: the wait returns Aborted and leaves an auto-reset flag set for a
    // wait after Rearm.
    if (m_aborted)
        return WaitResult::Aborted;
    if (!ready)
        return WaitResult::TimedOut;
    if (m_mode == Mode::AutoReset)
        m_set = false;
    return WaitResult::Signalled;
}

SyncEvent::WaitResult SyncEvent::Wait()
{
    return WaitImpl([this](std::unique_lock<std::mutex>& lock, auto pred) {
        m_changed.wait(lock, pred);
        return true;
    });
}

SyncEvent::WaitResult SyncEvent::WaitFor(uint32_t ms)
{
    return WaitImpl([this, ms](std::unique_lock<std::mutex>& lock, auto pred) {
        // wait_for reports the predicate at its end, so a Set arriving as the time runs out still
        // counts.
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
    });
}

void SyncEvent::Abort()
{
    {
        std::lock_guard lock(m_lock);
        m_aborted = true;
    }
    m_changed.notify_all();
}

void SyncEvent::Rearm()
{
    std::lock_guard lock(m_lock);
    m_aborted = false;
}

bool SyncEvent::IsAborted() const
{
    std::lock_guard lock(m_lock);
    return m_aborted;
}
