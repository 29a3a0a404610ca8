/*
 * Checks is_os_version_or_later against the default source and against fixed versions swapped in
 * case by case. ScopedOsVersion installs a source through OsVersionSource::SetCurrent for as long
 * as it lives and puts nullptr back when it ends. That way each row's FixedOsVersionSource is
 * current only while its one check runs.
 */
#include "OsVersion.h"
#include "Parvel.h"

#include <gtest/gtest.h>

namespace {

// Scopes don't nest: the destructor sets nullptr rather than restoring whatever source was current
// before.
class ScopedOsVersion {
public:
    explicit ScopedOsVersion(const OsVersionSource& source) { OsVersionSource::SetCurrent(&source); }
    ~ScopedOsVersion() { OsVersionSource::SetCurrent(nullptr); }
};

} // namespace

TEST(OsVersion, ProductionSourceIsTheSystemTheProgramWasWrittenFor)
{
    // With no source installed, the answers are those of an NT 10.0 system: 5.1 and 10.0 pass,
    // 10.1 fails, and a non-NT request fails.
    EXPECT_TRUE(is_os_version_or_later(true, 5, 1, 0));
    EXPECT_TRUE(is_os_version_or_later(true, 10, 0, 0));
    EXPECT_FALSE(is_os_version_or_later(true, 10, 1, 0));
    EXPECT_FALSE(is_os_version_or_later(false, 4, 0, 0));
}

TEST(OsVersion, ComparesPlatformVersionAndServicePack)
{
    const OsVersion nt6_1{VER_PLATFORM_WIN32_NT, 6, 1};
    const OsVersion win4_10{VER_PLATFORM_WIN32_WINDOWS, 4, 10};
    struct Case {
        const char* what;
        std::optional<OsVersion> version;
        std::optional<uint32_t> servicePack;
        bool nt;
        uint32_t major, minor, servicePackMin;
        bool expected;
    };
    // Major decides first, then minor, then the service pack's low word: a 6.0 request passes
    // against 6.1 whatever service pack it asks, and 0xFFFF0300 passes a 0x0200 minimum on its
    // 0x0300. An unreadable service pack fails only when a nonzero minimum is asked.
    const Case cases[] = {
        {"major below", nt6_1, 0, true, 7, 0, 0, false},
        {"major above", nt6_1, 0, true, 5, 9, 9, true},
        {"minor below", nt6_1, 0, true, 6, 2, 0, false},
        {"minor above", nt6_1, 0, true, 6, 0, 5, true},
        {"equal, no service pack asked", nt6_1, std::nullopt, true, 6, 1, 0, true},
        {"service pack unreadable", nt6_1, std::nullopt, true, 6, 1, 1, false},
        {"service pack low", nt6_1, 0x0100, true, 6, 1, 0x0200, false},
        {"service pack equal", nt6_1, 0x0100, true, 6, 1, 0x0100, true},
        {"service pack high (low word counts)", nt6_1, 0xFFFF0300, true, 6, 1, 0x0200, true},
        {"platform mismatch: NT asked", win4_10, 0, true, 4, 0, 0, false},
        {"platform mismatch: not NT asked", nt6_1, 0, false, 4, 0, 0, false},
        {"not NT ignores the service pack", win4_10, std::nullopt, false, 4, 10, 3, true},
        {"version unreadable", std::nullopt, 0, true, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The source is declared before the scope, so it outlives the scope that points at it.
        const FixedOsVersionSource source(c.version, c.servicePack);
        ScopedOsVersion scope(source);
        EXPECT_EQ(is_os_version_or_later(c.nt, c.major, c.minor, c.servicePackMin), c.expected) << c.what;
    }
}
