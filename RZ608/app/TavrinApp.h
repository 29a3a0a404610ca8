#pragma once

// Runs the program: the application, its start-up, the event loop until the main window
// is gone, and the shutdown. Returns the process's exit code: 0 after a normal run or a
// hand-over to a running instance, 1 after a failed start-up.
int TavrinMain(int argc, char** argv);
