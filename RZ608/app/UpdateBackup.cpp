#include "app/UpdateBackup.h"

#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// Gone, or never there.
bool RemoveFile(const QString& path)
{
    return QFile::remove(path) || !QFileInfo::exists(path);
}

// The file's bytes on the disk.
bool SyncFile(const QString& path)
{
    if (!IsFile(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd) == 0;
    ::close(fd);
    return synced;
}

// An empty mark, on the disk with its folder's entry.
bool WriteMark(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool synced = SyncDescriptor(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed && SyncFolderOf(path);
}

} // namespace

UpdateBackup::UpdateBackup(const QString& folder) : m_folder(folder)
{
    while (m_folder.size() > 1 && m_folder.endsWith(QLatin1Char('/')))
        m_folder.chop(1);
}

QString UpdateBackup::FilePath(const char* name) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(name);
}

BackupState UpdateBackup::State() const
{
    if (IsFile(FilePath(kRestoredMark)))
        return BackupState::Restored;
    const bool backup = IsFile(FilePath(kBackupFile));
    if (backup && IsFile(FilePath(kSavedMark)))
        return BackupState::Saved;
    return backup || QFileInfo::exists(FilePath(kSavedMark)) ? BackupState::Unmarked : BackupState::None;
}

bool UpdateBackup::Clear() const
{
    // The saved mark first: cut off after it, what is left never reads as a whole backup.
    return RemoveFile(FilePath(kSavedMark)) && RemoveFile(FilePath(kRestoredMark)) &&
           RemoveFile(FilePath(kBackupFile));
}

bool UpdateBackup::MarkSaved() const
{
    return SyncFile(FilePath(kBackupFile)) && WriteMark(FilePath(kSavedMark));
}

bool UpdateBackup::MarkRestored(const QStringList& memoryFiles) const
{
    for (const QString& file : memoryFiles) {
        if (!SyncFile(file))
            return false;
    }
    return WriteMark(FilePath(kRestoredMark));
}

bool UpdateBackup::Remove() const
{
    // The restored mark last: cut off before it, the next start finishes the removal.
    const bool removed = RemoveFile(FilePath(kBackupFile)) && RemoveFile(FilePath(kSavedMark)) &&
                         RemoveFile(FilePath(kRestoredMark));
    // Nothing else of the user's: the folder goes only when it is empty.
    if (removed)
        QDir().rmdir(m_folder);
    return removed;
}
