/*
 * Keeps the process-wide screen metrics in an atomic pointer. Current() returns whatever
 * SetCurrent installed last, or a function-local QtScreenMetrics when none is installed.
 * QtScreenMetrics reads the primary screen of a running QGuiApplication and answers zero or an
 * empty rectangle otherwise. ScopedScreenMetrics restores the earlier pointer on destruction, so
 * nested scopes must end in reverse order.
 */
#include "ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace {

std::atomic<const ScreenMetrics*> g_current{nullptr};

// No screen while there is no application, and briefly when the last one goes away.
QScreen* PrimaryScreen()
{
    // The cast is needed because a plain QCoreApplication has no screens to ask.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                        : nullptr;
}

} // namespace

const ScreenMetrics& ScreenMetrics::Current()
{
    static const QtScreenMetrics qtMetrics;
    const ScreenMetrics* metrics = g_current.load();
    return metrics ? *metrics : qtMetrics;
}

void ScreenMetrics::SetCurrent(const ScreenMetrics* metrics)
{
    g_current.store(metrics);
}

int QtScreenMetrics::PrimaryScreenHeight() const
{
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().height() : 0;
}

int QtScreenMetrics::PrimaryScreenWidth() const
{
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().width() : 0;
}

QRect QtScreenMetrics::WorkArea() const
{
    const QScreen* screen = PrimaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

ScopedScreenMetrics::ScopedScreenMetrics(const ScreenMetrics& metrics) : m_previous(g_current.load())
{
    ScreenMetrics::SetCurrent(&metrics);
}

ScopedScreenMetrics::~ScopedScreenMetrics()
{
    ScreenMetrics::SetCurrent(m_previous);
}
