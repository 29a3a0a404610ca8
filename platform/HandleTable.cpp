#include "HandleTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <limits>

HandleTable& HandleTable::Instance()
{
    // Never destroyed: windows of the plug-in or of late clean-up may still unregister
    // while the process runs its static destructors.
    static HandleTable* const table = new HandleTable;
    return *table;
}

uint32_t HandleTable::NextIdLocked()
{
    // Ids are never handed out twice, so an exhausted counter fails rather than wraps.
    if (m_lastId == std::numeric_limits<uint32_t>::max())
        return 0;
    return ++m_lastId;
}

const HandleTable::Entry* HandleTable::FindLocked(uint32_t id, Kind kind) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

uint32_t HandleTable::RegisterWindow(QWidget* window)
{
    if (!window)
        return 0;
    uint32_t id = 0;
    {
        std::lock_guard lock(m_lock);
        if (const auto it = m_windowIds.find(window); it != m_windowIds.end())
            return it->second;
        id = NextIdLocked();
        if (id == 0)
            return 0;
        m_entries.emplace(id, Entry{Kind::Window, window, window->thread()});
        m_windowIds.emplace(window, id);
    }
    // A safety net for a widget that forgets to unregister: its id goes stale when it
    // dies instead of pointing at freed memory. It comes later than the destructor's own
    // unregistering, which is what keeps other threads' posts safe.
    QObject::connect(window, &QObject::destroyed, [id] { Instance().UnregisterWindow(id); });
    return id;
}

void HandleTable::UnregisterWindow(uint32_t id)
{
    std::lock_guard lock(m_lock);
    const Entry* entry = FindLocked(id, Kind::Window);
    if (!entry)
        return;
    m_windowIds.erase(static_cast<const QWidget*>(entry->object));
    m_entries.erase(id);
}

QWidget* HandleTable::LookupWindow(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    const Entry* entry = FindLocked(id, Kind::Window);
    if (!entry || entry->thread != QThread::currentThread())
        return nullptr;
    return static_cast<QWidget*>(entry->object);
}

bool HandleTable::IsWindow(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    return FindLocked(id, Kind::Window) != nullptr;
}

bool HandleTable::InvalidateWindow(uint32_t id)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end() || it->second.kind != Kind::Window)
        return false;
    Entry& entry = it->second;
    if (entry.updateQueued)
        return true;
    entry.updateQueued = true;
    // Posted while the lock keeps the widget from finishing its unregistering; should
    // it die before the call runs, Qt discards the call with the widget's other events.
    auto* window = static_cast<QWidget*>(entry.object);
    QMetaObject::invokeMethod(
        window, [id] { Instance().RunQueuedUpdate(id); }, Qt::QueuedConnection);
    return true;
}

void HandleTable::RunQueuedUpdate(uint32_t id)
{
    QWidget* window = nullptr;
    {
        std::lock_guard lock(m_lock);
        auto it = m_entries.find(id);
        if (it == m_entries.end() || it->second.kind != Kind::Window)
            return;
        it->second.updateQueued = false;
        window = static_cast<QWidget*>(it->second.object);
    }
    window->update();
}

bool HandleTable::PostToWindow(uint32_t id, QEvent* event)
{
    {
        std::lock_guard lock(m_lock);
        if (const Entry* entry = FindLocked(id, Kind::Window)) {
            QCoreApplication::postEvent(static_cast<QWidget*>(entry->object), event);
            return true;
        }
    }
    // Outside the lock: deleting a message may run its drop handler.
    delete event;
    return false;
}

uint32_t HandleTable::RegisterPainter(QPainter* painter)
{
    if (!painter)
        return 0;
    std::lock_guard lock(m_lock);
    const uint32_t id = NextIdLocked();
    if (id != 0)
        m_entries.emplace(id, Entry{Kind::Painter, painter, QThread::currentThread()});
    return id;
}

void HandleTable::UnregisterPainter(uint32_t id)
{
    std::lock_guard lock(m_lock);
    if (FindLocked(id, Kind::Painter))
        m_entries.erase(id);
}

QPainter* HandleTable::LookupPainter(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    const Entry* entry = FindLocked(id, Kind::Painter);
    if (!entry || entry->thread != QThread::currentThread())
        return nullptr;
    return static_cast<QPainter*>(entry->object);
}

HandleTable::Kind HandleTable::KindOf(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? Kind{0} : it->second.kind;
}

ScopedPainterHandle::ScopedPainterHandle(QPainter* painter)
    : m_id(HandleTable::Instance().RegisterPainter(painter))
{
}

ScopedPainterHandle::~ScopedPainterHandle()
{
    HandleTable::Instance().UnregisterPainter(m_id);
}
