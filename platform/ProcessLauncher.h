#pragma once

// Starts a program as a process of its own that outlives this one: the calculator update
// starts the program again this way. An argument list, never a command line for a shell,
// so no argument is ever split or quoted. One seam, so that tests see what would be
// started without starting it; production uses QProcess::startDetached.
#include <QString>
#include <QStringList>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // True when the process was started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) const = 0;

    // The launcher in use: the one set last, else the system one.
    static const ProcessLauncher& Current();
    // Not owned; nullptr goes back to the system launcher.
    static void SetCurrent(const ProcessLauncher* launcher);
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) const override;
};
