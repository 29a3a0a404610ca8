#pragma once

// The program's own modules (the print module, the update check's transfer) are opened
// from the program folder by their full path, never by a bare name: the loader would
// look for that along LD_LIBRARY_PATH first, where an empty entry means the current
// folder, and a file of the name in whatever folder the program was started from would
// run inside it.
//
// Each module exports, beside its entry, a function that returns the version of the
// interface it was built with. A module of another version is refused before anything
// of it is called. (Its initialisers have run by then: the full path is what keeps
// foreign files out; the version keeps a module left from another build from being used.)
#include <QString>

// A module's version function, exported under the name its interface gives.
extern "C" {
using ModuleVersionFunction = int (*)();
}

// The dlopen handle of fileName in the program folder, for looking up its entry; null,
// with the reason in *why, when the file is missing or does not load, or lacks
// versionExport, or that reports another version than version. A module once opened
// stays loaded for the process's life, a refused one included: code that ran in it may
// have left objects of its own behind.
void* OpenProgramModule(const char* fileName, const char* versionExport, int version, QString* why);
