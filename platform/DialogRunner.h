#pragma once

#include <functional>

class QDialog;

// The seam every dialog of our own runs through (about box, options, update dialog, ...).
// The runner shows the dialog modally and returns IDOK or IDCANCEL (or another answer a
// dialog gives through done()); tests replace it to look at the dialog and answer.
using DialogRunnerFunction = std::function<int(QDialog&)>;

// Replaces the runner and returns the one it replaces; an empty function restores the
// real one (exec(): Accepted gives IDOK, anything else IDCANCEL unless the dialog ended
// with another IDxxx).
DialogRunnerFunction SetDialogRunner(DialogRunnerFunction runner);

int RunDialog(QDialog& dialog);
