// The configured update host: what counts as one, the addresses formed from it, and
// where it is read.
#include "update/UpdateAddress.h"
#include "settings/RZ608_Params.h"
#include "TempSettings.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs raw text with the authority ParseUpdateHost must return, and nullptr means it
// must return no value. Accepted hosts come back lower-cased, and a port loses its leading zeros,
// so "a.b:0443" becomes "a.b:443". Refused: a scheme, path, user part, query, fragment or
// whitespace; port 0, port 65536, an empty port or a signed port; empty or hyphen-led labels;
// non-ASCII; bracketed IPv6; numeric forms that are not four plain dotted decimals. "0x11" alone
// is refused, yet "0x11.example" is accepted.
TEST(UpdateHostTest, OnlyAHostOrAddressWithAnOptionalPortCounts)
{
    struct Case {
        const char* text;
        const char* authority; // nullptr: not a host
    };
    const Case cases[] = {
        {"updates.example.org", "updates.example.org"},
        {"Updates.Example.ORG", "updates.example.org"},
        {"127.0.0.1:8443", "127.0.0.1:8443"},
        {"localhost:1", "localhost:1"},
        {"host-1.example:65535", "host-1.example:65535"},
        {"a.b:0443", "a.b:443"},
        {"", nullptr},
        {"https://updates.example.org", nullptr},
        {"updates.example.org/", nullptr},
        {"updates.example.org/path", nullptr},
        {"user@updates.example.org", nullptr},
        {"updates.example.org?x=1", nullptr},
        {"updates.example.org#x", nullptr},
        {" updates.example.org", nullptr},
        {"updates example.org", nullptr},
        {"updates.example.org\t", nullptr},
        {"host:0", nullptr},
        {"host:65536", nullptr},
        {"host:", nullptr},
        {"host:+80", nullptr},
        {"host:80:81", nullptr},
        {"-host.example", nullptr},
        {"host..example", nullptr},
        {".example", nullptr},
        {"h\u00F4te.example", nullptr},
        {"[::1]:443", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3", nullptr},
        {"010.0.0.1", nullptr},
        {"12345", nullptr},
        {"0x11", nullptr},
        {"0b11", nullptr},
        {"host.1e3", nullptr},
        {"0x11.example", "0x11.example"},
    };
    for (const Case& c : cases) {
        const auto host = ParseUpdateHost(QString::fromUtf8(c.text));
        if (!c.authority) {
            // Streaming c.text names the failing case in the test output.
            EXPECT_FALSE(host.has_value()) << c.text;
            continue;
        }
        // ASSERT ends the test before an empty optional could be dereferenced by the next line.
        ASSERT_TRUE(host.has_value()) << c.text;
        EXPECT_EQ(host->Authority(), c.authority) << c.text;
    }
}

// Both addresses are https on the host's authority, the service with a fixed path and the page
// with a fixed path and query. An absent host gives an empty string, not a partial address.
TEST(UpdateHostTest, AddressesOfTheServiceAndThePage)
{
    const auto host = ParseUpdateHost(u"127.0.0.1:8443");
    EXPECT_EQ(UpdateServiceAddress(host), "https://127.0.0.1:8443/API/check/os_check");
    EXPECT_EQ(UpdatePageAddress(ParseUpdateHost(u"updates.example.org")),
              "https://updates.example.org/all/update/manager_update/?model=tavrinforostrelseries&os=win");
    EXPECT_EQ(UpdateServiceAddress(std::nullopt), "");
    EXPECT_EQ(UpdatePageAddress(std::nullopt), "");
}

// ReadRegistry finds the [Update] Host even when no [Version] group exists, and m_nMajor then
// stays -1. The second write leaves only a version group, and the host then reads as empty.
TEST(UpdateHostTest, IsReadWithoutTheVersionGroup)
{
    TempSettings temp;
    ASSERT_TRUE(temp.WriteInstall("Tavrin", "[Update]\nHost=127.0.0.1:8443\n"));
    CRZ608_ConstParams installed;
    installed.ReadRegistry("Tavrin");
    EXPECT_EQ(installed.m_strUpdateHost, "127.0.0.1:8443");
    EXPECT_EQ(installed.m_nMajor, -1);
    // Nothing configured: empty.
    ASSERT_TRUE(temp.WriteInstall("Tavrin", "[Version]\nMajor=3\n"));
    CRZ608_ConstParams none;
    none.ReadRegistry("Tavrin");
    EXPECT_EQ(none.m_strUpdateHost, "");
}

} // namespace
