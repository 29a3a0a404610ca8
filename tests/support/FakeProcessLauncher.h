#pragma once

// Stands in for the process launcher while it lives: records every start and answers
// with Answer() (true unless set), after running the hook, which may look at the
// program's state at that moment. Restores the launcher it replaced.
#include "ProcessLauncher.h"

#include <functional>
#include <vector>

class FakeProcessLauncher final : public ProcessLauncher {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    FakeProcessLauncher();
    ~FakeProcessLauncher() override;
    FakeProcessLauncher(const FakeProcessLauncher&) = delete;
    FakeProcessLauncher& operator=(const FakeProcessLauncher&) = delete;

    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) const override;

    void SetAnswer(bool answer) { m_answer = answer; }
    void SetHook(std::function<void(const Launch&)> hook) { m_hook = std::move(hook); }
    const std::vector<Launch>& Launches() const { return m_launches; }

private:
    const ProcessLauncher* m_previous;
    bool m_answer = true;
    std::function<void(const Launch&)> m_hook;
    mutable std::vector<Launch> m_launches;
};

// For a test main: a process start that reaches the real launcher fails the running test
// instead of starting the program; it answers false.
void InstallProcessLauncherGuard();
