// The single-instance lock. A named mutex has no counterpart here; a lock file does the
// same job: it exists while its holder runs, and Qt notices when the process that made
// it has gone, so a crash does not lock the program out. The file of a global name lives
// in the user's instance folder (InstanceFolder.h), where no other user can put one
// first and so lock this user out.
//
// A lock that is not taken is one of two things, and the caller acts differently on
// each: held by a live holder (a second start hands over to it), or not to be had at
// all (no folder, a folder where no file can be made: the start runs on its own).
//
// A holder that is ending is waited for. A killed process's main thread ends first and
// stays a zombie while its other threads are still ending and still hold the file open;
// Qt takes such a holder for gone but cannot remove the file it still holds, and calls
// the lock held. So a lock whose holder is ending is waited for (until its last thread
// has gone, at most kExitingHolderWaitMs). The file of a holder that has gone, and that
// Qt could not take over, is removed here as Qt would remove it, or the reason it stays
// is told.
#include "FileDescriptor.h"
#include "InstanceFolder.h"
#include "OsVersion.h"
#include "Parvel.h"
#include "ParvelInternal.h"
#include "ProcessProbe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

struct ParvelLaunchLock {
    explicit ParvelLaunchLock(const QString& path) : file(path) {}
    QLockFile file;
};

namespace {

std::mutex g_hookLock;
std::function<void(qint64)> g_exitingHolderHook;

void TellWaitingForExitingHolder(qint64 pid)
{
    std::function<void(qint64)> hook;
    {
        std::lock_guard lock(g_hookLock);
        hook = g_exitingHolderHook;
    }
    if (hook)
        hook(pid);
}

} // namespace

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

void SetExitingHolderHook(std::function<void(qint64 pid)> hook)
{
    std::lock_guard lock(g_hookLock);
    g_exitingHolderHook = std::move(hook);
}

bool IsHolderRunning(qint64 pid)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(pid);
    if (!stat) {
        // No entry to read: only a process the kernel does not know has gone; an id no
        // process can have is not judged.
        const bool gone = pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(pid_t(pid), 0) != 0 &&
                          errno == ESRCH;
        return !gone;
    }
    constexpr uint64_t kExiting = 0x4; // PF_EXITING: the thread is in its exit
    return stat->state != 'Z' && stat->state != 'X' && (stat->flags & kExiting) == 0;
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

struct Attempt {
    PARVEL_LAUNCH_HANDLE handle = nullptr;
    int outcome = PARVEL_LAUNCH_UNAVAILABLE;
    QString reason;
};

Attempt Unavailable(QString reason)
{
    return {nullptr, PARVEL_LAUNCH_UNAVAILABLE, std::move(reason)};
}

QString SystemReason(int error)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the cause is unknown");
}

// What became of the file of a holder that has gone or is going.
struct Removal {
    bool removed = false;
    int error = 0; // the system's error that keeps the file, 0 when it is only busy
};

// Removes the lock file of holder pid once no thread of it has the file open any more.
// Qt's holder keeps a lock on the open file, so while the file can be locked no holder
// has it; the file is removed only while it still names pid and is still the file that
// was locked, and, as Qt's own takeover does, only under the ".rmlock" beside it, so two
// starts never both remove a file. Busy (neither removed nor an error) while a thread of
// the holder still has the file, or another start is taking it over.
Removal RemoveFileOfEndedHolder(const QString& path, qint64 pid)
{
    QLockFile removing(path + QStringLiteral(".rmlock"));
    errno = 0;
    if (!removing.tryLock(0))
        return {false, removing.error() == QLockFile::LockFailedError ? 0 : (errno ? errno : EIO)};
    const QByteArray name = QFile::encodeName(path);
    const FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == ENOENT ? Removal{true, 0} : Removal{false, errno}; // gone meanwhile: taken next
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return {false, errno == EWOULDBLOCK ? 0 : errno};
    qint64 named = 0;
    QString host, application;
    struct stat locked {
    }, current{};
    if (!QLockFile(path).getLockInfo(&named, &host, &application) || named != pid ||
        Parvel::IsHolderRunning(pid) || ::fstat(fd.Get(), &locked) != 0 ||
        ::lstat(name.constData(), &current) != 0 || locked.st_dev != current.st_dev ||
        locked.st_ino != current.st_ino)
        return {}; // another start has taken it meanwhile
    if (::unlink(name.constData()) != 0)
        return {false, errno};
    return {true, 0};
}

// Waits until the last thread of the ending holder pid has gone, or the deadline.
void WaitForHolderToEnd(qint64 pid, const QDeadlineTimer& deadline)
{
#ifdef SYS_pidfd_open
    // The process's descriptor becomes readable once its last thread has gone.
    const FileDescriptor process(int(::syscall(SYS_pidfd_open, pid_t(pid), 0)));
    if (process.Get() >= 0) {
        pollfd ready{process.Get(), POLLIN, 0};
        ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        return;
    }
#endif
    // Without one (an older system, or a holder that has gone already), looked at again.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<qint64>(10, std::max<qint64>(0, deadline.remainingTime()))));
}

Attempt TakeLock(const QString& path)
{
    auto lock = std::make_unique<ParvelLaunchLock>(path);
    // Qt would call a lock older than 30 s stale even while its holder runs; only a
    // holder that has gone may lose the lock.
    lock->file.setStaleLockTime(0);
    QDeadlineTimer deadline;
    bool waiting = false;
    for (;;) {
        errno = 0;
        if (lock->file.tryLock(0))
            return {lock.release(), PARVEL_LAUNCH_TAKEN, {}};
        // Qt returns at once from a file it cannot make, with the system's error still set.
        const int error = errno;
        if (lock->file.error() != QLockFile::LockFailedError)
            return Unavailable(SystemReason(error));

        qint64 pid = 0;
        QString host, application;
        // A file being written, or one of another machine's, belongs to a live holder.
        if (!lock->file.getLockInfo(&pid, &host, &application) ||
            (!host.isEmpty() && host != QSysInfo::machineHostName()))
            return {nullptr, PARVEL_LAUNCH_HELD, {}};
        if (Parvel::IsHolderRunning(pid))
            return {nullptr, PARVEL_LAUNCH_HELD, {}};
        // The holder has gone (and Qt could not take its file over) or is going: one
        // bound for the whole wait, however often the file changes hands meanwhile.
        if (!waiting)
            deadline.setRemainingTime(kExitingHolderWaitMs);
        else if (deadline.hasExpired())
            return {nullptr, PARVEL_LAUNCH_HELD, {}};
        const Removal removal = RemoveFileOfEndedHolder(path, pid);
        if (removal.error != 0)
            return Unavailable(SystemReason(removal.error));
        if (!std::exchange(waiting, true) && !removal.removed)
            TellWaitingForExitingHolder(pid);
        if (removal.removed)
            continue;
        WaitForHolderToEnd(pid, deadline);
    }
}

} // namespace

PARVEL_LAUNCH_HANDLE take_exclusive_launch_handle(const char* name, bool global, int* outcome, char* reason,
                                                  uint32_t size)
{
    const auto answer = [&](Attempt attempt) {
        if (outcome)
            *outcome = attempt.outcome;
        if (reason && size > 0) {
            const QByteArray text = attempt.reason.toUtf8();
            size_t length = std::min<size_t>(size_t(text.size()), size - 1);
            // Never half a character.
            while (length > 0 && length < size_t(text.size()) &&
                   (uchar(text[qsizetype(length)]) & 0xC0) == 0x80)
                --length;
            std::memcpy(reason, text.constData(), length);
            reason[length] = '\0';
        }
        return attempt.handle;
    };
    const size_t length = name ? strnlen(name, kMaxLaunchLockName + 1) : 0;
    if (length == 0 || length > size_t(kMaxLaunchLockName))
        return answer(Unavailable(QStringLiteral("no lock name of 1 to 248 bytes")));

    QString noFolder;
    const QString folder = IsGlobal(global)
                               ? InstanceFolder::Path(&noFolder)
                               : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return answer(Unavailable(noFolder.isEmpty() ? QStringLiteral("no folder for the lock") : noFolder));
    return answer(TakeLock(Parvel::LaunchLockPath(folder, {name, length})));
}

PARVEL_LAUNCH_HANDLE get_exclusive_launch_handle(const char* name, bool global)
{
    return take_exclusive_launch_handle(name, global, nullptr, nullptr, 0);
}

void release_exclusive_launch_handle(PARVEL_LAUNCH_HANDLE handle)
{
    delete handle; // unlocks and removes the lock file
}
