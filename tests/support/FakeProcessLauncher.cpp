/*
 * Makes itself the current launcher for its lifetime, remembering the one that was current, and
 * records each start before running the hook and answering.
 */
#include "FakeProcessLauncher.h"

#include <gtest/gtest.h>

FakeProcessLauncher::FakeProcessLauncher() : m_previous(&ProcessLauncher::Current())
{
    ProcessLauncher::SetCurrent(this);
}

FakeProcessLauncher::~FakeProcessLauncher()
{
    ProcessLauncher::SetCurrent(m_previous);
}

bool FakeProcessLauncher::StartDetached(const QString& program, const QStringList& arguments,
                                        const QString& workingDirectory) const
{
    const Launch launch{program, arguments, workingDirectory};
    // StartDetached is const in the launcher interface, hence the mutable list; the launch is
    // recorded before the hook runs, so the hook already finds it in Launches().
    m_launches.push_back(launch);
    if (m_hook)
        m_hook(launch);
    return m_answer;
}

namespace {

class GuardLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments, const QString&) const override
    {
        ADD_FAILURE() << "a test started a process: " << program.toStdString() << " "
                      << arguments.join(QLatin1Char(' ')).toStdString();
        return false;
    }
};

} // namespace

void InstallProcessLauncherGuard()
{
    static const GuardLauncher guard;
    ProcessLauncher::SetCurrent(&guard);
}
