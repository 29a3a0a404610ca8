#include "QueuedInput.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QPointer>
#include <chrono>

namespace {

// Stamps are compared modulo 2^32, as an X server's wrap.
uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Before(uint32_t stamp, uint32_t point)
{
    return int32_t(stamp - point) < 0;
}

// A learned base older than this is replaced by the next stamp, so two clocks that
// drift apart never make a flush point late.
constexpr uint32_t kBaseLifetime = 60'000;
// Input that waited is delivered as soon as the loop runs again; a flush point older
// than this drops nothing more.
constexpr uint32_t kFlushLifetime = 5'000;

// Sees every event before its window does: input reaches a program's window first, and
// its widgets through it. Events sent to a widget directly (as tests do) are left alone.
class InputFilter : public QObject {
public:
    using QObject::QObject;

    void Flush()
    {
        const uint32_t now = SteadyMilliseconds();
        if (m_clock) {
            m_point = uint32_t(m_clock());
        } else if (m_baseKnown) {
            m_point = now + uint32_t(m_base);
        } else {
            return;
        }
        m_flushing = true;
        m_flushedAt = now;
    }
    void SetClock(std::function<uint64_t()> clock)
    {
        m_clock = std::move(clock);
        m_flushing = false;
        m_baseKnown = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType() || !IsInput(event->type()))
            return false;
        const uint32_t stamp = uint32_t(static_cast<QInputEvent*>(event)->timestamp());
        if (stamp == 0)
            return false;
        if (event->spontaneous())
            Learn(stamp);
        if (!m_flushing)
            return false;
        if (!Before(stamp, m_point) || SteadyMilliseconds() - m_flushedAt > kFlushLifetime) {
            m_flushing = false;
            return false;
        }
        if (!Dropped(event->type()))
            return false;
        // Accepted, the override keeps the key from every shortcut; the key press that
        // follows is dropped here too.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }

private:
    static bool IsInput(QEvent::Type type)
    {
        return Dropped(type) || type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease;
    }
    static bool Dropped(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
    void Learn(uint32_t stamp)
    {
        const uint32_t now = SteadyMilliseconds();
        const int32_t base = int32_t(stamp - now);
        if (!m_baseKnown || base > m_base || now - m_learnedAt > kBaseLifetime) {
            m_base = base;
            m_learnedAt = now;
            m_baseKnown = true;
        }
    }

    std::function<uint64_t()> m_clock;
    bool m_baseKnown = false;
    int32_t m_base = 0; // stamp minus steady time
    uint32_t m_learnedAt = 0;
    bool m_flushing = false;
    uint32_t m_point = 0;
    uint32_t m_flushedAt = 0;
};

InputFilter* Filter()
{
    static QPointer<InputFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new InputFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter;
}

} // namespace

namespace QueuedInput {

void Watch()
{
    Filter();
}

void Flush()
{
    if (InputFilter* filter = Filter())
        filter->Flush();
}

void SetClockForTest(std::function<uint64_t()> clock)
{
    if (InputFilter* filter = Filter())
        filter->SetClock(std::move(clock));
}

} // namespace QueuedInput
