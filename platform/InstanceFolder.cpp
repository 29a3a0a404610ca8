#include "InstanceFolder.h"

#include "FileDescriptor.h"
#include "LocalPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr char kFolderName[] = "QELVO";

std::mutex g_probeLock;
InstanceFolder::OwnerProbe g_ownerProbe;

uid_t OwnerOf(const struct stat& status)
{
    std::lock_guard lock(g_probeLock);
    return g_ownerProbe ? g_ownerProbe(status) : status.st_uid;
}

bool Refuse(QString* reason, const QString& path, const char* why)
{
    if (reason)
        *reason = QStringLiteral("%1: %2").arg(path, QLatin1String(why));
    return false;
}

bool RefuseWithError(QString* reason, const QString& path, const char* step)
{
    if (reason)
        *reason = QStringLiteral("%1: %2: %3")
                      .arg(path, QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The status of what the descriptor refers to; false (the reason in *reason) when it
// could not be opened or read.
bool StatusOf(const FileDescriptor& fd, const QString& path, struct stat& status, QString* reason)
{
    if (fd.Get() < 0)
        return RefuseWithError(reason, path, "open");
    if (::fstat(fd.Get(), &status) != 0)
        return RefuseWithError(reason, path, "fstat");
    return true;
}

// Whether the entry name in the folder dirFd (or path itself, with AT_FDCWD) is a folder
// of uid's alone. The entry itself is judged: a link at its end is not followed.
bool IsPrivateAt(int dirFd, const QByteArray& name, const QString& path, uid_t uid, QString* reason)
{
    const FileDescriptor fd(::openat(dirFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!StatusOf(fd, path, status, reason))
        return false;
    if (S_ISLNK(status.st_mode))
        return Refuse(reason, path, "a link, not a folder");
    if (!S_ISDIR(status.st_mode))
        return Refuse(reason, path, "not a folder");
    if (OwnerOf(status) != uid)
        return Refuse(reason, path, "belongs to another user");
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return Refuse(reason, path, "others may use it");
    return true;
}

// Whether no one but uid (and root) can rename or remove the entries of the open folder.
bool KeepsEntries(const struct stat& status, const QString& path, uid_t uid, QString* reason)
{
    if (!S_ISDIR(status.st_mode))
        return Refuse(reason, path, "the parent is not a folder");
    const uid_t owner = OwnerOf(status);
    if (owner != uid && owner != 0)
        return Refuse(reason, path, "the parent folder belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return Refuse(reason, path, "others may rename what the parent folder holds");
    return true;
}

// The parent is reached through links: /tmp itself may be one.
FileDescriptor OpenParent(const QString& path)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool KeepsEntries(const QString& path, uid_t uid, QString* reason)
{
    const FileDescriptor fd = OpenParent(path);
    struct stat status {};
    return StatusOf(fd, path, status, reason) && KeepsEntries(status, path, uid, reason);
}

} // namespace

namespace InstanceFolder {

bool IsPrivate(const QString& path, uid_t uid, QString* reason)
{
    // A trailing slash would make the system follow a link at the end of the name.
    const QString clean = QDir::cleanPath(path);
    return IsPrivateAt(AT_FDCWD, QFile::encodeName(clean), clean, uid, reason);
}

QString Location()
{
    const uid_t uid = ::geteuid();
    // A runtime folder that is not the user's alone, or that someone else may rename away
    // and put another in its place, is passed over: a folder made in it could be taken by
    // whoever else may write there.
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (LocalPath::IsAbsolute(runtime) && IsPrivate(runtime, uid) &&
        KeepsEntries(QFileInfo(runtime).path(), uid, nullptr))
        return runtime + QLatin1Char('/') + QLatin1String(kFolderName);
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kFolderName) + QLatin1Char('-') +
           QString::number(uid);
}

QString Path(QString* reason)
{
    const uid_t uid = ::geteuid();
    const QString folder = Location();
    const QFileInfo info(folder);
    // The folder is made and judged inside the parent that was judged, so a parent put
    // in its place meanwhile is never the one used.
    const FileDescriptor parent = OpenParent(info.path());
    struct stat status {};
    if (!StatusOf(parent, info.path(), status, reason) || !KeepsEntries(status, info.path(), uid, reason))
        return {};
    const QByteArray name = QFile::encodeName(info.fileName());
    // The mode is final from the start; a folder that exists already is judged below as
    // it stands, never changed: what it holds may have been put there by someone else.
    if (::mkdirat(parent.Get(), name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        RefuseWithError(reason, folder, "mkdir");
        return {};
    }
    if (!IsPrivateAt(parent.Get(), name, folder, uid, reason))
        return {};
    return folder;
}

void SetOwnerProbe(OwnerProbe probe)
{
    std::lock_guard lock(g_probeLock);
    g_ownerProbe = std::move(probe);
}

} // namespace InstanceFolder
