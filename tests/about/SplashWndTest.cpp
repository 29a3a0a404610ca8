// The splash window: shown once, for at least its second and until start-up is complete.
#include "about/SplashWnd.h"
#include "messages/EnglishTexts.h"
#include "FakeTimerHost.h"
#include "StubDevice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PictureDevice : public StubDevice {
public:
    // Supplies a 480 by 320 dark-blue picture, so the size and the pixel colours of the splash can
    // be checked.
    bool LoadSplashBitmap(QPixmap* bitmap) override
    {
        QPixmap picture(480, 320);
        picture.fill(Qt::darkBlue);
        *bitmap = picture;
        return true;
    }
};

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEnglishTexts();
        // The splash keeps static state, so each test resets it and installs a timer factory that
        // keeps a raw pointer to the latest host it hands out; tests then fire its timers by hand.
        CSplashWnd::ResetForTests();
        CSplashWnd::SetTimerHostFactory([this] {
            auto host = std::make_unique<FakeTimerHost>();
            m_timers = host.get();
            return host;
        });
        m_owner.resize(800, 600);
    }
    void TearDown() override
    {
        // Resets again and clears the factory, so no later test meets this test's splash or its
        // factory.
        CSplashWnd::ResetForTests();
        CSplashWnd::SetTimerHostFactory({});
    }

    // Whether a splash shows now (a closed one is gone at the next deferred delete).
    static bool Showing()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return CSplashWnd::Splash() != nullptr;
    }

    PictureDevice m_device;
    QWidget m_owner;
    FakeTimerHost* m_timers = nullptr;
};

TEST_F(SplashTest, StaysForItsSecondAndUntilStartUpIsComplete)
{
    // Both orders are tried: after either event alone the splash still shows, and only the second
    // event closes it.
    enum Step { Complete, Timer };
    const struct {
        Step first, second;
        bool showingAfterFirst;
    } orders[] = {{Complete, Timer, true}, {Timer, Complete, true}};
    for (const auto& order : orders) {
        // Reset inside the loop, so the second order starts with no splash and no memory of the
        // first.
        CSplashWnd::ResetForTests();
        CSplashWnd::EnableSplashScreen(true);
        CSplashWnd::ShowSplashScreen(&m_device, &m_owner);
        ASSERT_TRUE(Showing());
        CSplashWnd* splash = CSplashWnd::Splash();
        EXPECT_EQ(splash->size(), QSize(480, 320));
        EXPECT_TRUE(splash->isVisible());
        // The splash neither activates on show nor takes focus, so start-up keyboard input goes
        // elsewhere.
        EXPECT_TRUE(splash->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(splash->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        // The minimum-time timer is set to 1000 ms.
        EXPECT_EQ(m_timers->Interval(CSplashWnd::kTimerMinimum), 1000u);

        const auto run = [this](Step step) {
            if (step == Complete)
                CSplashWnd::StartupComplete();
            else
                EXPECT_TRUE(m_timers->Fire(CSplashWnd::kTimerMinimum));
        };
        run(order.first);
        EXPECT_EQ(Showing(), order.showingAfterFirst) << order.first;
        run(order.second);
        EXPECT_FALSE(Showing()) << order.first;
    }
}

TEST_F(SplashTest, NoSplashWhenDisabledWithoutPictureOrOnARestart)
{
    StubDevice noPicture;
    const struct {
        bool enabled;
        CRZDevice* device;
    } cases[] = {{false, &m_device}, {true, &noPicture}, {true, nullptr}};
    for (const auto& c : cases) {
        CSplashWnd::ResetForTests();
        CSplashWnd::EnableSplashScreen(c.enabled);
        CSplashWnd::ShowSplashScreen(c.device, &m_owner);
        EXPECT_FALSE(Showing());
        CSplashWnd::StartupComplete(); // harmless without a splash
    }
}

TEST_F(SplashTest, ASecondShowKeepsTheOneSplash)
{
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(&m_device, &m_owner);
    CSplashWnd* first = CSplashWnd::Splash();
    CSplashWnd::ShowSplashScreen(&m_device, &m_owner);
    EXPECT_EQ(CSplashWnd::Splash(), first);
    // The splash is a child of its owner, and a second show adds no second child.
    EXPECT_EQ(m_owner.findChildren<CSplashWnd*>().size(), 1);
}

TEST_F(SplashTest, LaterCallsAreHarmlessOnceTheOwnerIsGone)
{
    // The owner is on the heap so the test can destroy it while the splash shows; the splash goes
    // with it.
    auto owner = std::make_unique<QWidget>();
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(&m_device, owner.get());
    ASSERT_TRUE(Showing());
    owner.reset();
    EXPECT_FALSE(Showing());
    CSplashWnd::StartupComplete();
    EXPECT_FALSE(Showing());
}

TEST_F(SplashTest, CentresOnTheVisibleOwnerElseOnTheScreen)
{
    CSplashWnd::EnableSplashScreen(true);
    // A hidden owner has no useful place, so the splash is centred on the screen's available area.
    CSplashWnd::ShowSplashScreen(&m_device, &m_owner); // the owner is hidden
    ASSERT_TRUE(Showing());
    const QRect screen = m_owner.screen()->availableGeometry();
    EXPECT_EQ(CSplashWnd::Splash()->geometry().center(), screen.center());

    CSplashWnd::ResetForTests();
    CSplashWnd::EnableSplashScreen(true);
    // Once the owner shows, the splash is centred on the owner's frame, not on its client area.
    m_owner.setGeometry(100, 100, 800, 600);
    m_owner.show();
    CSplashWnd::ShowSplashScreen(&m_device, &m_owner);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(CSplashWnd::Splash()->geometry().center(), m_owner.frameGeometry().center());
}

TEST_F(SplashTest, DrawsThePictureAndTheNoticeLine)
{
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(&m_device, &m_owner);
    ASSERT_TRUE(Showing());
    const QImage image = CSplashWnd::Splash()->grab().toImage();
    // A pixel near the top-left corner is the picture's colour.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::darkBlue));
    // White text on the bottom lines only.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white)) {
                ++white;
                // With 320 rows and the bounds 10 and 40, white may appear only below row 270,
                // that is in the bottom 49 rows.
                EXPECT_GT(y, 320 - 10 - 40) << x << "," << y;
            }
    EXPECT_GT(white, 0);
}

} // namespace
