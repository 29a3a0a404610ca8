#pragma once

// Timers by id for a window: the ids stay those the system uses (2 to 6, 200, ...).
//
// A timer repeats until killed; setting an active id restarts it with the new
// interval; 0 ms counts as 10 ms. Ticks do not pile up: a timer has at most one tick
// pending, however long its owner's handler takes. Each tick calls the owner's
// OnTimer(id); that handler may set or kill any timer, its own included.
//
// A host belongs to its owner's thread and is used only there. Owners take a host
// from outside (QtTimerHost in the program, FakeTimerHost in tests).
#include <QBasicTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

class TimerHost {
public:
    using TickHandler = std::function<void(uint32_t id)>;

    // Intervals below this are raised to it.
    static constexpr uint32_t kMinimumIntervalMs = 10;

    virtual ~TimerHost() = default;

    // The owner's OnTimer; ticks before a handler is set are lost.
    void SetTickHandler(TickHandler handler) { m_onTimer = std::move(handler); }

    virtual void SetTimer(uint32_t id, uint32_t ms) = 0;
    // True when the timer was active.
    virtual bool KillTimer(uint32_t id) = 0;
    virtual bool IsTimerActive(uint32_t id) const = 0;

    static uint32_t EffectiveInterval(uint32_t ms)
    {
        return ms < kMinimumIntervalMs ? kMinimumIntervalMs : ms;
    }

protected:
    void DeliverTick(uint32_t id)
    {
        if (m_onTimer)
            m_onTimer(id);
    }

private:
    TickHandler m_onTimer;
};

// The program's host: one Qt timer per id.
class QtTimerHost : public QObject, public TimerHost {
public:
    explicit QtTimerHost(QObject* parent = nullptr);
    QtTimerHost(TickHandler handler, QObject* parent = nullptr);
    ~QtTimerHost() override;

    void SetTimer(uint32_t id, uint32_t ms) override;
    bool KillTimer(uint32_t id) override;
    bool IsTimerActive(uint32_t id) const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<uint32_t, QBasicTimer> m_timers;
};
