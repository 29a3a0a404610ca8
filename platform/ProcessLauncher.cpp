/*
 * Starts detached programs through the launcher set by tests, or else through the system launcher.
 */
#include "ProcessLauncher.h"

#include <QProcess>
#include <atomic>

namespace {

const SystemProcessLauncher g_system;
std::atomic<const ProcessLauncher*> g_current{nullptr};

} // namespace

const ProcessLauncher& ProcessLauncher::Current()
{
    const ProcessLauncher* launcher = g_current.load();
    return launcher ? *launcher : g_system;
}

void ProcessLauncher::SetCurrent(const ProcessLauncher* launcher)
{
    g_current.store(launcher);
}

bool SystemProcessLauncher::StartDetached(const QString& program, const QStringList& arguments,
                                          const QString& workingDirectory) const
{
    // The working directory is passed on as given, and the program gets its arguments one by one
    // as listed.
    return QProcess::startDetached(program, arguments, workingDirectory);
}
