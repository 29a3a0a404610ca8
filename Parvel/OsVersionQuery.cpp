/*
 * Answers whether the system that OsVersionSource reports is of the asked platform class and at
 * least the asked major.minor version; the service pack counts only for NT and only when a minimum
 * is given.
 */
#include "OsVersion.h"
#include "Parvel.h"

bool is_os_version_or_later(bool nt, uint32_t major, uint32_t minor, uint32_t servicePackMin)
{
    const OsVersionSource& source = OsVersionSource::Current();
    const auto version = source.Version();
    if (!version)
        return false;
    if (version->platformId != (nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS))
        return false;
    // Versions compare step by step: a system at 6.0 asked about 5.1 gives true here, and the
    // service pack is reached only when major and minor match exactly.
    if (version->major != major)
        return version->major > major;
    if (version->minor != minor)
        return version->minor > minor;
    if (servicePackMin == 0 || version->platformId != VER_PLATFORM_WIN32_NT)
        return true;
    const auto servicePack = source.ServicePack();
    // Only the low 16 bits of the service-pack value are compared.
    return servicePack && (*servicePack & 0xFFFF) >= servicePackMin;
}
