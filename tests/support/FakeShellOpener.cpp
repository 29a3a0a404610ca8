#include "FakeShellOpener.h"

#include <gtest/gtest.h>

FakeShellOpener::FakeShellOpener() : m_previous(SetShellOpener(this))
{
}

FakeShellOpener::~FakeShellOpener()
{
    SetShellOpener(m_previous);
}

bool FakeShellOpener::OpenUrl(const QUrl& url)
{
    m_urls.push_back(url);
    return m_answer;
}

bool FakeShellOpener::OpenFile(const QString& path)
{
    m_files.append(path);
    return m_answer;
}

namespace {

class ShellOpenerGuard final : public ShellOpener {
public:
    bool OpenUrl(const QUrl& url) override
    {
        ADD_FAILURE() << "An address reached the desktop: " << url.toString().toStdString();
        return false;
    }
    bool OpenFile(const QString& path) override
    {
        ADD_FAILURE() << "A file reached the desktop: " << path.toStdString();
        return false;
    }
};

} // namespace

void InstallShellOpenerGuard()
{
    static ShellOpenerGuard guard;
    SetShellOpener(&guard);
}
