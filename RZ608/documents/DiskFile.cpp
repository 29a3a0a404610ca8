/*
 * Reads a document through a read-only descriptor: Open checks the file, Read fills the buffer in
 * a loop, and a write is refused with access denied.
 */
#include "DiskFile.h"

#include "FileException.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DiskFile::~DiskFile()
{
    Close();
}

void DiskFile::Open(const QString& path)
{
    Close();
    SetFilePath(path);
    const QByteArray native = path.toLocal8Bit();
    // Non-blocking, so opening a FIFO does not wait for a writer; close-on-exec keeps the
    // descriptor out of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileException(FileException::CauseOfErrno(errno), path, errno);
    struct stat status {};
    // Anything that is not a regular file is closed at once and reported as access denied, without
    // an errno.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileException(FileException::accessDenied, path);
    }
    // A regular file never blocks; reads of a file on a network share may be slow, not
    // endless, so the descriptor goes back to plain blocking reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
}

uint32_t DiskFile::Read(void* buffer, uint32_t count)
{
    if (m_fd < 0)
        throw FileException(FileException::generic, m_strFileName);
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    // Short reads repeat until count bytes are in or the file ends, and an interrupted read is
    // retried, so fewer than count means end of file.
    while (done < count) {
        const ssize_t got = ::read(m_fd, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileException(FileException::CauseOfErrno(errno), m_strFileName, errno);
        }
        if (got == 0)
            break;
        done += uint32_t(got);
    }
    return done;
}

void DiskFile::Write(const void*, uint32_t)
{
    throw FileException(FileException::accessDenied, m_strFileName);
}

void DiskFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Reset to -1, so a second Close, or the destructor after one, does nothing.
    m_fd = -1;
}

uint64_t DiskFile::GetLength() const
{
    struct stat status {};
    // A closed file or a failed fstat gives length 0.
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
        return 0;
    return uint64_t(status.st_size);
}
