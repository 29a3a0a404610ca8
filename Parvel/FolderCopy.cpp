// The recursive keep-or-replace folder copy that fills the user's working folders from
// the installed ones.
#include "FileWrite.h"
#include "Parvel.h"
#include "WildcardMatch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and tells whether the data reached the file system.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool CopyContents(int in, int out)
{
    // The kernel copies without a trip through user space where the file systems allow.
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)
            break;
        return false;
    }
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, buffer.data(), size_t(n)))
            return false;
    }
}

// Puts the finished temporary file in the target's place. Without replace, a target
// that appeared meanwhile wins and the copy counts as kept.
enum class Placed { Done, Kept, Failed };

Placed PlaceFile(const std::string& temp, const std::string& target, bool replace)
{
    if (replace)
        return ::rename(temp.c_str(), target.c_str()) == 0 ? Placed::Done : Placed::Failed;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return Placed::Done;
    if (errno == EEXIST)
        return Placed::Kept;
    if (errno != EINVAL && errno != ENOSYS)
        return Placed::Failed;
    // A file system without the flag: a hard link never replaces either, and the
    // temporary name goes once the target holds the file.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return Placed::Done;
    }
    return errno == EEXIST ? Placed::Kept : Placed::Failed;
}

// The file is written under a temporary name beside its target and renamed into place
// only when complete, so the target is never half-written.
bool CopyFileAtomically(const fs::path& source, const fs::path& target, bool replace)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    std::string temp = (target.parent_path() / ".rzcopy-XXXXXX").string();
    FileDescriptor out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;

    bool ok = CopyContents(in.get(), out.get()) && ::fchmod(out.get(), info.st_mode & 07777) == 0;
    if (ok) {
        // The system's copy keeps the modification time; some tools compare it.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.get(), times);
    }
    ok = out.Close() && ok;

    Placed placed = Placed::Failed;
    if (ok)
        placed = PlaceFile(temp, target.string(), replace);
    if (placed != Placed::Done)
        ::unlink(temp.c_str());
    return placed != Placed::Failed;
}

// Only "the target exists and is to be kept" is a skip; anything else that stops a
// file from being copied is a failure, so that a caller never records new data as
// installed over old files.
bool CopyOneFile(const fs::path& source, const fs::path& target, bool failIfExists)
{
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0) {
        if (failIfExists)
            return true;
        if (S_ISDIR(existing.st_mode))
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return CopyFileAtomically(source, target, !failIfExists);
}

struct Entry {
    std::string name;
    fs::file_type type; // of the entry itself; a symbolic link stays a link
};

bool CopyTree(const fs::path& dst, const fs::path& src, const char* pattern, bool recurse, bool failIfExists)
{
    std::error_code ec;
    fs::create_directories(dst, ec);
    if (ec || !fs::is_directory(dst, ec))
        return false;

    fs::directory_iterator it(src, ec);
    if (ec) {
        // Nothing there to copy is the "no match" of a search.
        return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    }
    std::vector<Entry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        std::string name = it->path().filename().string();
        if (!WildcardMatch(pattern, name))
            continue;
        std::error_code typeError;
        entries.push_back({std::move(name), it->symlink_status(typeError).type()});
    }
    if (ec)
        return false;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& entry : entries) {
        const fs::path source = src / entry.name;
        const fs::path target = dst / entry.name;
        fs::file_type type = entry.type;
        if (type == fs::file_type::symlink) {
            // A linked file is copied as a file; a linked folder is never entered, since
            // it may lead out of the tree or back into it.
            std::error_code linkError;
            type = fs::status(source, linkError).type();
            if (type != fs::file_type::regular)
                continue;
        }
        if (type == fs::file_type::directory) {
            if (recurse && !CopyTree(target, source, pattern, recurse, failIfExists))
                return false;
        } else if (type == fs::file_type::regular) {
            if (!CopyOneFile(source, target, failIfExists))
                return false;
        }
        // Pipes, sockets and devices are not data to install.
    }
    return true;
}

} // namespace

bool CheckAndCopyFile(const char* dstFolder, const char* srcFolder, const char* pattern, bool recurse,
                      bool failIfExists)
{
    if (!dstFolder || !srcFolder || !pattern || !*dstFolder)
        return false;
    return CopyTree(fs::path(dstFolder), fs::path(srcFolder), pattern, recurse, failIfExists);
}
