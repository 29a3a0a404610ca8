#pragma once

// The update service's addresses, formed from the one configured host (installation value
// [Update] Host). Pure functions: no settings, no log.
#include <QString>
#include <QStringView>
#include <optional>

// A host as the installation value may name it: a host name (letters, digits and hyphens
// in dot-separated labels) or a dotted IPv4 address, optionally followed by ":port"
// (1 to 65535).
struct UpdateHost {
    QString host; // as written, lower case
    int port = 0; // 0: the default (443)

    // "host" or "host:port", as it goes into an address.
    QString Authority() const;
};

// Empty for an empty text and for anything else that is not such a host: a scheme, a
// path, user information, a query or fragment, blanks, a bad port.
std::optional<UpdateHost> ParseUpdateHost(QStringView text);

// "https://<host>/API/check/os_check"; empty without a host.
QString UpdateServiceAddress(const std::optional<UpdateHost>& host);
// "https://<host>/all/update/manager_update/?model=tavrinforostrelseries&os=win"; empty
// without a host.
QString UpdatePageAddress(const std::optional<UpdateHost>& host);
