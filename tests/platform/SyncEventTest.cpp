#include "SyncEvent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(SyncEvent, AutoResetKeepsAnEarlySetForOneWaiter)
{
    SyncEvent event;
    event.Set();
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::Signalled);
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::TimedOut);
}

TEST(SyncEvent, ManualResetStaysSetUntilReset)
{
    SyncEvent event(SyncEvent::Mode::ManualReset, true);
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::Signalled);
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::Signalled);
    event.Reset();
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::TimedOut);
}

TEST(SyncEvent, AbortReleasesABlockedWaiterAndLaterOnesUntilRearmed)
{
    SyncEvent event;
    SyncEvent started(SyncEvent::Mode::ManualReset);
    SyncEvent::WaitResult result = SyncEvent::WaitResult::Signalled;
    std::thread waiter([&] {
        started.Set();
        result = event.Wait();
    });
    ASSERT_EQ(started.WaitFor(5000), SyncEvent::WaitResult::Signalled);
    event.Abort();
    waiter.join();
    EXPECT_EQ(result, SyncEvent::WaitResult::Aborted);
    EXPECT_EQ(event.WaitFor(1000), SyncEvent::WaitResult::Aborted);
    event.Rearm();
    EXPECT_EQ(event.WaitFor(0), SyncEvent::WaitResult::TimedOut);
}

TEST(SyncEvent, OneSetFreesOneAutoResetWaiter)
{
    SyncEvent event;
    SyncEvent done(SyncEvent::Mode::ManualReset);
    std::atomic<int> freed = 0;
    std::thread a([&] {
        if (event.WaitFor(10000) == SyncEvent::WaitResult::Signalled)
            ++freed;
        done.Set();
    });
    std::thread b([&] {
        if (event.WaitFor(10000) == SyncEvent::WaitResult::Signalled)
            ++freed;
        done.Set();
    });
    event.Set();
    ASSERT_EQ(done.WaitFor(10000), SyncEvent::WaitResult::Signalled);
    EXPECT_EQ(freed.load(), 1);
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(freed.load(), 2);
}
