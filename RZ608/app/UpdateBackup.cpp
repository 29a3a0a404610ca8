#include "app/UpdateBackup.h"

#include "FileSync.h"
#include "FileWrite.h"
#include "documents/AtomicSaveFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxKeptNames = 100;

bool IsFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// Gone, or never there. An empty folder in the name's place goes too (it can only stop
// the update); one that holds anything stays.
bool RemoveEntry(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode))
        return ::rmdir(name.constData()) == 0;
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

// The folder's entries on the disk; a folder that is not there has none to sync.
bool SyncFolder(const QString& folder)
{
    return SyncFolderOf(folder + QLatin1Char('/') + QLatin1String(UpdateBackup::kBackupFile)) ||
           !QFileInfo(folder).isDir();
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

// A mark with its content, on the disk with its folder's entry.
bool WriteMark(const QString& path, const QByteArray& content = {})
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, content.constData(), size_t(content.size()));
    const bool synced = written && SyncDescriptor(fd) == 0;
    const bool closed = ::close(fd) == 0;
    return synced && closed && SyncFolderOf(path);
}

struct Measure {
    int64_t size = 0;
    QByteArray sha256; // hexadecimal, lower case
};

// The file's bytes as read now; errno in *error when it cannot be read.
std::optional<Measure> MeasureFile(const QString& path, int* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Measure measure;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), n));
        measure.size += n;
    }
    ::close(fd);
    measure.sha256 = hash.result().toHex();
    return measure;
}

QByteArray MarkContent(const Measure& measure)
{
    return "size=" + QByteArray::number(measure.size) + "\nsha256=" + measure.sha256 + '\n';
}

// The size and checksum a mark records; none when it records no whole pair (an older
// version's empty mark).
std::optional<Measure> ReadMark(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A mark is two short lines; anything longer is no mark of ours.
    const QByteArray content = file.read(256);
    Measure measure;
    bool sized = false;
    for (const QByteArray& line : content.split('\n')) {
        if (line.startsWith("size="))
            measure.size = line.mid(5).toLongLong(&sized);
        else if (line.startsWith("sha256="))
            measure.sha256 = line.mid(7);
    }
    if (!sized || measure.size < 0 || measure.sha256.size() != 64)
        return std::nullopt;
    return measure;
}

} // namespace

UpdateBackup::UpdateBackup(const QString& folder) : m_folder(folder)
{
    while (m_folder.size() > 1 && m_folder.endsWith(QLatin1Char('/')))
        m_folder.chop(1);
}

QString UpdateBackup::FilePath(const char* name) const
{
    return FilePath(QLatin1String(name));
}

QString UpdateBackup::FilePath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}

BackupState UpdateBackup::State(Finding* finding) const
{
    Finding found;
    const auto state = [&](BackupState result) {
        if (finding)
            *finding = found;
        return result;
    };
    if (IsFile(FilePath(kRestoredMark)))
        return state(BackupState::Restored);
    if (!IsFile(FilePath(kBackupFile)))
        return state(BackupState::None);
    if (!IsFile(FilePath(kSavedMark)))
        return state(BackupState::Unmarked);
    const std::optional<Measure> marked = ReadMark(FilePath(kSavedMark));
    if (!marked)
        return state(BackupState::SavedUnchecked);
    const std::optional<Measure> now = MeasureFile(FilePath(kBackupFile), &found.error);
    if (!now) {
        found.fault = Finding::Fault::Unreadable;
        return state(BackupState::Damaged);
    }
    found.size = now->size;
    found.markedSize = marked->size;
    if (now->size != marked->size)
        found.fault = Finding::Fault::SizeDiffers;
    else if (now->sha256 != marked->sha256.toLower())
        found.fault = Finding::Fault::ContentDiffers;
    return state(found.fault == Finding::Fault::None ? BackupState::Saved : BackupState::Damaged);
}

bool UpdateBackup::RemoveLeftTemporaries(QString* stays) const
{
    // The calculator saves "BACKUP.v2m.tmp<pid>" and renames it; a save killed on the
    // way leaves it.
    for (const QString& name : LeftTemporaries(FilePath(kBackupFile))) {
        if (!RemoveEntry(FilePath(name))) {
            if (stays)
                *stays = FilePath(name);
            return false;
        }
    }
    return true;
}

bool UpdateBackup::Clear(QString* stays) const
{
    const auto removed = [&](const char* name) {
        if (RemoveEntry(FilePath(name)))
            return true;
        if (stays)
            *stays = FilePath(name);
        return false;
    };
    // The saved mark first, on the disk before anything else goes: cut off after it, what
    // is left never reads as a whole backup.
    if (!removed(kSavedMark) || !SyncFolder(m_folder))
        return false;
    return removed(kRestoredMark) && removed(kBackupFile) && RemoveLeftTemporaries(stays) &&
           SyncFolder(m_folder);
}

bool UpdateBackup::MarkSaved() const
{
    if (!SyncFile(FilePath(kBackupFile)))
        return false;
    int error = 0;
    const std::optional<Measure> measure = MeasureFile(FilePath(kBackupFile), &error);
    return measure && WriteMark(FilePath(kSavedMark), MarkContent(*measure));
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
    // The restored mark last, after the rest has reached the disk: cut off before it, the
    // next start finishes the removal.
    if (!RemoveEntry(FilePath(kBackupFile)) || !RemoveEntry(FilePath(kSavedMark)) ||
        !RemoveLeftTemporaries(nullptr) || !SyncFolder(m_folder))
        return false;
    if (!RemoveEntry(FilePath(kRestoredMark)) || !SyncFolder(m_folder))
        return false;
    // Nothing else of the user's: the folder goes only when it is empty.
    QDir().rmdir(m_folder);
    return true;
}

std::optional<FileException> UpdateBackup::WriteProbe(const QString& folder)
{
    return AtomicSaveFile::WriteProbe(folder + QLatin1Char('/') + QLatin1String(kBackupFile) +
                                      QLatin1String(".probe"));
}

QString UpdateBackup::KeptName() const
{
    for (int i = 1; i <= kMaxKeptNames; ++i) {
        const QString name = QLatin1String(kKeptFile) + (i > 1 ? QString::number(i) : QString());
        struct stat info;
        if (::lstat(QFile::encodeName(FilePath(name)).constData(), &info) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

bool UpdateBackup::SetAside(const QString& keptName) const
{
    if (keptName.isEmpty())
        return false;
    const QByteArray from = QFile::encodeName(FilePath(kBackupFile));
    const QByteArray to = QFile::encodeName(FilePath(keptName));
    // Never over another file: a hard link never replaces either, where the file system
    // cannot rename without replacing.
    bool moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    if (!moved && (errno == EINVAL || errno == ENOSYS))
        moved = ::link(from.constData(), to.constData()) == 0 && ::unlink(from.constData()) == 0;
    // The backup under its new name on the disk before its mark goes: cut off between
    // the two, a mark without its backup vouches for nothing.
    if (!moved || !SyncFolder(m_folder))
        return false;
    return RemoveEntry(FilePath(kSavedMark)) && SyncFolder(m_folder);
}
