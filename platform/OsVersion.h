#pragma once

// What the program is told about the operating system when it asks for a version: the
// platform class, major and minor version and the service-pack level, as the system the
// program was written for reports them. On Linux a kernel version would mean nothing to
// the callers, so the production source always reports an NT-class platform, version
// 10.0, service pack 0. Tests replace the source to play any answer, failures included.
#include <cstdint>
#include <optional>

inline constexpr uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OsVersion {
    uint32_t platformId = VER_PLATFORM_WIN32_NT;
    uint32_t major = 10;
    uint32_t minor = 0;
};

class OsVersionSource {
public:
    virtual ~OsVersionSource() = default;
    // Empty when the version cannot be read.
    virtual std::optional<OsVersion> Version() const = 0;
    // The installed service-pack level; empty when it cannot be read.
    virtual std::optional<uint32_t> ServicePack() const = 0;

    // The source in use: the one set last, else the production one.
    static const OsVersionSource& Current();
    // Not owned; nullptr goes back to the production source.
    static void SetCurrent(const OsVersionSource* source);
};

// A source that answers with fixed values; an empty value plays a failed query.
class FixedOsVersionSource final : public OsVersionSource {
public:
    FixedOsVersionSource(std::optional<OsVersion> version, std::optional<uint32_t> servicePack)
        : m_version(version), m_servicePack(servicePack)
    {
    }
    std::optional<OsVersion> Version() const override { return m_version; }
    std::optional<uint32_t> ServicePack() const override { return m_servicePack; }

private:
    std::optional<OsVersion> m_version;
    std::optional<uint32_t> m_servicePack;
};
