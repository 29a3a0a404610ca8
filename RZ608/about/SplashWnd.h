#pragma once

// The splash window: the device's picture with the notice line, shown when the main
// window is created and gone once start-up is complete and at least one second has
// passed, whichever is later. One per process; a restarted run never enables it.
//
// A window of its own above the main window that takes no input focus and is not
// activated; clicks do not close it. User-interface thread only.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class CRZDevice;
class TimerHost;

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kTimerMinimum = 1;
    static constexpr uint32_t kMinimumMs = 1000;
    static constexpr uint32_t kNoticeStringId = 149;

    static void EnableSplashScreen(bool enable);
    // The splash for the main window being created; nothing when disabled or shown.
    static void ShowSplashScreen(CRZDevice* device, QWidget* parent);
    // Start-up is done: the splash goes now, or when its second has passed.
    static void StartupComplete();

    // The splash shown now; nullptr when none.
    static CSplashWnd* Splash();
    // For tests: the timer host each new splash takes (a fake); empty gives the real one.
    using TimerHostFactory = std::function<std::unique_ptr<TimerHost>()>;
    static void SetTimerHostFactory(TimerHostFactory factory);
    // For tests: no splash, every switch back to its first value.
    static void ResetForTests();

    ~CSplashWnd() override;

    TimerHost& Timers() const { return *m_timers; }
    const QPixmap& Picture() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    // False without a device or its picture.
    bool Create(CRZDevice* device, QWidget* parent);
    void OnCreate(QWidget* parent);
    void OnTimer(uint32_t id);
    // Shows the window and draws it before start-up goes on without handling events.
    void UpdateWindow();
    // The splash closes and the main window is drawn again.
    static void HideSplashScreen();

    QPixmap m_bitmap;
    std::unique_ptr<TimerHost> m_timers;

    static bool s_bEnabled;
    static QPointer<CSplashWnd> s_pSplashWnd;
    static bool s_bMinimumTimeElapsed;
    static bool s_bStartupComplete;
};
