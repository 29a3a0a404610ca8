#pragma once

// The print commands' way to the print module (platform/PrintModule.h): the module, loaded
// on first use, or the user told that printing cannot start and why.
//
// User-interface thread only.
class PrintModule;

// The module, or nullptr once the user has been told that printing cannot start.
PrintModule* PrintModuleOrReport();
