#include "InstanceFolder.h"
#include "Parvel.h"
#include "ParvelInternal.h"
#include "ScopedVariable.h"
#include "WithoutDacOverride.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct HandleCloser {
    void operator()(ParvelLaunchLock* handle) const { release_exclusive_launch_handle(handle); }
};
using Lock = std::unique_ptr<ParvelLaunchLock, HandleCloser>;

Lock Take(const std::string& name, bool global = true)
{
    return Lock(get_exclusive_launch_handle(name.c_str(), global));
}

// Unique per test and process, so that parallel runs never meet (TMPDIR is private as well).
std::string UniqueName(const char* suffix = "")
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("parvel-") + info->name() + "-" + std::to_string(::getpid()) + suffix;
}

// The helper's exit code, -1 when it did not end normally; what it printed in *output.
int RunHelper(const char* mode, const std::string& name, QByteArray* output = nullptr)
{
    QProcess helper;
    helper.start(QStringLiteral(PARVEL_LOCK_HELPER),
                 {QString::fromLatin1(mode), QString::fromStdString(name)});
    if (!helper.waitForFinished(20000))
        return -1;
    if (output)
        *output = helper.readAllStandardOutput().trimmed();
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
}

struct Outcome {
    Lock lock;
    int outcome = -1;
    std::string reason;
};

Outcome TakeWithOutcome(const std::string& name)
{
    Outcome result;
    char reason[256] = {};
    result.lock.reset(
        take_exclusive_launch_handle(name.c_str(), true, &result.outcome, reason, sizeof(reason)));
    result.reason = reason;
    return result;
}

// The state letter of a process from /proc ('Z' for a zombie), 0 when it cannot be read.
char ProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line[end + 2] : 0;
}

// Waits (bounded) until the process's main thread is a zombie, its other threads still
// going.
bool WaitForZombie(qint64 pid)
{
    const QDeadlineTimer deadline(20000);
    while (ProcessState(pid) != 'Z') {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A second process that holds the lock until it is killed or its input ends.
class Holder {
public:
    explicit Holder(const std::string& name, const char* mode = "hold")
    {
        m_process.start(QStringLiteral(PARVEL_LOCK_HELPER),
                        {QString::fromLatin1(mode), QString::fromStdString(name)});
    }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(20000);
        }
    }
    QByteArray Answer()
    {
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
        }
        return m_process.readLine().trimmed();
    }
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    qint64 Pid() const { return m_process.processId(); }
    // Ends its input: the helper lets the lock go and ends.
    void Release() { m_process.closeWriteChannel(); }

private:
    QProcess m_process;
};

QStringList InstanceFolderEntries()
{
    return QDir(InstanceFolder::Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(LaunchLock, AcceptsNamesUpTo248Bytes)
{
    const std::string prefix = UniqueName("-");
    const std::string longest = prefix + std::string(kMaxLaunchLockName - prefix.size(), 'x');
    ASSERT_EQ(longest.size(), 248u);
    EXPECT_TRUE(Take(longest));

    const QStringList before = InstanceFolderEntries();
    EXPECT_FALSE(Take(longest + "x"));
    EXPECT_FALSE(Take(""));
    EXPECT_FALSE(get_exclusive_launch_handle(nullptr, true));
    EXPECT_EQ(InstanceFolderEntries(), before) << "a refused name creates nothing";
    release_exclusive_launch_handle(nullptr);
}

TEST(LaunchLock, IsHeldAgainstThisProcessAndOthersUntilReleased)
{
    const std::string name = UniqueName();
    Lock lock = Take(name);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(Take(name)) << "a second call in the same process";
    EXPECT_EQ(RunHelper("try", name), 1) << "another process";
    lock.reset();
    EXPECT_EQ(RunHelper("try", name), 0);
    EXPECT_TRUE(Take(name));
}

TEST(LaunchLock, LockOfAKilledHolderIsTakenOver)
{
    // The longest name, so that nothing Qt adds to the file name while taking over fails.
    std::string name = UniqueName("-");
    name.resize(kMaxLaunchLockName, 'k');
    Holder holder(name);
    ASSERT_EQ(holder.Answer(), "held");
    EXPECT_FALSE(Take(name));
    holder.Kill();
    EXPECT_TRUE(Take(name));
}

// A killed process's main thread ends first and stays a zombie while its other threads
// are still ending, the lock file open: the lock is waited for, not called held.
TEST(LaunchLock, AHolderThatIsEndingIsWaitedFor)
{
    const std::string name = UniqueName();
    Holder holder(name, "hold-ending");
    ASSERT_EQ(holder.Answer(), "held");
    // Its main thread has ended; another thread still holds the lock.
    ASSERT_TRUE(WaitForZombie(holder.Pid()));
    std::vector<qint64> waitedFor;
    Parvel::SetExitingHolderHook([&](qint64 pid) {
        waitedFor.push_back(pid);
        holder.Release(); // its last thread ends while the lock is waited for
    });
    const Outcome taken = TakeWithOutcome(name);
    Parvel::SetExitingHolderHook({});
    EXPECT_EQ(taken.outcome, PARVEL_LAUNCH_TAKEN);
    EXPECT_TRUE(taken.lock);
    EXPECT_EQ(waitedFor, std::vector<qint64>{holder.Pid()});
}

TEST(LaunchLock, ALockThatCannotBeMadeIsNeverCalledHeld)
{
    const std::string name = UniqueName();
    const QString folder = InstanceFolder::Path();
    ASSERT_FALSE(folder.isEmpty());
    const QByteArray encoded = QFile::encodeName(folder);
    const std::string denied = std::strerror(EACCES);
    {
        // A folder the user may not write to (as umask 0277 makes it).
        ASSERT_EQ(::chmod(encoded.constData(), 0500), 0);
        WithoutDacOverride asAnyUser;
        const Outcome taken = TakeWithOutcome(name);
        EXPECT_EQ(taken.outcome, PARVEL_LAUNCH_UNAVAILABLE);
        EXPECT_FALSE(taken.lock);
        EXPECT_EQ(taken.reason, denied);
    }
    {
        // The file of a run that has ended, which cannot be removed from such a folder.
        ASSERT_EQ(::chmod(encoded.constData(), 0700), 0);
        QFile stale(Parvel::LaunchLockPath(folder, name));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("2147483647\nTavrin\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        ASSERT_EQ(::chmod(encoded.constData(), 0500), 0);
        WithoutDacOverride asAnyUser;
        const Outcome taken = TakeWithOutcome(name);
        EXPECT_EQ(taken.outcome, PARVEL_LAUNCH_UNAVAILABLE);
        EXPECT_EQ(taken.reason, denied);
    }
    ASSERT_EQ(::chmod(encoded.constData(), 0700), 0);
    ASSERT_TRUE(QFile::remove(Parvel::LaunchLockPath(folder, name)));

    // No file may grow, as on a full disk.
    QByteArray reason;
    EXPECT_EQ(RunHelper("try-nogrow", name, &reason), 3);
    EXPECT_EQ(reason.toStdString(), std::strerror(EFBIG));
    EXPECT_TRUE(InstanceFolderEntries().filter(QString::fromStdString(name)).isEmpty())
        << "nothing left behind";

    // A live holder is one.
    Lock held = Take(name);
    ASSERT_TRUE(held);
    EXPECT_EQ(TakeWithOutcome(name).outcome, PARVEL_LAUNCH_HELD);
    EXPECT_EQ(RunHelper("try", name), 1);
}

TEST(LaunchLock, SeparatorsInTheNameStayInsideTheFolder)
{
    const std::string stem = UniqueName();
    const std::string name = "../" + stem + "/x\\y";
    Lock lock = Take(name);
    ASSERT_TRUE(lock);
    const QString expected = QString::fromStdString(".._" + stem + "_x_y");
    EXPECT_TRUE(QFileInfo::exists(InstanceFolder::Path() + "/" + expected));
    EXPECT_FALSE(Take(".._" + stem + "_x_y")) << "the same file, so the same lock";

    for (const auto& [dots, file] : {std::pair{".", "_"}, std::pair{"..", "__"}, std::pair{"...", "..."}}) {
        const QFileInfo info(Parvel::LaunchLockPath(QDir::tempPath(), dots));
        EXPECT_EQ(info.absolutePath(), QDir(QDir::tempPath()).absolutePath());
        EXPECT_EQ(info.fileName(), QString::fromLatin1(file));
    }
}

TEST(LaunchLock, LocalLockLivesInTheUserRuntimeFolder)
{
    const std::string name = UniqueName();
    Lock lock = Take(name, false);
    ASSERT_TRUE(lock);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    EXPECT_TRUE(QFileInfo::exists(runtime + "/" + QString::fromStdString(name)));
    EXPECT_TRUE(Take(name, true)) << "the global lock is another one";
}

TEST(LaunchLock, FolderThatCannotHoldTheFileGivesNull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plainFile = dir.filePath("not-a-folder");
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ScopedVariable runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    runtime.Unset();
    tmpdir.Set(plainFile);
    EXPECT_FALSE(Take(UniqueName()));
}

TEST(LaunchLock, GlobalLockLivesInAFolderOfTheUsersAloneAndNeverInAnotherOne)
{
    const std::string name = UniqueName();
    {
        Lock lock = Take(name);
        ASSERT_TRUE(lock);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/QELVO";
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromStdString(name)));
        EXPECT_TRUE(InstanceFolder::IsPrivate(folder, ::geteuid()));
    }

    // Without a runtime folder the lock goes to a folder of the user's in the temporary
    // folder; when that is open to others (someone may have put a lock there first) no
    // lock is taken and nothing is made in it.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScopedVariable runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    runtime.Unset();
    tmpdir.Set(temp.path());
    const QString folder = temp.path() + "/QELVO-" + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    EXPECT_FALSE(Take(name));
    EXPECT_TRUE(QDir(folder).isEmpty());

    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    EXPECT_TRUE(Take(name));
}
