/*
 * Gives the version answer from a test source when one is set, else from the fixed production one.
 */
#include "OsVersion.h"

#include <atomic>

namespace {

const FixedOsVersionSource g_production(OsVersion{VER_PLATFORM_WIN32_NT, 10, 0}, 0u);
std::atomic<const OsVersionSource*> g_current{nullptr};

} // namespace

const OsVersionSource& OsVersionSource::Current()
{
    const OsVersionSource* source = g_current.load();
    // Nullptr means no override.
    return source ? *source : g_production;
}

void OsVersionSource::SetCurrent(const OsVersionSource* source)
{
    g_current.store(source);
}
