#pragma once

// The program's own debug log. main() holds an AppDebugLogOwner for the whole run: it is
// made before anything else and destroyed last, after the device plug-in is unloaded, so
// every part of the program may write to AppDebugLog() at any time.
#include "CpxDebugLog.h"

#include <memory>

// The instance of the innermost live owner. Outside every owner (code running before
// or after main's owner, tests that never make one) it is a silent instance with the
// start-up values, never destroyed, so a stray line cannot touch a dead object.
CpxDebugLog& AppDebugLog();

// Writes one printf-style line of category to AppDebugLog(): the category is in force
// for this line alone, as if a Writer scope held just this line. Where a category must
// cover several lines or the calls between them, open a Writer scope instead.
void AppLog(uint32_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Builds the program's instance with its start-up values: debugger target, the shared
// log file name, mask 0, current bits 0, append; nothing is written until start-up
// sets the installation values. Owners nest: a test that makes one gets a fresh
// instance, and the one before it is back when it ends.
class AppDebugLogOwner {
public:
    AppDebugLogOwner();
    AppDebugLogOwner(const AppDebugLogOwner&) = delete;
    AppDebugLogOwner& operator=(const AppDebugLogOwner&) = delete;
    ~AppDebugLogOwner();

private:
    std::unique_ptr<CpxDebugLog> m_log;
    CpxDebugLog* m_previous;
};
