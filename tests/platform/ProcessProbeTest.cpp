#include "ProcessProbe.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessProbe, SystemProbe)
{
    const SystemProcessProbe probe;
    EXPECT_TRUE(probe.IsProcessAlive(getpid()));
    EXPECT_TRUE(probe.IsProcessAlive(1)); // not ours to signal, but alive

    // None of these may reach kill(): 0 and -1 address process groups, and the large ids
    // would be cut to another process's id.
    const int64_t notOneProcess[] = {0,
                                     -1,
                                     -int64_t(getpid()),
                                     std::numeric_limits<int64_t>::min(),
                                     int64_t(std::numeric_limits<pid_t>::max()) + 1,
                                     (int64_t(1) << 32) + getpid()};
    for (int64_t pid : notOneProcess) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(probe.IsProcessAlive(pid));
        EXPECT_FALSE(ReadProcessStat(pid));
    }
    // This thread's process runs and is not in its exit (PF_EXITING).
    const std::optional<ProcessStat> own = ReadProcessStat(getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->state, 'R');
    EXPECT_EQ(own->flags & 0x4, 0u);
}

TEST(ProcessProbe, AnEndedChildIsNotAliveBeforeOrAfterItIsReaped)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // Wait until it has ended but leave it unreaped: a zombie.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    const SystemProcessProbe probe;
    EXPECT_FALSE(probe.IsProcessAlive(child));
    EXPECT_EQ(ReadProcessStat(child).value_or(ProcessStat{}).state, 'Z');
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(probe.IsProcessAlive(child));
    EXPECT_FALSE(ReadProcessStat(child));
}

TEST(ProcessProbe, ScopedProbeReplacesAndRestores)
{
    const int64_t self = getpid();
    int64_t asked = 0;
    const FunctionProcessProbe fake([&](int64_t pid) {
        asked = pid;
        return pid == 4242;
    });
    {
        ScopedProcessProbe scope(fake);
        EXPECT_TRUE(ProcessProbe::Current().IsProcessAlive(4242));
        EXPECT_EQ(asked, 4242);
        EXPECT_FALSE(ProcessProbe::Current().IsProcessAlive(self));
    }
    EXPECT_TRUE(ProcessProbe::Current().IsProcessAlive(self));
}

} // namespace
