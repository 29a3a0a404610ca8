// The single-instance lock. A named mutex has no counterpart here; a lock file does the
// same job: it exists while its holder runs, and Qt notices when the process that made
// it has gone, so a crash does not lock the program out. The file of a global name lives
// in the user's instance folder (InstanceFolder.h), where no other user can put one
// first and so lock this user out.
#include "InstanceFolder.h"
#include "OsVersion.h"
#include "Parvel.h"
#include "ParvelInternal.h"

#include <QLockFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <memory>

struct ParvelLaunchLock {
    explicit ParvelLaunchLock(const QString& path) : file(path) {}
    QLockFile file;
};

namespace Parvel {

QString LaunchLockPath(const QString& folder, std::string_view name)
{
    std::string fileName(name);
    for (char& c : fileName) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    }
    // No suffix: Qt adds ".rmlock" to the name while it takes over a stale lock, and the
    // longest name plus that just fits a file name.
    if (fileName.empty() || fileName == "." || fileName == "..")
        fileName.replace(0, fileName.size(), std::max<size_t>(fileName.size(), 1), '_');
    return folder + QLatin1Char('/') + QString::fromUtf8(fileName.data(), qsizetype(fileName.size()));
}

} // namespace Parvel

namespace {

// A global name is the user's across sessions from NT 5 on; before that, and for local
// names, the lock lives in the user's runtime folder.
bool IsGlobal(bool global)
{
    if (!global)
        return false;
    const auto version = OsVersionSource::Current().Version();
    return version && version->platformId == VER_PLATFORM_WIN32_NT && version->major > 4;
}

} // namespace

PARVEL_LAUNCH_HANDLE get_exclusive_launch_handle(const char* name, bool global)
{
    if (!name)
        return nullptr;
    const size_t length = strnlen(name, kMaxLaunchLockName + 1);
    if (length == 0 || length > size_t(kMaxLaunchLockName))
        return nullptr;

    const QString folder = IsGlobal(global)
                               ? InstanceFolder::Path()
                               : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return nullptr;

    auto lock = std::make_unique<ParvelLaunchLock>(Parvel::LaunchLockPath(folder, {name, length}));
    // Qt would call a lock older than 30 s stale even while its holder runs; only a
    // holder that has gone may lose the lock.
    lock->file.setStaleLockTime(0);
    if (!lock->file.tryLock(0))
        return nullptr;
    return lock.release();
}

void release_exclusive_launch_handle(PARVEL_LAUNCH_HANDLE handle)
{
    delete handle; // unlocks and removes the lock file
}
