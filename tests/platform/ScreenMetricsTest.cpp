/*
 * Checks that ScreenMetrics::Current reads the primary screen by default, and that
 * ScopedScreenMetrics installs a FixedScreenMetrics object for its lifetime, nesting like a stack
 * and putting back the outer one, or the default, when it ends.
 */
#include "ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(ScreenMetrics, ProductionReadsThePrimaryScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ScreenMetrics& metrics = ScreenMetrics::Current();
    EXPECT_EQ(metrics.PrimaryScreenHeight(), screen->geometry().height());
    EXPECT_EQ(metrics.PrimaryScreenWidth(), screen->geometry().width());
    EXPECT_EQ(metrics.WorkArea(), screen->availableGeometry());
    EXPECT_GT(metrics.PrimaryScreenHeight(), 0);
}

TEST(ScreenMetrics, ScopedMetricsNestAndRestore)
{
    const int qtHeight = ScreenMetrics::Current().PrimaryScreenHeight();
    FixedScreenMetrics tall(1280, 918);
    FixedScreenMetrics shortScreen(1280, 917, QRect(0, 0, 1280, 877));
    {
        ScopedScreenMetrics outer(tall);
        EXPECT_EQ(ScreenMetrics::Current().PrimaryScreenHeight(), 918);
        // With no work area given, the fixed metrics use the whole screen rectangle as the work
        // area.
        EXPECT_EQ(ScreenMetrics::Current().WorkArea(), QRect(0, 0, 1280, 918));
        {
            ScopedScreenMetrics inner(shortScreen);
            EXPECT_EQ(ScreenMetrics::Current().PrimaryScreenHeight(), 917);
            EXPECT_EQ(ScreenMetrics::Current().WorkArea().height(), 877);
        }
        // A change to the installed object shows at once.
        tall.SetWorkArea(QRect(0, 30, 1280, 888));
        EXPECT_EQ(ScreenMetrics::Current().WorkArea(), QRect(0, 30, 1280, 888));
    }
    // The height was read before any scope, so this shows the last scope to end restored the
    // default source.
    EXPECT_EQ(ScreenMetrics::Current().PrimaryScreenHeight(), qtHeight);
}

} // namespace
