#pragma once

// The trace facility: one line per interesting call or result, written only when the
// line's category is switched on, to the debugger (standard error here), to a log file
// beside the program, or to both. The program and the device plug-in each hold an
// instance; both write the same file, each opening it only for one line.
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// Categories: bits of the current bits and of the mask.
inline constexpr uint32_t LOGFLAG_DEVICE = 0x2;
inline constexpr uint32_t LOGFLAG_FRAME = 0x8;
inline constexpr uint32_t LOGFLAG_KEYINPUT = 0x10000;
inline constexpr uint32_t LOGFLAG_KEYREQUEST = 0x20000; // always with LOGFLAG_ENGINECALL
inline constexpr uint32_t LOGFLAG_ENGINECALL = 0x1000000;
inline constexpr uint32_t LOGFLAG_ENGINECALLBACK = 0x2000000;
inline constexpr uint32_t LOGFLAG_WRAPPER = 0x8000000;

// Targets.
inline constexpr uint32_t LOGTARGET_DEBUGGER = 0x1;
inline constexpr uint32_t LOGTARGET_FILE = 0x2;

// The program and the plug-in write the same file beside the program.
inline constexpr char kDebugLogFileName[] = "CRZ608App.log";

class CpxDebugLog {
public:
    // The path is the program's folder followed by fileName, or fileName alone when the
    // program's path is unknown. With append false the first line written empties the
    // file; every later line is appended.
    CpxDebugLog(uint32_t targets, const char* fileName, uint32_t mask, uint32_t bits, bool append);
    CpxDebugLog(const CpxDebugLog&) = delete;
    CpxDebugLog& operator=(const CpxDebugLog&) = delete;
    virtual ~CpxDebugLog();

    // Writes one printf-style line when targets is non-zero and (mask AND current bits)
    // is non-zero. The formatted text is cut at 1023 bytes; a formatting error writes
    // nothing. Arguments are checked against the format: "%08x" takes a 32-bit value,
    // so a pointer is logged by its low 32 bits, cast explicitly
    // (uint32_t(reinterpret_cast<uintptr_t>(p))).
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writes one line as Log does, judged as if category were added to the current bits
    // for this line alone: what a Writer scope holding nothing but this line does. The
    // current bits are never changed, so no other thread's line is judged by category.
    void LogV(uint32_t category, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

    void SetWriteFlag(uint32_t bits);
    uint32_t GetWriteFlag() const;
    void SetReadFlag(uint32_t mask);
    void SetTarget(uint32_t targets);

    // Appends one finished line to the log file; the text is data, never a format. Each
    // line feed becomes CR LF. If the file cannot be opened, nothing is written and
    // nothing is reported.
    void WriteToFile(std::string_view text);

    const std::string& LogFilePath() const { return m_path; }

    // Receives the lines meant for the debugger, for every instance in the process. The
    // default writes each line to standard error in one write; an empty sink restores
    // it. A sink may be called from several threads at once.
    using DebuggerSink = std::function<void(std::string_view line)>;
    static void SetDebuggerSink(DebuggerSink sink);

    // Opens a category for the length of a scope: lines written inside it, by any
    // thread, are judged by the union of the categories in force. The current bits are
    // one value per instance shared by all threads; reading and setting them are two
    // separately locked steps, and the scope's end restores the value it saw at its
    // start, whatever other threads did meanwhile.
    class Writer {
    public:
        Writer(CpxDebugLog& log, uint32_t category);
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        virtual ~Writer();

    private:
        CpxDebugLog& m_log;
        const uint32_t m_saved;
    };

private:
    uint32_t m_bits;
    uint32_t m_mask;
    uint32_t m_targets;
    const std::string m_path;
    // 'w' until the first line has been written to the file, then 'a'.
    char m_mode;
    mutable std::recursive_mutex m_lock;
};
