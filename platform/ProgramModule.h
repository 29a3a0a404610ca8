#pragma once

// The rule every module the program loads while it runs is opened by: the print module,
// the update check's transfer, the model's device plug-in and the language module.
//
// A module is opened by its full path, never by a bare name: the loader would look for
// that along LD_LIBRARY_PATH first, where an empty entry means the current folder, and a
// file of the name in whatever folder the program was started from would run inside it.
// The program's own modules are taken from the program folder (or a folder below it).
//
// Each module exports a function that returns the version of the interface it was built
// with, and the entries its interface names. A module is refused before anything of it
// is called when an export is missing, and, once its version function has answered,
// when that reports another version; nothing of a refused module is called again. (Its
// initialisers have run by then: the full path is what keeps foreign files out; the
// version keeps a module left from another build from being used.)
//
// A module once opened stays loaded for the process's life, a refused one included: code
// that ran in it may have left objects of its own behind (atexit handlers, registrations,
// threads), which would outlive their code.
#include <QString>
#include <initializer_list>

// A module's version function, exported under the name its interface gives.
extern "C" {
using ModuleVersionFunction = int (*)();
}

// The dlopen handle of the module at the absolute path, for looking up its entries; null,
// with the reason in *why, when the path is not absolute, the file is missing or does not
// load, lacks versionExport or one of entries, or its version function reports another
// version than version.
void* OpenModuleFile(const QString& path, const char* versionExport, int version, QString* why,
                     std::initializer_list<const char*> entries = {});

// OpenModuleFile of fileName in the program folder: a name relative to it, which may lead
// into a folder below it (a model's folder) but never out ("..", or an absolute name).
void* OpenProgramModule(const char* fileName, const char* versionExport, int version, QString* why,
                        std::initializer_list<const char*> entries = {});
