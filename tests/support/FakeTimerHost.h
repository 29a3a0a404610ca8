#pragma once

// A timer host on a virtual clock for tests: it records every SetTimer and KillTimer,
// and ticks only when the test says so, with Fire (one tick now) or AdvanceBy (every
// tick that falls due, in due order).
#include "TimerHost.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

class FakeTimerHost : public TimerHost {
public:
    struct Call {
        enum class Kind { Set, Kill };
        Kind kind;
        uint32_t id;
        uint32_t ms = 0; // as asked, for Set
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& call, std::ostream* out)
        {
            *out << (call.kind == Kind::Set ? "Set(" : "Kill(") << call.id;
            if (call.kind == Kind::Set)
                *out << ", " << call.ms;
            *out << ")";
        }
    };
    static Call Set(uint32_t id, uint32_t ms) { return {Call::Kind::Set, id, ms}; }
    static Call Kill(uint32_t id) { return {Call::Kind::Kill, id}; }

    explicit FakeTimerHost(TickHandler handler = {});

    void SetTimer(uint32_t id, uint32_t ms) override;
    bool KillTimer(uint32_t id) override;
    bool IsTimerActive(uint32_t id) const override;

    // One tick of an active timer now, as if it had fallen due; its next tick comes one
    // interval later. False (and no tick) when the timer is not active.
    bool Fire(uint32_t id);
    // Moves the clock on, delivering each tick at its due time in due order (ties in
    // the order the timers were scheduled); returns how many ticks it delivered.
    int AdvanceBy(uint32_t ms);

    uint64_t Now() const { return m_now; }
    // The interval an active timer runs with (after the 10 ms minimum).
    std::optional<uint32_t> Interval(uint32_t id) const;
    std::optional<uint64_t> DueAt(uint32_t id) const;
    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    struct Timer {
        uint32_t interval;
        uint64_t due;
        uint64_t order; // breaks ties between timers due at the same time
    };
    void Schedule(Timer& timer);

    std::map<uint32_t, Timer> m_timers;
    std::vector<Call> m_calls;
    uint64_t m_now = 0;
    uint64_t m_nextOrder = 0;
};
