#pragma once

// Process-wide, thread-safe table of 32-bit handle ids for windows and painters.
// Ids travel in 32-bit fields (engine request blocks) in place of pointers: they are
// non-zero, never reused within a run, and typed, so a stale id or an id of the wrong
// kind fails its lookup instead of reaching freed memory.
#include <QThread>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class QEvent;
class QPainter;
class QWidget;

class HandleTable {
public:
    enum class Kind : uint8_t { Window = 1, Painter = 2 };

    static HandleTable& Instance();

    // A widget registers itself for its lifetime and unregisters first thing in its
    // destructor (before its members and bases go away): other threads may be posting
    // to it, and unregistering waits for them. Registering a widget again gives its
    // current id. 0 only when the run has used up every id.
    uint32_t RegisterWindow(QWidget* window);
    void UnregisterWindow(uint32_t id);
    // The widget, on its own (the user-interface) thread only; nullptr for a stale or
    // wrong-kind id and on any other thread.
    QWidget* LookupWindow(uint32_t id) const;
    bool IsWindow(uint32_t id) const;

    // From any thread: queues an update() of the window on its own thread; requests
    // made before that update runs are merged into it. False (and nothing queued) for a
    // stale or wrong-kind id.
    bool InvalidateWindow(uint32_t id);

    // From any thread: posts the event to the window, taking ownership of it. For a
    // stale or wrong-kind id the event is deleted at once and the result is false.
    bool PostToWindow(uint32_t id, QEvent* event);

    // Painters are registered for one paint call (see ScopedPainterHandle).
    uint32_t RegisterPainter(QPainter* painter);
    void UnregisterPainter(uint32_t id);
    // The painter, only on the thread that registered it and only while registered.
    QPainter* LookupPainter(uint32_t id) const;

    Kind KindOf(uint32_t id) const; // Kind{0} when unknown

private:
    HandleTable() = default;

    struct Entry {
        Kind kind;
        void* object;    // QWidget* or QPainter*, by kind
        QThread* thread; // the thread that may use the object
        bool updateQueued = false;
    };

    uint32_t NextIdLocked();
    const Entry* FindLocked(uint32_t id, Kind kind) const;
    void RunQueuedUpdate(uint32_t id);

    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, Entry> m_entries;
    std::unordered_map<const QWidget*, uint32_t> m_windowIds;
    uint32_t m_lastId = 0;
};

// Registers a QPainter for the length of one paint call.
class ScopedPainterHandle {
public:
    explicit ScopedPainterHandle(QPainter* painter);
    ~ScopedPainterHandle();
    ScopedPainterHandle(const ScopedPainterHandle&) = delete;
    ScopedPainterHandle& operator=(const ScopedPainterHandle&) = delete;
    uint32_t Id() const { return m_id; }

private:
    uint32_t m_id;
};
