/*
 * All calls to AppDebugLog go to the innermost live owner's log, through one process-wide atomic
 * pointer. Outside every owner they go to a fallback instance that is never freed. An owner
 * installs its log when made and puts back the one before it when destroyed, so owners must end in
 * reverse order.
 */
#include "base/AppDebugLog.h"

#include <atomic>
#include <cstdarg>

namespace {

// Read from the engine's threads too; owners change only while no other thread runs.
std::atomic<CpxDebugLog*> g_current{nullptr};

std::unique_ptr<CpxDebugLog> MakeAppDebugLog()
{
    return std::make_unique<CpxDebugLog>(LOGTARGET_DEBUGGER, kDebugLogFileName, 0, 0, true);
}

CpxDebugLog& OutsideOwnerLog()
{
    // The instance is released and never deleted, so it outlives static destruction.
    static CpxDebugLog* const log = MakeAppDebugLog().release();
    return *log;
}

} // namespace

CpxDebugLog& AppDebugLog()
{
    if (CpxDebugLog* log = g_current.load(std::memory_order_acquire))
        return *log;
    return OutsideOwnerLog();
}

void AppLog(uint32_t category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppDebugLog().LogV(category, format, args);
    va_end(args);
}

// The previous pointer is saved before the store, so that the destructor can restore it.
AppDebugLogOwner::AppDebugLogOwner() : m_log(MakeAppDebugLog()), m_previous(g_current.load())
{
    g_current.store(m_log.get(), std::memory_order_release);
}

AppDebugLogOwner::~AppDebugLogOwner()
{
    g_current.store(m_previous, std::memory_order_release);
}
