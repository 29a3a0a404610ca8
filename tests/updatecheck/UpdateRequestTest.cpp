// The request against the local HTTPS server: what each answer gives, and that every
// failure of the transfer gives -1 with one completion and one debug line.
#include "AppMessage.h"
#include "LocalHttpsServer.h"
#include "ProgramFolder.h"
#include "PumpUntil.h"
#include "RZMessages.h"
#include "base/AppDebugLog.h"
#include "update/AppUpdateManager.h"
#include "update/UpdateAddress.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Counts the completion messages the manager posts.
class Receiver : public QObject {
public:
    // The manager posts its completion, so this count only grows when posted events are delivered.
    int checked = 0;

protected:
    void customEvent(QEvent* event) override
    {
        if (AppMessageEvent* message = AppMessageEvent::From(event);
            message && message->Id() == WM_USER_UPDATE_CHECKED)
            ++checked;
    }
};

class UpdateRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A build without TLS cannot check for updates: that fails here, never skips.
        ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS support";
        m_logOwner = std::make_unique<AppDebugLogOwner>();
        // Each debug line is captured into m_log. Every access to m_log takes m_logLock, both here
        // and in LogHas and FailureLines.
        CpxDebugLog::SetDebuggerSink([this](std::string_view line) {
            std::lock_guard lock(m_logLock);
            m_log.emplace_back(line);
        });
        // The debugger target sends lines to the sink above. All read and write flag bits are set
        // so no line is filtered out.
        AppDebugLog().SetTarget(LOGTARGET_DEBUGGER);
        AppDebugLog().SetReadFlag(0xFFFFFFFFu);
        AppDebugLog().SetWriteFlag(0xFFFFFFFFu);
        // The program folder points at the build's program directory, where the network library
        // lies. The library test changes this and then restores it.
        SetProgramFolderOverride(QStringLiteral(RZ_PROGRAM_DIR "/"));
    }
    void TearDown() override
    {
        SetProgramFolderOverride({});
        // The sink is cleared before the log owner is destroyed, the reverse of SetUp.
        CpxDebugLog::SetDebuggerSink({});
        m_logOwner.reset();
    }

    // One check against the server; the result, after the one completion message.
    int Check(LocalHttpsServer& server, int connectMs = 10000, int transferMs = 30000)
    {
        Receiver receiver;
        CAppUpdateManager manager(UpdateServiceAddress(ParseUpdateHost(server.HostText())));
        manager.m_pReceiver = &receiver;
        // Both bounds are in milliseconds. The failure cases shorten one of them to 300 to test a
        // time-out.
        manager.SetTimeouts(connectMs, transferMs);
        // Start must report that it began a request.
        EXPECT_TRUE(manager.Start());
        EXPECT_TRUE(PumpUntil([&] { return receiver.checked > 0; }, 20000));
        // Any further posted events are delivered before the count is checked, so checked == 1
        // shows exactly one completion.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(receiver.checked, 1);
        EXPECT_FALSE(manager.Request()->IsInFlight());
        return manager.GetResult();
    }

    bool LogHas(const char* text) const
    {
        std::lock_guard lock(m_logLock);
        for (const std::string& line : m_log) {
            // Matching ignores case, so reasons may be given in any case.
            if (QString::fromStdString(line).contains(QLatin1String(text), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    int FailureLines() const
    {
        std::lock_guard lock(m_logLock);
        int n = 0;
        // rfind at position 0 tests for a prefix: only lines beginning "CPHttpRequest" count as
        // failure lines.
        for (const std::string& line : m_log)
            n += line.rfind("CPHttpRequest", 0) == 0;
        return n;
    }

    TestCaScope m_ca;
    std::unique_ptr<AppDebugLogOwner> m_logOwner;
    mutable std::mutex m_logLock;
    std::vector<std::string> m_log;
};

TEST_F(UpdateRequestTest, TheAnswerIsReadAsANumberWhateverTheStatus)
{
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        int expected;
    };
    // The body is read as a leading number whatever the status. A trailing line break, a leading
    // blank with a sign, and trailing text are accepted. An empty body and "-1" give -1, and text
    // with no leading number gives 0. Twenty nines clamp to INT_MAX. A 1 after 2048 spaces gives
    // 0, so reading stops after the first 2048 bytes.
    const Case cases[] = {
        {"one", 200, "1", 1},
        {"one and a line break", 200, "1\r\n", 1},
        {"blank and sign", 200, " +1", 1},
        {"digits then text", 200, "1abc", 1},
        {"zero", 200, "0", 0},
        {"two", 200, "2", 2},
        {"empty", 200, "", -1},
        {"minus one", 200, "-1", -1},
        {"a page", 200, "<html><body>1</body></html>", 0},
        {"twenty nines", 200, QByteArray(20, '9'), INT_MAX},
        {"a one past the first 2048 bytes", 200, QByteArray(2048, ' ') + "1", 0},
        {"an error page that starts with one", 500, "1 internal error", 1},
        {"not found without a body", 404, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHttpsServer server;
        ASSERT_TRUE(server.Start());
        LocalHttpsServer::Answer answer;
        answer.status = c.status;
        answer.body = c.body;
        server.SetAnswer(answer);
        EXPECT_EQ(Check(server), c.expected);
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    // No answer here, not even a 500 or 404, counts as a failed transfer.
    EXPECT_EQ(FailureLines(), 0);
}

TEST_F(UpdateRequestTest, EveryFailedTransferGivesMinusOneAndOneLine)
{
    using Identity = LocalHttpsServer::Identity;
    using Kind = LocalHttpsServer::Answer::Kind;
    struct Case {
        const char* what;
        Identity identity;
        Kind kind;
        const char* reason; // in the debug line
        // The time bounds, shortened only for the time-out they test: on a busy machine
        // a handshake may take longer than a short bound allows.
        int connectMs = 10000;
        int transferMs = 30000;
        bool redirectToHttp = false;
    };
    // Each case fails in a different way: wrong issuer, wrong name, expired certificate, no TLS,
    // early close, a handshake or answer that never comes, or a redirect to plain http. Each must
    // give -1 with a debug line holding its reason.
    const Case cases[] = {
        {"certificate of another CA", Identity::OtherCa, Kind::Respond, "issuer certificate"},
        {"certificate for another name", Identity::WrongName, Kind::Respond, "host name did not match"},
        {"expired certificate", Identity::Expired, Kind::Respond, "expired"},
        {"plain HTTP", Identity::PlainTcp, Kind::Respond, "handshake"},
        {"closed after the request", Identity::Valid, Kind::CloseEarly, "closed"},
        {"no handshake in time", Identity::PlainTcp, Kind::NeverHandshake,
         "no encrypted connection within 300 ms", 300},
        {"no answer in time", Identity::Valid, Kind::NeverRespond, "canceled", 10000, 300},
        {"redirect to http", Identity::Valid, Kind::Redirect, "redirect", 10000, 30000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The log is cleared for each case, so FailureLines counts this case's lines only.
            std::lock_guard lock(m_logLock);
            m_log.clear();
        }
        LocalHttpsServer server(c.identity);
        ASSERT_TRUE(server.Start());
        LocalHttpsServer::Answer answer;
        answer.kind = c.kind;
        answer.body = "1";
        // The redirect points to plain http on the same server port.
        if (c.redirectToHttp)
            answer.location = "http://127.0.0.1:" + QByteArray::number(server.Port()) + "/API/check/os_check";
        server.SetAnswer(answer);
        EXPECT_EQ(Check(server, c.connectMs, c.transferMs), -1);
        EXPECT_EQ(FailureLines(), 1);
        EXPECT_TRUE(LogHas(c.reason)) << c.reason;
    }
}

QByteArray ReadMark(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without the network library of this interface version in the program folder the check
// logs why and ends quietly: no completion, no request, nothing of another library used,
// the program goes on.
TEST_F(UpdateRequestTest, WithoutTheNetworkLibraryTheCheckLogsAndDoesNothing)
{
    struct Case {
        const char* what;
        bool foreign; // a library of another version in the folder, else none
        const char* reason;
    };
    // Either the folder holds no library, or it holds one that reports interface version 2 where 1
    // is needed.
    const Case cases[] = {
        {"no library", false, "no network library: "},
        {"another interface version", true, "is of interface version 2, not 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(m_logLock);
            m_log.clear();
        }
        QTemporaryDir folder;
        // TAVRIN_FOREIGN_MODULE_MARK names the mark file, which is checked afterwards for "used".
        const QString mark = folder.filePath(QStringLiteral("mark"));
        qputenv("TAVRIN_FOREIGN_MODULE_MARK", QFile::encodeName(mark));
        if (c.foreign)
            ASSERT_TRUE(QFile::copy(QStringLiteral(FOREIGN_MODULE_PATH),
                                    folder.filePath(QLatin1String(HttpGet::kLibraryName))));
        // The program folder is pointed at the temporary folder, so the program's own library is
        // out of reach.
        SetProgramFolderOverride(folder.path());
        LocalHttpsServer server;
        ASSERT_TRUE(server.Start());
        server.SetAnswer(LocalHttpsServer::Answer{});
        Receiver receiver;
        CAppUpdateManager manager(UpdateServiceAddress(ParseUpdateHost(server.HostText())));
        manager.m_pReceiver = &receiver;
        EXPECT_TRUE(manager.Start());
        EXPECT_TRUE(PumpUntil([&] { return !manager.Request()->IsInFlight(); }));
        // Folder and environment are restored before the checks, so a failing check leaves nothing
        // behind for the next case.
        SetProgramFolderOverride(QStringLiteral(RZ_PROGRAM_DIR "/"));
        qunsetenv("TAVRIN_FOREIGN_MODULE_MARK");
        QCoreApplication::sendPostedEvents();
        // Unlike a failed transfer, a missing library posts no completion at all.
        EXPECT_EQ(receiver.checked, 0);
        EXPECT_EQ(manager.GetResult(), -1);
        EXPECT_EQ(server.ConnectionCount(), 0);
        EXPECT_TRUE(LogHas("no network library: ")) << c.reason;
        EXPECT_TRUE(LogHas(c.reason)) << c.reason;
        EXPECT_TRUE(LogHas(HttpGet::kLibraryName));
        EXPECT_FALSE(ReadMark(mark).contains("used"));
    }
}

// A library of the network library's name where the loader looks for a bare name (a
// folder on LD_LIBRARY_PATH, or the current folder through an empty entry there) is never
// loaded: the program folder's is, and the request starts.
TEST_F(UpdateRequestTest, ALibraryOfTheNameElsewhereNeverLoads)
{
    // planted holds the foreign library, and elsewhere holds only the mark file. Each case puts
    // one of them on the library path and makes the other the current folder.
    QTemporaryDir planted;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(QStringLiteral(FOREIGN_MODULE_PATH),
                            planted.filePath(QLatin1String(HttpGet::kLibraryName))));
    struct Case {
        const char* what;
        QString libraryPath;
        QString currentFolder;
    };
    const Case cases[] = {
        {"a folder on the library path", planted.path(), elsewhere.path()},
        {"the current folder, as an empty entry", elsewhere.path() + QStringLiteral("::"), planted.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString mark = elsewhere.filePath(QStringLiteral("mark"));
        // The mark is removed first, so a file left by an earlier case cannot count.
        QFile::remove(mark);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The loader reads LD_LIBRARY_PATH when a process starts, so the request runs in a child
        // process started with the changed environment.
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), c.libraryPath);
        environment.insert(QStringLiteral("TAVRIN_FOREIGN_MODULE_MARK"), mark);
        QProcess start;
        start.setProcessEnvironment(environment);
        start.setWorkingDirectory(c.currentFolder);
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        start.start(QStringLiteral(UPDATE_START_REQUEST), {QStringLiteral(RZ_PROGRAM_DIR "/")});
        ASSERT_TRUE(start.waitForFinished(60000));
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        // Exit code 0 means the child's request started from the program folder's library.
        EXPECT_EQ(start.exitCode(), 0) << "the request did not start";
        // A mark file means the foreign library ran, and its contents are printed.
        EXPECT_FALSE(QFileInfo::exists(mark)) << ReadMark(mark).toStdString();
    }
}

} // namespace
