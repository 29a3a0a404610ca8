/*
 * Swaps in a dialog runner: the guard's fails the running test and cancels, while the fake's
 * records each dialog's name and returns the test's answer, until the fake is destroyed.
 */
#include "DialogRunnerGuard.h"

#include "WinTypes.h"

#include <QDialog>
#include <gtest/gtest.h>

void InstallDialogRunnerGuard()
{
    SetDialogRunner([](QDialog& dialog) {
        ADD_FAILURE() << "A dialog reached the screen: " << dialog.objectName().toStdString() << " \""
                      << dialog.windowTitle().toStdString() << "\"";
        return IDCANCEL;
    });
}

FakeDialogRunner::FakeDialogRunner(std::function<int(QDialog&)> answer)
{
    // The runner captures this, so the fake must outlive every dialog run while it is installed;
    // the runner it replaced comes back in the destructor.
    m_previous = SetDialogRunner([this, answer = std::move(answer)](QDialog& dialog) {
        m_shown.push_back(dialog.objectName());
        return answer(dialog);
    });
}

FakeDialogRunner::~FakeDialogRunner()
{
    SetDialogRunner(m_previous);
}
