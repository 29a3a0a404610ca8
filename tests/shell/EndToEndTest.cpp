// The program end to end, as a user drives it: the real start-up in this process on a
// temporary home, key buttons and the keyboard, every screen and key-pad size, closing;
// several runs one after the other. And real second starts handing files over, also
// when another user of the machine has laid a lock and a socket in their way.
#include "InstanceFolder.h"
#include "Parvel.h"
#include "ScopedVariable.h"
#include "ShellTestSupport.h"
#include "WithoutDacOverride.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "instance/LocalSocketAddress.h"
#include "keylog/CTestKeyLogDoc.h"
#include "mainframe/RZLCDDialogBar.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace shell;

class shell_EndToEnd : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app.reset();
        m_settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
    }

    // One run of the program: start-up, then the caller's work, then closing as the user
    // does and the shutdown main() runs.
    CMainFrame& Start()
    {
        m_app = std::make_unique<CRZ608App>();
        EXPECT_TRUE(m_app->InitInstance({"-nTavrin"}));
        CMainFrame* frame = m_app->GetMainFrame();
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        Settle();
        return *frame;
    }

    void Close()
    {
        CMainFrame* frame = m_app->GetMainFrame();
        EXPECT_TRUE(frame->close());
        m_app->ExitInstance();
        m_app->DeleteMainWindow();
        m_app.reset();
    }

    static QString RamImage()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/QELVO/Lumbra/EmulatorData/Qelvo2RAM.mem";
    }

    static bool LockIsFree()
    {
        PARVEL_LAUNCH_HANDLE handle = get_exclusive_launch_handle("RZ608_launch_exclusive", true);
        release_exclusive_launch_handle(handle);
        return handle != nullptr;
    }

    void OnePlusTwoWithKeys()
    {
        ClickKey(kKeyAcOn);
        for (int key : {kKeyOne, kKeyPlus, kKeyTwo, kKeyExe})
            ClickKey(key);
    }

    // A second start of the program with the files, in a process of its own whose current
    // folder is folder (this one's when empty); its message boxes are noted in
    // BoxesNoted(). Its exit code, -1 when it did not end normally.
    int SecondStart(const QStringList& files, const QString& folder = {})
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.insert("TAVRIN_TEST_BOXES", BoxesFile());
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder);
        second.start(RZ_TAVRIN_EXE, QStringList{"-nTavrin"} + files);
        EXPECT_TRUE(second.waitForStarted(5000));
        // This process answers the second one while it waits for it to end.
        const bool ended = PumpUntil([&] { return second.state() == QProcess::NotRunning; }, 15000);
        if (!ended)
            second.kill();
        second.waitForFinished(2000);
        EXPECT_TRUE(ended);
        if (second.exitStatus() != QProcess::NormalExit)
            return -1;
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        return second.exitCode();
    }
    QString BoxesFile() const { return m_settings.Root() + "/second-start-boxes.txt"; }
    // The boxes the second starts showed, "code=<code> insert1=<insert>" each.
    QStringList BoxesNoted() const
    {
        QFile file(BoxesFile());
        QStringList boxes;
        if (!file.open(QIODevice::ReadOnly))
            return boxes;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const qsizetype code = line.indexOf("code=");
            const qsizetype style = line.indexOf(" style=");
            const qsizetype insert = line.indexOf("insert1=");
            const qsizetype end = line.indexOf(" insert2=");
            boxes.append(line.mid(code, style - code) + ' ' + line.mid(insert, end - insert));
        }
        return boxes;
    }
    QString OpenPath() const
    {
        return m_app && m_app->GetKeyLogDoc() ? m_app->GetKeyLogDoc()->GetPathName() : QString();
    }
};

TEST_F(shell_EndToEnd, ThreeRunsComputeOnePlusTwoInEverySize)
{
    QDateTime lastSave;
    for (int run = 0; run < 3; ++run) {
        CMainFrame& frame = Start();
        if (run > 0) {
            // The calculator comes back as it was left.
            EXPECT_EQ(jorn::control::AnsText(), "3") << run;
        }
        OnePlusTwoWithKeys();
        EXPECT_EQ(ScreenAnswer(), "3") << run;

        for (int size = 0; size < 5 && run == 0; ++size) {
            ASSERT_TRUE(frame.Router().Execute(Cmd::LCDSizeFirst + uint32_t(size)));
            ASSERT_TRUE(frame.Router().Execute(Cmd::KeySizeFirst + uint32_t(size)));
            Settle();
            EXPECT_EQ(GrabScreen().width(), 128 * (size + 1)) << size;
            OnePlusTwoWithKeys();
            EXPECT_EQ(ScreenAnswer(), "3") << "size " << size;
        }

        // The keyboard: Tab is AC/ON, then "4+5" and Return, at a typist's pace (a
        // character waits for the calculator to take the one before).
        const auto type = [&](const QString& keys) {
            QTest::keyClick(&frame, Qt::Key_Tab);
            Settle();
            for (const QChar c : keys) {
                QTest::keyClick(&frame, c.toLatin1());
                Settle();
            }
            QTest::keyClick(&frame, Qt::Key_Return);
            Settle();
        };
        type("4+5");
        EXPECT_EQ(ScreenAnswer(), "9") << run;
        type("1+2");
        EXPECT_EQ(ScreenAnswer(), "3") << run;

        Close();
        // The calculator state was saved, the lock is free, no engine thread is left.
        const QFileInfo ram(RamImage());
        ASSERT_TRUE(ram.exists()) << run;
        EXPECT_GT(ram.lastModified(), lastSave) << run;
        lastSave = ram.lastModified();
        EXPECT_TRUE(LockIsFree()) << run;
        EXPECT_EQ(jorn::control::WorkerThread(), std::thread::id()) << run;
        EXPECT_TRUE(m_boxes.Requests().empty()) << run;
    }
}

TEST_F(shell_EndToEnd, ASecondStartHandsItsFileOverAndEnds)
{
    CMainFrame& frame = Start();
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));

    // The second start names the file from its own folder, which is not this one's.
    const QString file = KeyLogFile("handed over.v1k");
    const QString folder = QFileInfo(file).absolutePath();
    ASSERT_NE(QDir::currentPath(), folder);
    EXPECT_EQ(SecondStart({"handed over.v1k"}, folder), 0);
    EXPECT_TRUE(PumpUntil([&] { return OpenPath() == file; })) << OpenPath().toStdString();
    EXPECT_FALSE(frame.isMinimized());

    // Without files the window only comes to the front.
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));
    EXPECT_EQ(SecondStart({}), 0);
    EXPECT_TRUE(PumpUntil([&] { return !frame.isMinimized(); }));
    EXPECT_EQ(OpenPath(), file);
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_TRUE(BoxesNoted().isEmpty()) << BoxesNoted().join('\n').toStdString();
    Close();
}

TEST_F(shell_EndToEnd, ASecondStartSaysWhichFilesTheRunningInstanceDidNotTake)
{
    CMainFrame& frame = Start();
    // The calculator update's hidden run opens no file.
    frame.SetUpdateMode(true);
    const QString file = KeyLogFile("not now.v1k");
    const QString folder = QFileInfo(file).absolutePath();
    // A path longer than the record holds is not cut into another file's name.
    const QString tooLong(300, QLatin1Char('l'));
    EXPECT_EQ(SecondStart({"not now.v1k", tooLong}, folder), 0);
    EXPECT_EQ(BoxesNoted(), QStringList({"code=18 insert1=", "code=-1 insert1=" + file}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(OpenPath(), QString());
    frame.SetUpdateMode(false);
    Close();
}

TEST_F(shell_EndToEnd, WithoutAFolderOfTheUsersAloneAStartRunsOnItsOwnAndSaysSo)
{
    // The folder for the lock and the socket is there already, open to others: whatever
    // it holds may have been put there by someone else.
    ScopedVariable runtime("XDG_RUNTIME_DIR");
    runtime.Unset();
    const QString folder = InstanceFolder::Location();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));

    CMainFrame& frame = Start();
    EXPECT_FALSE(m_app->HoldsLaunchLock());
    EXPECT_FALSE(frame.HandOver().IsListening());
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Last().insert1, folder);
    EXPECT_TRUE(m_boxes.Last().text.startsWith("Files opened from outside cannot reach this Tavrin window"));
    EXPECT_TRUE(QDir(folder).isEmpty());
    m_boxes.Clear();
    Close();
}

// A lock that cannot be made is no running instance: the start runs on its own, its
// window says why, and it answers no second start.
TEST_F(shell_EndToEnd, WhenTheLockFileCannotBeMadeAStartRunsOnItsOwnAndSaysWhy)
{
    // The user's folder, but read-only, as umask 0277 makes it.
    const QString folder = InstanceFolder::Path();
    ASSERT_FALSE(folder.isEmpty());
    const QByteArray encoded = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(encoded.constData(), 0500), 0);
    {
        WithoutDacOverride asAnyUser;
        CMainFrame& frame = Start();
        EXPECT_FALSE(m_app->HoldsLaunchLock());
        EXPECT_TRUE(m_app->RunsAlone());
        EXPECT_EQ(frame.HandOver().GetHandOverServer(), nullptr) << "only the lock's holder listens";
        ASSERT_EQ(m_boxes.Requests().size(), 1u);
        const MessageBoxRequest& box = m_boxes.Last();
        EXPECT_EQ(box.insert1, folder);
        EXPECT_EQ(box.insert2, QString::fromLocal8Bit(std::strerror(EACCES)));
        EXPECT_EQ(box.text,
                  QStringLiteral("Files opened from outside cannot reach this Tavrin window: a second "
                                 "start finds it by a lock file in the folder %1, which Tavrin cannot "
                                 "make there (%2).\nTavrin works as usual; open files from within it.")
                      .arg(folder, box.insert2));
        m_boxes.Clear();
        Close();
    }
    ASSERT_EQ(::chmod(encoded.constData(), 0700), 0);
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Another user of the machine: a process of theirs that listens on sockets where this
// user's second starts might look, and tells what reaches it.
class OtherUsersListener {
public:
    static constexpr uid_t kUser = 4242;

    // Listens on the socket paths as kUser, the sockets open to everyone.
    explicit OtherUsersListener(const QStringList& paths)
    {
        std::vector<sockaddr_un> addresses(size_t(paths.size()));
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (!ToLocalSocketAddress(paths[i], addresses[size_t(i)]))
                return;
        int report[2], stop[2];
        if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(report[0]);
            ::close(stop[1]);
            Listen(addresses, report[1], stop[0]);
        }
        ::close(report[1]);
        ::close(stop[0]);
        m_report = report[0];
        m_stop = stop[1];
        char ready = 0;
        pollfd watched{m_report, POLLIN, 0};
        m_listening = ::poll(&watched, 1, 10000) == 1 && ::read(m_report, &ready, 1) == 1 && ready == 'r';
    }
    ~OtherUsersListener()
    {
        if (m_pid > 0) {
            ::close(m_stop);
            ::waitpid(m_pid, nullptr, 0);
            ::close(m_report);
        }
    }
    bool IsListening() const { return m_listening; }
    // What reached it so far: "c" for each connection, then the bytes sent on it.
    QByteArray Received()
    {
        QByteArray bytes;
        char buffer[512];
        pollfd watched{m_report, POLLIN, 0};
        while (::poll(&watched, 1, 0) == 1) {
            const ssize_t n = ::read(m_report, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

private:
    // The child: only calls that are safe after a fork of a process with threads.
    [[noreturn]] static void Listen(const std::vector<sockaddr_un>& addresses, int report, int stop)
    {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0)
            ::_exit(1);
        pollfd watched[16];
        nfds_t count = 0;
        watched[count++] = {stop, POLLIN, 0};
        for (const sockaddr_un& address : addresses) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(fd, 8) != 0 || ::chmod(address.sun_path, 0777) != 0)
                ::_exit(1);
            watched[count++] = {fd, POLLIN, 0};
        }
        const nfds_t listeners = count;
        [[maybe_unused]] ssize_t written = ::write(report, "r", 1);
        for (;;) {
            if (::poll(watched, count, -1) < 0)
                continue;
            if (watched[0].revents)
                ::_exit(0);
            for (nfds_t i = 1; i < count; ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP)))
                    continue;
                if (i < listeners) {
                    const int connection = ::accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                    written = ::write(report, "c", 1);
                    if (connection >= 0 && count < 16)
                        watched[count++] = {connection, POLLIN, 0};
                    continue;
                }
                char buffer[512];
                const ssize_t n = ::read(watched[i].fd, buffer, sizeof(buffer));
                if (n > 0)
                    written = ::write(report, buffer, size_t(n));
                else
                    watched[i].fd = -1;
            }
        }
    }

    pid_t m_pid = -1;
    int m_report = -1;
    int m_stop = -1;
    bool m_listening = false;
};

TEST_F(shell_EndToEnd, AnotherUsersLockAndSocketNeitherLockThisUserOutNorReceiveAFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user of the machine takes root";
    // A temporary folder all users share, as /tmp is, where the other user has laid the
    // lock and the socket under the names the program once used there. (The other user
    // cannot enter this process's private home.)
    QTemporaryDir sharedFolder(QStringLiteral("/tmp/tavrin-shared-XXXXXX"));
    ASSERT_TRUE(sharedFolder.isValid());
    const QString shared = sharedFolder.path();
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ScopedVariable runtime("XDG_RUNTIME_DIR"), tmpdir("TMPDIR");
    runtime.Unset();
    tmpdir.Set(shared);
    QLockFile lock(shared + "/RZ608_launch_exclusive");
    ASSERT_TRUE(lock.tryLock(0));
    ASSERT_EQ(::chown(QFile::encodeName(lock.fileName()).constData(), OtherUsersListener::kUser,
                      OtherUsersListener::kUser),
              0);
    OtherUsersListener other({shared + "/RZ608_main_frame"});
    ASSERT_TRUE(other.IsListening());

    CMainFrame& frame = Start();
    EXPECT_TRUE(m_app->HoldsLaunchLock());
    EXPECT_TRUE(frame.HandOver().IsListening());
    const QString file = KeyLogFile("secret-plan.v1k");
    EXPECT_EQ(SecondStart({file}), 0);
    EXPECT_TRUE(PumpUntil([&] { return OpenPath() == file; })) << OpenPath().toStdString();
    EXPECT_EQ(other.Received(), QByteArray());
    EXPECT_TRUE(BoxesNoted().isEmpty()) << BoxesNoted().join('\n').toStdString();
    Close();
}

} // namespace
