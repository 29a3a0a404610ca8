#include "ProcessProbe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <sys/types.h>

namespace {

std::atomic<const ProcessProbe*> g_current{nullptr};

} // namespace

std::optional<ProcessStat> ReadProcessStat(int64_t pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return std::nullopt;
    char buffer[512];
    const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    // "pid (name) state ppid pgrp session tty tpgid flags ...": the name may hold blanks
    // and ")" itself, so the fields are counted from the last ")".
    const std::string stat(buffer, n);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return std::nullopt;
    ProcessStat result;
    result.state = stat[close + 2];
    unsigned long long flags = 0;
    if (std::sscanf(stat.c_str() + close + 3, "%*d %*d %*d %*d %*d %llu", &flags) == 1)
        result.flags = flags;
    return result;
}

const ProcessProbe& ProcessProbe::Current()
{
    static const SystemProcessProbe systemProbe;
    const ProcessProbe* probe = g_current.load();
    return probe ? *probe : systemProbe;
}

void ProcessProbe::SetCurrent(const ProcessProbe* probe)
{
    g_current.store(probe);
}

bool SystemProcessProbe::IsProcessAlive(int64_t pid) const
{
    // kill() with 0 or a negative id addresses whole process groups, and a truncated
    // id another process: such ids must never reach it.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (kill(pid_t(pid), 0) != 0 && errno != EPERM) // EPERM: alive, but not ours
        return false;
    // A zombie has ended; only its exit status is left for its parent to collect.
    const char state = ReadProcessStat(pid).value_or(ProcessStat{}).state;
    return state != 'Z' && state != 'X';
}

ScopedProcessProbe::ScopedProcessProbe(const ProcessProbe& probe) : m_previous(g_current.load())
{
    ProcessProbe::SetCurrent(&probe);
}

ScopedProcessProbe::~ScopedProcessProbe()
{
    ProcessProbe::SetCurrent(m_previous);
}
