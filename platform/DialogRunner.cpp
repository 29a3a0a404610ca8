/*
 * Holds one process-wide runner behind a mutex. RunDialog copies it under the lock and calls it
 * after the lock is released, so a runner may itself call SetDialogRunner or RunDialog without
 * deadlocking.
 */
#include "DialogRunner.h"

#include "WinTypes.h"

#include <QDialog>
#include <mutex>

namespace {

std::mutex g_lock;
DialogRunnerFunction g_runner;

// Accepted maps to IDOK and Rejected to IDCANCEL; any other result code passes through as it is.
int ExecDialog(QDialog& dialog)
{
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        return IDOK;
    if (result == QDialog::Rejected)
        return IDCANCEL;
    return result;
}

} // namespace

DialogRunnerFunction SetDialogRunner(DialogRunnerFunction runner)
{
    std::lock_guard lock(g_lock);
    std::swap(g_runner, runner);
    return runner;
}

int RunDialog(QDialog& dialog)
{
    DialogRunnerFunction runner;
    {
        std::lock_guard lock(g_lock);
        runner = g_runner;
    }
    return runner ? runner(dialog) : ExecDialog(dialog);
}
