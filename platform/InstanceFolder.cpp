#include "InstanceFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFolderName[] = "QELVO";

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

// Whether no one but uid (and root) can rename or remove the entries of the folder at
// path. Links are followed: /tmp itself may be one.
bool KeepsEntries(const QString& path, uid_t uid, QString* reason)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return RefuseWithError(reason, path, "stat");
    if (status.st_uid != uid && status.st_uid != 0)
        return Refuse(reason, path, "the parent folder belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return Refuse(reason, path, "others may rename what the parent folder holds");
    return true;
}

} // namespace

namespace InstanceFolder {

bool IsPrivate(const QString& path, uid_t uid, QString* reason)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return RefuseWithError(reason, path, "lstat");
    if (S_ISLNK(status.st_mode))
        return Refuse(reason, path, "a link, not a folder");
    if (!S_ISDIR(status.st_mode))
        return Refuse(reason, path, "not a folder");
    if (status.st_uid != uid)
        return Refuse(reason, path, "belongs to another user");
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return Refuse(reason, path, "others may use it");
    return true;
}

QString Location()
{
    const uid_t uid = ::geteuid();
    // A runtime folder that is not the user's alone is passed over: a folder made in it
    // could be taken by whoever else may write there.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsPrivate(runtime, uid))
        return QDir::cleanPath(runtime) + QLatin1Char('/') + QLatin1String(kFolderName);
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kFolderName) + QLatin1Char('-') +
           QString::number(uid);
}

QString Path(QString* reason)
{
    const uid_t uid = ::geteuid();
    const QString folder = Location();
    if (!KeepsEntries(QFileInfo(folder).path(), uid, reason))
        return {};
    // The mode is final from the start; a folder that exists already is judged below as
    // it stands, never changed: what it holds may have been put there by someone else.
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        RefuseWithError(reason, folder, "mkdir");
        return {};
    }
    if (!IsPrivate(folder, uid, reason))
        return {};
    return folder;
}

} // namespace InstanceFolder
