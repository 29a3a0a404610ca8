#pragma once

// The stand-in engine's project file, as the suites, fuzz targets and benchmarks write it
// beside a copy of the installed emulator data: no boot, compute or add-in delay, a play that
// stops at an error, and no lock watchdog. Header-only, so the benchmarks and fuzz targets
// that link no test support can write it too.
#include <QFile>
#include <QString>
#include <map>
#include <string>

// The project's text; a key named in `values` (any key of the file, as "BootMs") takes that
// value, and `faults` are the [Faults] section's lines.
inline std::string StandInProjectText(const std::map<std::string, std::string>& values = {},
                                      const std::string& faults = {})
{
    std::map<std::string, std::string> v{{"Format", "JornStandIn 1"},
                                         {"ModelFile", "TM214.dlm"},
                                         {"RamImage", "Qelvo2RAM.mem"},
                                         {"CpuImage", "Qelvo2RAMCPU.mem"},
                                         {"OSVersion", ""},
                                         {"BootMs", "0"},
                                         {"ComputeMs", "0"},
                                         {"StopPlayOnError", "1"},
                                         {"DelayMs", "0"},
                                         {"TerminateGraceMs", "2000"},
                                         {"LockWatchdogMs", "0"}};
    for (const auto& [key, value] : values)
        v[key] = value;
    return "[Project]\nFormat=" + v["Format"] + "\nModelFile=" + v["ModelFile"] +
           "\nRamImage=" + v["RamImage"] + "\nCpuImage=" + v["CpuImage"] +
           "\n[Calculator]\nOSVersion=" + v["OSVersion"] + "\nBootMs=" + v["BootMs"] +
           "\nComputeMs=" + v["ComputeMs"] + "\n[KeyLog]\nStopPlayOnError=" + v["StopPlayOnError"] +
           "\n[Addin]\nDelayMs=" + v["DelayMs"] + "\n[Engine]\nTerminateGraceMs=" + v["TerminateGraceMs"] +
           "\nLockWatchdogMs=" + v["LockWatchdogMs"] + "\n[Faults]\n" + faults;
}

// Writes the project's text to `path`, replacing what was there. False when it could not.
inline bool WriteStandInProject(const QString& path, const std::map<std::string, std::string>& values = {},
                                const std::string& faults = {})
{
    const std::string text = StandInProjectText(values, faults);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), qint64(text.size())) == qint64(text.size());
}
