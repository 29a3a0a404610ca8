#include "FileSync.h"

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
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void SetSyncFunction(SyncFunction sync)
{
    g_sync = sync;
}
