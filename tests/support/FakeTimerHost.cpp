/*
 * Keeps active timers in a map by id, each with its interval, its due time on the virtual clock
 * and a scheduling sequence number. SetTimer and Fire schedule a timer one interval from now;
 * AdvanceBy keeps picking the earliest due timer up to the target, moves the clock to it and
 * delivers its tick.
 */
#include "FakeTimerHost.h"

FakeTimerHost::FakeTimerHost(TickHandler handler)
{
    SetTickHandler(std::move(handler));
}

void FakeTimerHost::Schedule(Timer& timer)
{
    timer.due = m_now + timer.interval;
    timer.order = m_nextOrder++;
}

void FakeTimerHost::SetTimer(uint32_t id, uint32_t ms)
{
    m_calls.push_back(Set(id, ms));
    // Setting an id that is already active replaces its interval and restarts it from now.
    Timer& timer = m_timers[id];
    timer.interval = EffectiveInterval(ms);
    Schedule(timer);
}

bool FakeTimerHost::KillTimer(uint32_t id)
{
    m_calls.push_back(Kill(id));
    return m_timers.erase(id) != 0;
}

bool FakeTimerHost::IsTimerActive(uint32_t id) const
{
    return m_timers.count(id) != 0;
}

bool FakeTimerHost::Fire(uint32_t id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    // Rescheduled before the tick is delivered, so a handler that kills or resets the timer has
    // the last word.
    Schedule(it->second);
    DeliverTick(id);
    return true;
}

int FakeTimerHost::AdvanceBy(uint32_t ms)
{
    const uint64_t target = m_now + ms;
    int ticks = 0;
    for (;;) {
        // Looked up afresh for every tick: the last handler may have set or killed timers.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            const Timer& timer = it->second;
            if (timer.due > target)
                continue;
            if (next == m_timers.end() || timer.due < next->second.due ||
                (timer.due == next->second.due && timer.order < next->second.order))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // Example: a timer with interval 30 set at 0 and AdvanceBy(100), with a handler that
        // leaves it alone, ticks at 30, 60 and 90 (3 ticks); it is then due at 120 and the clock
        // ends at 100.
        m_now = next->second.due;
        Schedule(next->second);
        ++ticks;
        DeliverTick(next->first);
    }
    m_now = target;
    return ticks;
}

std::optional<uint32_t> FakeTimerHost::Interval(uint32_t id) const
{
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? std::nullopt : std::optional<uint32_t>(it->second.interval);
}

std::optional<uint64_t> FakeTimerHost::DueAt(uint32_t id) const
{
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? std::nullopt : std::optional<uint64_t>(it->second.due);
}
