/*
 * Copies a folder's TrueType fonts into the user's fonts/QELVO data folder, skipping any copy
 * already identical, and reports whether every file was read and is present.
 */
#include "UserKeyTopFonts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

bool EnsureUserKeyTopFonts(const QString& fontFolder)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a source folder or a data location there is nowhere to copy from or to.
    if (fontFolder.isEmpty() || data.isEmpty())
        return false;
    const QStringList fonts = QDir(fontFolder).entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    const QString target = data + QStringLiteral("/fonts/QELVO");
    if (fonts.isEmpty() || !QDir().mkpath(target))
        return false;
    bool complete = true;
    for (const QString& name : fonts) {
        QFile source(fontFolder + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly)) {
            complete = false;
            continue;
        }
        const QByteArray bytes = source.readAll();
        const QString path = target + QLatin1Char('/') + name;
        QFile existing(path);
        // Compared byte for byte; a target that cannot be opened is written anew.
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
            existing.readAll() == bytes)
            continue;
        existing.close();
        // Written whole under another name, then renamed: a font reader never sees half.
        QSaveFile copy(path);
        // A failing file only clears the result; the remaining fonts are still copied.
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
            complete = false;
    }
    return complete;
}
