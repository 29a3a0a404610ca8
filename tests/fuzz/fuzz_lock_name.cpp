// Any lock name maps to one file directly inside the lock folder.
#include "ParvelInternal.h"

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QStringLiteral("/run/lock-folder");
    // The bytes become a string_view without copying or stopping at NUL, so any byte, including
    // NUL or '/', reaches LaunchLockPath.
    const QString path = Parvel::LaunchLockPath(folder, {reinterpret_cast<const char*>(data), size});
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The parent must be exactly the folder; the name must not be empty, "." or "..", or hold a
    // slash; and cleanPath must change nothing, so a result like "folder/a/../b" aborts.
    if (info.path() != folder || name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        std::abort();
    return 0;
}
