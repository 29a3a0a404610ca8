#pragma once

// Hooks for tests that run the whole program as separate processes. They exist only in
// the test tree (TAVRIN_TEST_HOOKS, set when the tests are built); elsewhere every
// function here does nothing, and the program holds none of the variables' names.
//
// Switched on by environment variables:
//   TAVRIN_TEST_BOXES=<file>         every message box is appended to the file (process
//                                    id, code, style, inserts) and answered from
//   TAVRIN_TEST_BOX_ANSWERS=<list>   "77=6,7;69=1": answers per code, in turn; after them,
//                                    and for other codes, the box's default button
//   TAVRIN_TEST_JOURNAL=<file>       the run's course is appended to the file: its start
//                                    (process id, arguments), update mode and whether the
//                                    window shows, each dialog of ours (answered Cancel),
//                                    the exit code
//   TAVRIN_TEST_QUIT_AFTER_STARTUP=1 after a start-up outside update mode the program is
//                                    told to exit (command 57665), once
//   TAVRIN_TEST_CA_FILE=<file>       the certificates in the PEM file are trusted as well
//                                    (the server's certificate is still verified)
//   TAVRIN_TEST_HALT_AT=<step>#<n>   with the journal: the n-th time any run reaches the
//                                    step (counted in the journal, 1 without "#n"), the run
//                                    notes "halt step=<step>" and stops itself (SIGSTOP),
//                                    for the test to kill it there
// With the journal, every step a run reaches ("step <name>") and every run it starts
// ("launch") are noted as well.
#include <QStringList>

class CRZ608App;

// After the QApplication is made.
void InstallTestHooks();
void TestHookStart(const QStringList& arguments);
// After a start-up that went through.
void TestHookStartedUp(CRZ608App& app);
void TestHookExit(int exitCode);
// A named step of a run, where a test may stop it: the calculator update's decision
// ("decided"), the user's copies ("copied"), the hidden playback's start ("playing"), an
// update run's exit before the engine stops ("exiting") and after ("stopped"), its mark
// ("marked"), the backup's removal ("backup-removed").
void TestHookStep(const char* step);
