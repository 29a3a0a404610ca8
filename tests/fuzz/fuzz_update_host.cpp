// Any bytes as the installation value [Update] Host. An accepted host forms an address
// whose scheme, host, port and path are exactly the host's and the service's, with no
// user, query or fragment; the text itself holds nothing but the host and its port.
#include "update/UpdateAddress.h"

#include <QUrl>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto host = ParseUpdateHost(text);
    if (!host) {
        if (!UpdateServiceAddress(host).isEmpty() || !UpdatePageAddress(host).isEmpty())
            std::abort();
        return 0;
    }
    for (QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'?' || c == u'#' || c.unicode() >= 0x80)
            std::abort();
    }
    if (host->port < 0 || host->port > 65535 || text.toLower() != host->host + text.sliced(host->host.size()))
        std::abort();
    const QUrl url(UpdateServiceAddress(host), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host() != host->host ||
        url.port(443) != (host->port ? host->port : 443) || url.path() != u"/API/check/os_check" ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        std::abort();
    const QUrl page(UpdatePageAddress(host), QUrl::StrictMode);
    if (!page.isValid() || page.host() != host->host || page.path() != u"/all/update/manager_update/" ||
        page.query() != u"model=tavrinforostrelseries&os=win")
        std::abort();
    return 0;
}
