#pragma once

// A timer host whose armed timers tick on the next turn of the event loop, whatever
// their interval: plays run as fast as the program allows, in the order it armed them.
#include "TimerHost.h"

#include <QMetaObject>
#include <QObject>
#include <cstdint>
#include <map>

class NextTurnTimerHost final : public QObject, public TimerHost {
public:
    void SetTimer(uint32_t id, uint32_t) override
    {
        const uint64_t generation = ++m_generation[id];
        m_active[id] = true;
        QMetaObject::invokeMethod(
            this,
            [this, id, generation] {
                if (!m_active[id] || m_generation[id] != generation)
                    return;
                m_active[id] = false;
                DeliverTick(id);
            },
            Qt::QueuedConnection);
    }
    bool KillTimer(uint32_t id) override
    {
        const bool was = m_active[id];
        m_active[id] = false;
        return was;
    }
    bool IsTimerActive(uint32_t id) const override
    {
        const auto it = m_active.find(id);
        return it != m_active.end() && it->second;
    }

private:
    std::map<uint32_t, bool> m_active;
    std::map<uint32_t, uint64_t> m_generation;
};
