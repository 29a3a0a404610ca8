/*
 * Installs itself as shell opener for its lifetime, records each address and file, and reports the
 * outcome through the done callback only after the call has returned.
 */
#include "FakeShellOpener.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

FakeShellOpener::FakeShellOpener() : m_previous(SetShellOpener(this))
{
}

FakeShellOpener::~FakeShellOpener()
{
    SetShellOpener(m_previous);
}

void FakeShellOpener::OpenUrl(const QUrl& url, OpenDone done)
{
    m_urls.push_back(url);
    Answer(std::move(done));
}

void FakeShellOpener::OpenFile(const QString& path, OpenDone done)
{
    m_files.append(path);
    Answer(std::move(done));
}

void FakeShellOpener::Answer(OpenDone done) const
{
    if (!done)
        return;
    // A queued call on the application object runs done on a later pass of the event loop, never
    // inside OpenUrl or OpenFile; the answer is copied now, so a SetAnswer made afterwards does
    // not change it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), answer = m_answer] { done(answer); },
        Qt::QueuedConnection);
}

namespace {

class ShellOpenerGuard final : public ShellOpener {
public:
    void OpenUrl(const QUrl& url, OpenDone) override
    {
        ADD_FAILURE() << "An address reached the desktop: " << url.toString().toStdString();
    }
    void OpenFile(const QString& path, OpenDone) override
    {
        ADD_FAILURE() << "A file reached the desktop: " << path.toStdString();
    }
};

} // namespace

void InstallShellOpenerGuard()
{
    static ShellOpenerGuard guard;
    SetShellOpener(&guard);
}
