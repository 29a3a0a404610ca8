#include "TimerHost.h"
#include "FakeTimerHost.h"
#include "PumpUntil.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

namespace {

using Tick = std::pair<uint64_t, uint32_t>; // (time, timer id)

// Records each tick with its time; per-id actions stand for the owner's OnTimer.
struct TickLog {
    FakeTimerHost host;
    std::vector<Tick> ticks;
    std::map<uint32_t, std::function<void()>> onTick;

    TickLog()
    {
        host.SetTickHandler([this](uint32_t id) {
            ticks.emplace_back(host.Now(), id);
            if (const auto it = onTick.find(id); it != onTick.end())
                it->second();
        });
    }
};

} // namespace

// The FakeTimerHost cases check the fake alone; they stay here because the shell, playback
// and key-log view suites all run on it.
TEST(FakeTimerHost, AdvanceDeliversEveryDueTickInDueOrder)
{
    TickLog log;
    log.host.SetTimer(2, 30);
    log.host.SetTimer(3, 20);
    log.host.SetTimer(200, 500);
    EXPECT_EQ(log.host.AdvanceBy(60), 5);
    // At 60 both are due: timer 2 was rescheduled (at 30) before timer 3 (at 40).
    EXPECT_EQ(log.ticks, (std::vector<Tick>{{20, 3}, {30, 2}, {40, 3}, {60, 2}, {60, 3}}));
    EXPECT_EQ(log.host.Now(), 60u);
    log.ticks.clear();
    log.host.AdvanceBy(440);
    EXPECT_EQ(std::count(log.ticks.begin(), log.ticks.end(), Tick(500, 200)), 1);
    EXPECT_EQ(log.ticks.size(), 14u + 22u + 1u);
}

TEST(FakeTimerHost, IntervalsAndRestarts)
{
    TickLog log;
    log.host.SetTimer(4, 0);
    EXPECT_EQ(log.host.Interval(4), 10u) << "0 ms counts as 10 ms";
    log.host.SetTimer(5, 100);
    log.host.AdvanceBy(50);
    log.host.SetTimer(5, 100); // restarts from now
    log.host.KillTimer(4);
    log.host.AdvanceBy(99);
    EXPECT_EQ(log.ticks.size(), 5u) << "timer 4 only, five times in 50 ms";
    log.host.AdvanceBy(1);
    EXPECT_EQ(log.ticks.back(), Tick(150, 5));
    log.host.SetTimer(5, 20); // a new interval for an active timer
    log.host.AdvanceBy(40);
    EXPECT_EQ(log.ticks.back(), Tick(190, 5));
}

TEST(FakeTimerHost, HandlersMaySetAndKillTimersWhileTheClockAdvances)
{
    TickLog log;
    FakeTimerHost& host = log.host;
    // One-shot use as the main window makes of its timers: the handler kills its own
    // timer, then starts another; timer 3 kills timer 4 before it falls due.
    log.onTick[2] = [&] {
        host.KillTimer(2);
        host.SetTimer(3, 15);
    };
    log.onTick[3] = [&] {
        host.KillTimer(4);
        host.SetTimer(3, 100); // re-arms itself with a longer interval
    };
    log.onTick[6] = [&] { host.SetTimer(6, 10); }; // restarts itself every tick
    host.SetTimer(2, 10);
    host.SetTimer(4, 30);
    host.SetTimer(6, 25);
    host.AdvanceBy(130);
    // At 25 timer 6 comes first: it was scheduled before timer 3 was set.
    EXPECT_EQ(log.ticks, (std::vector<Tick>{{10, 2},
                                            {25, 6},
                                            {25, 3},
                                            {35, 6},
                                            {45, 6},
                                            {55, 6},
                                            {65, 6},
                                            {75, 6},
                                            {85, 6},
                                            {95, 6},
                                            {105, 6},
                                            {115, 6},
                                            {125, 3},
                                            {125, 6}}));
    EXPECT_FALSE(host.IsTimerActive(2));
    EXPECT_FALSE(host.IsTimerActive(4));
    EXPECT_TRUE(host.IsTimerActive(3));
}

TEST(FakeTimerHost, FireTicksOnlyActiveTimersAndRestartsTheirPeriod)
{
    TickLog log;
    EXPECT_FALSE(log.host.Fire(5));
    log.host.SetTimer(5, 1000);
    log.host.AdvanceBy(600);
    EXPECT_TRUE(log.host.Fire(5));
    EXPECT_EQ(log.host.DueAt(5), 1600u);
    log.host.KillTimer(5);
    EXPECT_FALSE(log.host.Fire(5));
    EXPECT_EQ(log.ticks, std::vector<Tick>{Tick(600, 5)});
}

TEST(FakeTimerHost, RecordsCallsAndKillReportsWhetherTheTimerRan)
{
    FakeTimerHost host;
    host.SetTimer(200, 500);
    EXPECT_TRUE(host.KillTimer(200));
    EXPECT_FALSE(host.KillTimer(200));
    EXPECT_EQ(host.Calls(),
              (std::vector<FakeTimerHost::Call>{FakeTimerHost::Set(200, 500), FakeTimerHost::Kill(200),
                                                FakeTimerHost::Kill(200)}));
}

TEST(QtTimerHost, RepeatsUntilTheHandlerKillsItsOwnTimer)
{
    QtTimerHost host;
    std::map<uint32_t, int> ticks;
    host.SetTickHandler([&](uint32_t id) {
        ++ticks[id];
        if (id == 2 && ticks[2] == 3)
            EXPECT_TRUE(host.KillTimer(2));
    });
    host.SetTimer(2, 0);
    ASSERT_TRUE(PumpUntil([&] { return ticks[2] == 3; }));
    EXPECT_FALSE(host.IsTimerActive(2));
    // A witness timer of the same interval ticking twice proves timer 2 stays quiet.
    host.SetTimer(5, 10);
    ASSERT_TRUE(PumpUntil([&] { return ticks[5] >= 2; }));
    EXPECT_EQ(ticks[2], 3);
    host.KillTimer(5);
}

TEST(QtTimerHost, SettingAnActiveIdRestartsItWithTheNewInterval)
{
    QtTimerHost host;
    std::vector<uint32_t> ticks;
    host.SetTickHandler([&](uint32_t id) { ticks.push_back(id); });
    host.SetTimer(6, 600000);
    EXPECT_TRUE(host.IsTimerActive(6));
    host.SetTimer(6, 10);
    ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 2; }));
    EXPECT_EQ(ticks[0], 6u);
    EXPECT_TRUE(host.KillTimer(6));
    EXPECT_FALSE(host.KillTimer(6));
    EXPECT_FALSE(host.IsTimerActive(6));
}

TEST(QtTimerHost, AHandlerKillingAnotherTimerStopsItsTicksEvenWhenDue)
{
    QtTimerHost host;
    std::map<uint32_t, int> ticks;
    host.SetTickHandler([&](uint32_t id) {
        ++ticks[id];
        // Whichever of 2 and 3 ticks first kills the other, though both fall due together.
        if (id == 2 || id == 3) {
            host.KillTimer(id == 2 ? 3 : 2);
            host.KillTimer(id);
        }
    });
    host.SetTimer(2, 10);
    host.SetTimer(3, 10);
    host.SetTimer(4, 10);
    ASSERT_TRUE(PumpUntil([&] { return ticks[4] >= 3; }));
    EXPECT_EQ(ticks[2] + ticks[3], 1);
}
