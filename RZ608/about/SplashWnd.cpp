/*
 * Shows one splash picture per process in its own frameless window, centred on the owner or the
 * screen, and closes it only after both start-up is complete and the minimum-time timer has fired.
 * The static switches and the guarded pointer `s_pSplashWnd` are shared between the static entry
 * points and the live window. `ShowSplashScreen` builds the window; `Create` loads and sizes the
 * picture; `OnCreate` places it and starts the timer; `UpdateWindow` waits for it to be exposed.
 * Whichever of `OnTimer` and `StartupComplete` sees both conditions met calls `HideSplashScreen`.
 */
#include "about/SplashWnd.h"

#include "AppMainWindow.h"
#include "RZDevice.h"
#include "ResourceModule.h"
#include "TimerHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kNoticePixelSize = 14;
constexpr int kNoticeBottomMargin = 10;
// How long showing may wait for the window to be on the screen.
constexpr int kExposeWaitMs = 100;

// Built on its first call, so a factory set by tests and the one each constructor reads are the
// same object whatever the static initialisation order.
CSplashWnd::TimerHostFactory& Factory()
{
    static CSplashWnd::TimerHostFactory factory;
    return factory;
}

} // namespace

bool CSplashWnd::s_bEnabled = false;
QPointer<CSplashWnd> CSplashWnd::s_pSplashWnd;
bool CSplashWnd::s_bMinimumTimeElapsed = false;
bool CSplashWnd::s_bStartupComplete = false;

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("SplashWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // An empty factory gives the real `QtTimerHost`. The tick handler captures this, and the
    // destructor kills the minimum timer.
    m_timers = Factory() ? Factory()() : std::make_unique<QtTimerHost>();
    m_timers->SetTickHandler([this](uint32_t id) { OnTimer(id); });
}

CSplashWnd::~CSplashWnd()
{
    m_timers->KillTimer(kTimerMinimum);
    // Compared here because `QPointer` is only nulled later, in `~QObject`. A window that is no
    // longer the current splash leaves the pointer alone.
    if (s_pSplashWnd == this)
        s_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool enable)
{
    s_bEnabled = enable;
}

CSplashWnd* CSplashWnd::Splash()
{
    return s_pSplashWnd.data();
}

void CSplashWnd::SetTimerHostFactory(TimerHostFactory factory)
{
    Factory() = std::move(factory);
}

void CSplashWnd::ResetForTests()
{
    // Deletes any live splash directly, without `close()`; its destructor clears the pointer.
    delete s_pSplashWnd.data();
    s_pSplashWnd = nullptr;
    s_bEnabled = false;
    s_bMinimumTimeElapsed = false;
    s_bStartupComplete = false;
}

void CSplashWnd::ShowSplashScreen(CRZDevice* device, QWidget* parent)
{
    // Set true first, so when nothing gets shown (disabled, a second call, or a failed `Create`)
    // nothing is waiting on the timer. `OnCreate` sets it false again.
    s_bMinimumTimeElapsed = true;
    if (!s_bEnabled || s_pSplashWnd)
        return;
    auto* splash = new CSplashWnd(parent);
    // Set before `Create`, so a failing `Create` can `delete` the window and the destructor clears
    // the pointer.
    s_pSplashWnd = splash;
    if (!splash->Create(device, parent)) {
        delete splash;
        return;
    }
    splash->UpdateWindow();
}

bool CSplashWnd::Create(CRZDevice* device, QWidget* parent)
{
    // Fails on a null device, a failed load or a null picture; the window is then never shown.
    if (!device || !device->LoadSplashBitmap(&m_bitmap) || m_bitmap.isNull())
        return false;
    // In device-independent pixels: a 600x400 picture with pixel ratio 2 gives a 300x200 window.
    setFixedSize(m_bitmap.deviceIndependentSize().toSize());
    OnCreate(parent);
    return true;
}

void CSplashWnd::OnCreate(QWidget* parent)
{
    // Centred on the owner while it is on the screen, else on the screen.
    QRect area;
    // With a visible owner at (100,100) sized 800x600, the centre is (499,399), and a 300x200
    // window lands at (350,300).
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // No screen leaves an invalid area and the default position.
    if (area.isValid()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    // From here the splash stays at least `kMinimumMs`, even if start-up completes sooner.
    s_bMinimumTimeElapsed = false;
    m_timers->SetTimer(kTimerMinimum, kMinimumMs);
}

void CSplashWnd::UpdateWindow()
{
    show();
    // Start-up blocks without handling events right after this (the engine start): the
    // picture has to be up before, so wait a moment for the window system, input aside.
    QDeadlineTimer deadline(kExposeWaitMs);
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    // Stops on exposure or after `kExposeWaitMs`. The wait is at least 1 ms, so a deadline that
    // has just expired never passes zero.
    while (!deadline.hasExpired() && !(windowHandle() && windowHandle()->isExposed()))
        QCoreApplication::processEvents(flags, int(std::max<qint64>(1, deadline.remainingTime())));
    // `repaint` draws at once, where `update` would only queue the paint.
    repaint();
}

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = s_pSplashWnd.data();
    // Cleared before closing, so the destructor and any later `StartupComplete` or tick see no
    // splash and it cannot be hidden twice.
    s_pSplashWnd = nullptr;
    if (splash) {
        splash->m_timers->KillTimer(kTimerMinimum);
        splash->close();
    }
    // Redraws the area the splash covered.
    if (auto* mainWindow = qobject_cast<QWidget*>(AppMainWindow()))
        mainWindow->update();
}

void CSplashWnd::OnTimer(uint32_t id)
{
    if (id != kTimerMinimum)
        return;
    // Killed so the minimum period ends only once. If start-up is not yet complete,
    // `StartupComplete` does the hiding.
    m_timers->KillTimer(kTimerMinimum);
    s_bMinimumTimeElapsed = true;
    if (s_bStartupComplete && s_pSplashWnd == this)
        HideSplashScreen();
}

void CSplashWnd::StartupComplete()
{
    // Start-up done at 0.4 s hides at the 1 s tick; done at 2.5 s hides now.
    s_bStartupComplete = true;
    if (s_pSplashWnd && s_bMinimumTimeElapsed)
        HideSplashScreen();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kNoticePixelSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QString notice = ResourceModule::LoadString(kNoticeStringId);
    const int textHeight = painter.fontMetrics().height();
    // A 200-pixel picture with a 16-pixel line puts the notice's top at 174, centred across the
    // width.
    const int pictureHeight = m_bitmap.deviceIndependentSize().toSize().height();
    painter.drawText(QRect(0, pictureHeight - textHeight - kNoticeBottomMargin, width(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop, notice);
}
