#include "AtomicSaveFile.h"

#include "FileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>

namespace {

std::atomic<const AtomicSaveFile::Faults*> g_faults{nullptr};

FileException::Cause CauseOf(const QSaveFile& file, int error)
{
    const FileException::Cause cause = FileException::CauseOfErrno(error);
    if (cause == FileException::diskFull || file.error() == QFileDevice::ResourceError)
        return FileException::diskFull;
    return cause;
}

} // namespace

AtomicSaveFile::AtomicSaveFile() = default;

AtomicSaveFile::~AtomicSaveFile()
{
    Abort();
}

void AtomicSaveFile::SetFaults(const Faults* faults)
{
    g_faults = faults;
}

std::optional<FileException> AtomicSaveFile::WriteProbe(const QString& path)
{
    AtomicSaveFile probe;
    try {
        probe.Open(path);
        const char byte = 0;
        probe.Write(&byte, 1);
    } catch (const FileException& error) {
        return error;
    }
    return std::nullopt;
}

void AtomicSaveFile::Open(const QString& path)
{
    Abort();
    SetFilePath(path);
    m_writes = 0;
    m_length = 0;
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        throw FileException(FileException::accessDenied, path, target.isDir() ? EISDIR : 0);
    m_file = std::make_unique<QSaveFile>(path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const bool missingFolder = !target.absoluteDir().exists();
        m_file.reset();
        throw FileException(missingFolder ? FileException::fileNotFound : FileException::CauseOfErrno(error),
                            path, error);
    }
    // Qt copies the permissions as the current user could use them, which gives the
    // owner write access whenever the user may write (always, for root); the target's
    // own bits are what a save keeps.
    struct stat status {};
    const QByteArray resolved = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    if (!resolved.isEmpty() && ::stat(resolved.constData(), &status) == 0)
        ::fchmod(m_file->handle(), status.st_mode & 07777);
}

void AtomicSaveFile::Write(const void* buffer, uint32_t count)
{
    if (!m_file)
        throw FileException(FileException::generic, m_strFileName);
    ++m_writes;
    if (const Faults* faults = g_faults.load(); faults && faults->failWrite == m_writes) {
        m_file->cancelWriting();
        throw FileException(faults->writeCause, m_strFileName,
                            faults->writeCause == FileException::diskFull ? ENOSPC : EIO);
    }
    if (count == 0)
        return;
    errno = 0;
    const qint64 written = m_file->write(static_cast<const char*>(buffer), qint64(count));
    if (written != qint64(count)) {
        const int error = errno;
        const FileException::Cause cause = CauseOf(*m_file, error);
        m_file->cancelWriting();
        throw FileException(cause, m_strFileName, error);
    }
    m_length += count;
}

uint32_t AtomicSaveFile::Read(void*, uint32_t)
{
    throw FileException(FileException::accessDenied, m_strFileName);
}

void AtomicSaveFile::Commit()
{
    if (!m_file)
        throw FileException(FileException::generic, m_strFileName);
    // Qt's commit ignores a failed flush to the disk; here it fails the save, before the
    // old file is replaced.
    if (SyncDescriptor(int(m_file->handle())) != 0) {
        const int error = errno;
        Abort();
        throw FileException(FileException::CauseOfErrno(error), m_strFileName, error);
    }
    const Faults* faults = g_faults.load();
    if (faults && faults->failCommit)
        m_file->cancelWriting();
    errno = 0;
    const bool committed = m_file->commit();
    const int error = errno;
    const FileException::Cause cause = committed ? FileException::generic : CauseOf(*m_file, error);
    m_file.reset();
    if (!committed)
        throw FileException(cause, m_strFileName, error);
    // The rename reaches the disk only with the folder that holds the file (the link's
    // target's folder for a symbolic link).
    const QString saved = QFileInfo(m_strFileName).canonicalFilePath();
    if (!SyncFolderOf(saved.isEmpty() ? m_strFileName : saved)) {
        const int syncError = errno;
        throw FileException(FileException::CauseOfErrno(syncError), m_strFileName, syncError);
    }
}

void AtomicSaveFile::Abort()
{
    if (!m_file)
        return;
    // Without a commit the temporary file is removed and the target stays as it was.
    m_file->cancelWriting();
    m_file.reset();
}

uint64_t AtomicSaveFile::GetLength() const
{
    return m_length;
}
