#pragma once

// File names as the system reads them. Qt's own path functions take a name that starts
// with ':' for one of its built-in resources: QDir calls ":notes.v1k" absolute, QFile then
// looks for it among the resources, and QDir::cleanPath turns ":x/../notes.v1k" into a
// name relative to whatever folder is current. A name from outside (the command line,
// another run, a list file, the environment) goes through these instead.
#include <QString>

namespace LocalPath {

// True when the name starts at the root of the file system.
bool IsAbsolute(const QString& name);
// The name made absolute and cleaned as QFileInfo::absoluteFilePath does; a relative name
// is taken from folder, or from the current folder when folder is empty. An empty name
// stays empty.
QString Absolute(const QString& name, const QString& folder = QString());
// The name taken from folder as QDir::filePath takes it, but never for a resource: a name
// from the root stands as it is, a relative one follows the folder and a "/"; nothing is
// cleaned.
QString Join(const QString& folder, const QString& name);
// True when the name, taken from a folder, stays inside it: relative, and no "..". An
// empty name stays in the folder itself.
bool StaysInside(const QString& relative);

} // namespace LocalPath
