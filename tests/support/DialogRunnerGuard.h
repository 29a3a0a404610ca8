#pragma once

#include "DialogRunner.h"

#include <QString>
#include <functional>
#include <vector>

class QDialog;

// For a test main: a dialog of ours that reaches the real runner fails the running test
// instead of waiting for a person; it answers IDCANCEL.
void InstallDialogRunnerGuard();

// Runs our dialogs while it lives: each dialog is handed to the answer function (which
// may look at it and fill it in) and its result is what the function returns; the
// dialogs' object names are recorded. Restores the runner it replaced.
class FakeDialogRunner {
public:
    explicit FakeDialogRunner(std::function<int(QDialog&)> answer);
    ~FakeDialogRunner();
    FakeDialogRunner(const FakeDialogRunner&) = delete;
    FakeDialogRunner& operator=(const FakeDialogRunner&) = delete;

    const std::vector<QString>& Shown() const { return m_shown; }

private:
    DialogRunnerFunction m_previous;
    std::vector<QString> m_shown;
};
