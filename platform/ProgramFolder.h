#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/". Usable before the
// application object exists. In the plug-in it is the host's folder, since both run in
// one process. Tests point it elsewhere with SetProgramFolderOverride.
QString ProgramFilePath();
QString ProgramFolder();

// An empty path removes the override.
void SetProgramFolderOverride(const QString& folder);
