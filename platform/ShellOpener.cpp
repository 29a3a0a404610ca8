#include "ShellOpener.h"

#include <QDesktopServices>
#include <atomic>
#include <cstdio>

namespace {

class DesktopShellOpener final : public ShellOpener {
public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool OpenFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

DesktopShellOpener& Desktop()
{
    static DesktopShellOpener opener;
    return opener;
}

std::atomic<ShellOpener*> g_opener{nullptr};

ShellOpener& Current()
{
    ShellOpener* opener = g_opener.load();
    return opener ? *opener : Desktop();
}

} // namespace

ShellOpener* SetShellOpener(ShellOpener* opener)
{
    return g_opener.exchange(opener);
}

bool OpenUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        std::fprintf(stderr, "OpenUrl: not an http or https address, not opened: %s\n",
                     qUtf8Printable(url.toDisplayString()));
        return false;
    }
    return Current().OpenUrl(url);
}

bool OpenFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return Current().OpenFile(path);
}
