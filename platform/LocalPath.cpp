/*
 * Turns outside file names into absolute, joined or checked ones by looking only for a leading
 * slash, so no Qt path function ever takes such a name for a built-in resource.
 */
#include "LocalPath.h"

#include <QDir>
#include <QFileInfo>

namespace LocalPath {

bool IsAbsolute(const QString& name)
{
    return name.startsWith(QLatin1Char('/'));
}

QString Absolute(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return name;
    if (IsAbsolute(name))
        return QFileInfo(name).absoluteFilePath();
    // A relative folder is first made absolute against the current folder: folder "data" and name
    // "a.txt" give the current folder plus "/data/a.txt".
    const QString base = folder.isEmpty() ? QDir::currentPath() : Absolute(folder);
    return QFileInfo(base + QLatin1Char('/') + name).absoluteFilePath();
}

QString Join(const QString& folder, const QString& name)
{
    if (IsAbsolute(name) || folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool StaysInside(const QString& relative)
{
    // Splits on "/" and looks for a whole ".." part, so "a/../b" fails while "a/..b" passes.
    return !IsAbsolute(relative) && !relative.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

} // namespace LocalPath
