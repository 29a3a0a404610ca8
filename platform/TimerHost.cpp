#include "TimerHost.h"

#include <QTimerEvent>
#include <algorithm>
#include <climits>

QtTimerHost::QtTimerHost(QObject* parent) : QObject(parent)
{
}

QtTimerHost::QtTimerHost(TickHandler handler, QObject* parent) : QObject(parent)
{
    SetTickHandler(std::move(handler));
}

QtTimerHost::~QtTimerHost() = default;

void QtTimerHost::SetTimer(uint32_t id, uint32_t ms)
{
    const int interval = int(std::min<uint32_t>(EffectiveInterval(ms), INT_MAX));
    // Starting a running QBasicTimer stops it first, which is the restart wanted here.
    m_timers[id].start(interval, Qt::CoarseTimer, this);
}

bool QtTimerHost::KillTimer(uint32_t id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    // Once stopped, no tick of this timer arrives, not even one already due.
    it->second.stop();
    m_timers.erase(it);
    return true;
}

bool QtTimerHost::IsTimerActive(uint32_t id) const
{
    return m_timers.count(id) != 0;
}

void QtTimerHost::timerEvent(QTimerEvent* event)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [event](const auto& entry) {
        return entry.second.timerId() == event->timerId();
    });
    if (it == m_timers.end())
        return QObject::timerEvent(event);
    // The handler may change the map (and even restart this id), so hand it only the id.
    DeliverTick(it->first);
}
