/*
 * Syncs descriptors and folders through a function that tests can replace (null means ::fsync),
 * and lists the temporary files that ended saves left beside a target.
 */
#include "FileSync.h"

#include "ProcessProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<SyncFunction> g_sync{nullptr};

} // namespace

int SyncDescriptor(int fd)
{
    const SyncFunction sync = g_sync.load();
    return sync ? sync(fd) : ::fsync(fd);
}

bool SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd) == 0 || errno == EINVAL;
    // The errno is saved because close may change it, so the caller sees the sync's own error.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void SetSyncFunction(SyncFunction sync)
{
    g_sync = sync;
}

QStringList LeftTemporaries(const QString& target)
{
    const QFileInfo info(target);
    if (info.fileName().isEmpty())
        return {};
    const QString prefix = info.fileName() + QLatin1String(".tmp");
    const qint64 own = ::getpid();
    QStringList left;
    for (const QString& name : info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix))
            continue;
        bool number = false;
        // All the text after the prefix must be the number: "a.ini.tmp123" gives 123, while
        // "a.ini.tmp" and "a.ini.tmp12x" are skipped.
        const qint64 pid = QStringView(name).sliced(prefix.size()).toLongLong(&number);
        // This process's own files and those of living processes are left out, since a save may
        // still be running.
        if (number && pid > 0 && pid != own && !ProcessProbe::Current().IsProcessAlive(pid))
            left.append(name);
    }
    return left;
}
