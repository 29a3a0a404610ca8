#pragma once

// Runs the program: builds the application and its main window and enters the event
// loop. Start-up grows here as the host shell lands.
int TavrinMain(int argc, char** argv);
