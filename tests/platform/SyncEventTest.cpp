/*
 * Tests SyncEvent's auto-reset and manual-reset modes, its timed waits, and an abort state that
 * only Rearm clears. The threaded cases check that one Set frees exactly one auto-reset waiter,
 * and that Abort reaches a waiter already blocked, which is confirmed by reading the thread's
 * state from /proc before aborting.
 */
#include "SyncEvent.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether the thread sleeps in the kernel: the state field of /proc/self/task/<id>/stat.
bool Sleeping(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The last parenthesis, not the first, ends the name even if the name holds one; the state
    // letter sits two characters after it, past a single blank.
    const qsizetype end = text.lastIndexOf(')'); // the name may hold blanks
    return end >= 0 && text.mid(end + 2, 1) == "S";
}

bool UntilSleeping(pid_t thread)
{
    // Gives up after five seconds, so a waiter that never sleeps fails the test instead of hanging
    // it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Sleeping(thread)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(SyncEvent, AutoResetKeepsAnEarlySetForOneWaiter)
{
    SyncEvent event;
    event.Set();
    // A Set made before any wait is kept for the first wait, which consumes it; the second then
    // finds nothing.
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
    // Starts as Signalled so the check below shows Wait really returned Aborted.
    SyncEvent::WaitResult result = SyncEvent::WaitResult::Signalled;
    std::atomic<pid_t> thread{0};
    std::thread waiter([&] {
        thread = gettid();
        started.Set();
        result = event.Wait();
    });
    ASSERT_EQ(started.WaitFor(5000), SyncEvent::WaitResult::Signalled);
    // Abort comes only once the waiter sleeps in its wait (the one blocking call left to
    // it), so what is released is a blocked waiter, not a late one.
    ASSERT_TRUE(UntilSleeping(thread));
    event.Abort();
    waiter.join();
    EXPECT_EQ(result, SyncEvent::WaitResult::Aborted);
    // Abort persists: later waits return Aborted at once until Rearm, after which the event is
    // unset.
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
    // Only one waiter was freed; the second Set frees the other, and the count of two shows it
    // went free, not by timeout.
    EXPECT_EQ(freed.load(), 1);
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(freed.load(), 2);
}
