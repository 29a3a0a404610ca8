#pragma once

// Whether a process id still names a running process: the restart waits for the old
// instance to end by polling this. One seam, so that tests decide when a process "ends";
// production asks the kernel. Thread-safe.
#include <cstdint>
#include <functional>
#include <optional>

class ProcessProbe {
public:
    virtual ~ProcessProbe() = default;
    virtual bool IsProcessAlive(int64_t pid) const = 0;

    // The probe in use: the one set last, else the system one.
    static const ProcessProbe& Current();
    // Not owned; nullptr goes back to the system probe.
    static void SetCurrent(const ProcessProbe* probe);
};

// What the kernel's process table says of a process: its state letter ('Z' for a process
// that has ended and waits for its parent, 'X' for one being removed) and its flags (the
// kernel's PF_ bits). Nothing when the id can name no single process or its entry cannot
// be read (no such process, no /proc).
struct ProcessStat {
    char state = 0;
    uint64_t flags = 0;
};
std::optional<ProcessStat> ReadProcessStat(int64_t pid);

// Asks the kernel without signalling the process. An id that names no single process
// (zero, negative, beyond the kernel's range) is never alive, and a process that has
// ended but is not yet reaped by its parent counts as ended.
class SystemProcessProbe final : public ProcessProbe {
public:
    bool IsProcessAlive(int64_t pid) const override;
};

// Answers from a function, for tests. The function may be called from any thread.
class FunctionProcessProbe final : public ProcessProbe {
public:
    explicit FunctionProcessProbe(std::function<bool(int64_t)> isAlive) : m_isAlive(std::move(isAlive)) {}
    bool IsProcessAlive(int64_t pid) const override { return m_isAlive(pid); }

private:
    std::function<bool(int64_t)> m_isAlive;
};

// Installs a probe for one scope and puts back the one before.
class ScopedProcessProbe {
public:
    explicit ScopedProcessProbe(const ProcessProbe& probe);
    ~ScopedProcessProbe();
    ScopedProcessProbe(const ScopedProcessProbe&) = delete;
    ScopedProcessProbe& operator=(const ScopedProcessProbe&) = delete;

private:
    const ProcessProbe* m_previous;
};
