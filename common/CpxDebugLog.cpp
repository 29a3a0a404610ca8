#include "CpxDebugLog.h"

#include "ProgramFolder.h"

#include <QFile>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Every instance in the process shares the debugger, as they would share one debugger
// output. Held in a never-destroyed object so that a line written during static
// destruction still finds it.
struct DebuggerSinkSlot {
    std::mutex lock;
    std::shared_ptr<const CpxDebugLog::DebuggerSink> sink;
};

DebuggerSinkSlot& SinkSlot()
{
    static auto* slot = new DebuggerSinkSlot;
    return *slot;
}

// One write per line, so lines of different threads and instances never mix on the
// terminal.
void WriteToStandardError(std::string_view line)
{
    ssize_t written;
    do {
        written = ::write(STDERR_FILENO, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
}

void SendToDebugger(std::string_view line)
{
    std::shared_ptr<const CpxDebugLog::DebuggerSink> sink;
    {
        DebuggerSinkSlot& slot = SinkSlot();
        std::lock_guard lock(slot.lock);
        sink = slot.sink;
    }
    if (sink)
        (*sink)(line);
    else
        WriteToStandardError(line);
}

std::string LogPath(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    const QString folder = ProgramFolder();
    if (folder.isEmpty())
        return name;
    return QFile::encodeName(folder).toStdString() + name;
}

// The log file is written as a text-mode file would be: every line feed as CR LF.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

CpxDebugLog::CpxDebugLog(uint32_t targets, const char* fileName, uint32_t mask, uint32_t bits, bool append)
    : m_bits(bits), m_mask(mask), m_targets(targets), m_path(LogPath(fileName)), m_mode(append ? 'a' : 'w')
{
}

CpxDebugLog::~CpxDebugLog()
{
    // A line still being written on another thread finishes before the lock goes.
    std::lock_guard lock(m_lock);
}

void CpxDebugLog::Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(0, format, args);
    va_end(args);
}

void CpxDebugLog::LogV(uint32_t category, const char* format, va_list args)
{
    std::lock_guard lock(m_lock);
    if (m_targets == 0 || (m_mask & (m_bits | category)) == 0)
        return;

    char text[1024];
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    // A broken line is worse than none.
    if (length < 0)
        return;

    // The line ends at its first NUL, as a C string does for both targets.
    const std::string_view line(text);
    if (m_targets & LOGTARGET_DEBUGGER)
        SendToDebugger(line);
    if (m_targets & LOGTARGET_FILE)
        WriteToFile(line);
}

void CpxDebugLog::SetWriteFlag(uint32_t bits)
{
    std::lock_guard lock(m_lock);
    m_bits = bits;
}

uint32_t CpxDebugLog::GetWriteFlag() const
{
    std::lock_guard lock(m_lock);
    return m_bits;
}

void CpxDebugLog::SetReadFlag(uint32_t mask)
{
    std::lock_guard lock(m_lock);
    m_mask = mask;
}

void CpxDebugLog::SetTarget(uint32_t targets)
{
    std::lock_guard lock(m_lock);
    m_targets = targets;
}

void CpxDebugLog::WriteToFile(std::string_view text)
{
    std::lock_guard lock(m_lock);
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    if (m_mode == 'w')
        flags |= O_TRUNC;
    const int fd = ::open(m_path.c_str(), flags, 0644);
    if (fd < 0)
        return;

    // The plug-in's instance writes the same file without our lock: one write on an
    // O_APPEND descriptor keeps each line whole and in the order written.
    const std::string line = WithCrLf(text);
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    m_mode = 'a';
}

void CpxDebugLog::SetDebuggerSink(DebuggerSink sink)
{
    auto shared = sink ? std::make_shared<const DebuggerSink>(std::move(sink)) : nullptr;
    DebuggerSinkSlot& slot = SinkSlot();
    std::lock_guard lock(slot.lock);
    slot.sink = std::move(shared);
}

CpxDebugLog::Writer::Writer(CpxDebugLog& log, uint32_t category) : m_log(log), m_saved(log.GetWriteFlag())
{
    m_log.SetWriteFlag(m_saved | category);
}

CpxDebugLog::Writer::~Writer()
{
    m_log.SetWriteFlag(m_saved);
}
