// Input: file names separated by NUL (a name ending in "/" is made a folder). The names
// are made in a fresh folder and FindAddins looks at it: at most ten names, each an
// existing file of the folder with the exact extension ".v1a" and at most twelve bytes,
// in byte order; the names it passed over that would have come before the last one found
// are not add-ins or too long.
#include "calcupdate/CalculatorUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList made;
    for (const QByteArray& part : bytes.split('\0')) {
        const bool folder = part.endsWith('/');
        const QString name = QString::fromUtf8(folder ? part.chopped(1) : part);
        // Only plain names of one folder level; the file system decides what it takes.
        if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || name.size() > 64)
            continue;
        if (folder) {
            QDir(dir.path()).mkdir(name);
        } else {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                made.append(name);
        }
    }
    const QStringList found = FindAddins(dir.path() + QLatin1Char('/'));
    if (found.size() > 10)
        std::abort();
    QByteArray previous;
    for (const QString& name : found) {
        const QByteArray utf8 = name.toUtf8();
        if (!name.endsWith(QLatin1String(".v1a")) || utf8.size() > 12 ||
            !QFileInfo(dir.filePath(name)).isFile() || (!previous.isNull() && !(previous < utf8)))
            std::abort();
        previous = utf8;
    }
    // Every good name below the last one found was found.
    for (const QString& name : made) {
        const QByteArray utf8 = name.toUtf8();
        const bool good = name.endsWith(QLatin1String(".v1a")) && utf8.size() <= 12 &&
                          QFileInfo(dir.filePath(name)).isFile();
        if (good && !found.isEmpty() && utf8 < found.back().toUtf8() && !found.contains(name))
            std::abort();
        if (good && found.size() < 10 && !found.contains(name))
            std::abort();
    }
    return 0;
}
