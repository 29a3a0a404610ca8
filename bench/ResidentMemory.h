#pragma once

// The process's resident memory from /proc/self/status, for the benchmarks that report
// how much a run needed: "VmRSS" now, "VmHWM" its peak so far (kB; 0 when unknown).
#include <fstream>
#include <string>

inline long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}
