// The hand-over between a second start and the running instance: the record reader, the
// socket round trip into the main window, whom either end talks to, the server's limits,
// and the queue of files it opens.
#include "MessageBoxes.h"
#include "ShellTestSupport.h"
#include "documents/CRZDocManager.h"
#include "documents/RecentFileList.h"
#include "instance/HandOverClient.h"
#include "instance/HandOverReader.h"
#include "instance/HandOverServer.h"
#include "instance/LocalSocketAddress.h"
#include "keylog/CTestKeyLogDoc.h"

#include <QApplication>
#include <QDialog>
#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace shell;

QByteArray Header(uint32_t tag, uint32_t length)
{
    QByteArray bytes;
    for (uint32_t value : {tag, length})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

QByteArray PathRecord(const QByteArray& path, bool withZero = true)
{
    QByteArray payload(261, withZero ? '\0' : 'x');
    payload.replace(0, path.size(), path);
    return Header(0x8130, 261) + payload;
}

struct ReaderCase {
    const char* name;
    QByteArray stream;
    int records; // whole records before the end or the break
    bool bad;
    int chunk; // bytes fed at a time
};

TEST(shell_HandOverReader, RecordsAndBrokenStreams)
{
    const QByteArray two = Header(1, 0) + PathRecord("/tmp/a.v1k");
    const ReaderCase cases[] = {
        {"activate", Header(1, 0), 1, false, 64},
        {"activate and a path, byte by byte", two, 2, false, 1},
        {"the check tool's record", Header(2, 4) + QByteArray(4, '\1'), 1, false, 3},
        {"a path then an unknown tag", PathRecord("a") + Header(7, 0), 1, true, 64},
        {"wrong length for a path", Header(0x8130, 260) + QByteArray(260, '\0'), 0, true, 64},
        {"wrong length for activate", Header(1, 4) + QByteArray(4, '\0'), 0, true, 64},
        {"path without its zero", PathRecord("a", false), 0, true, 64},
        {"length above the limit, no payload needed", Header(0x8130, 4097), 0, true, 8},
        {"huge length", Header(1, 0xFFFFFFFFu), 0, true, 8},
        {"half a header", Header(1, 0).left(5), 0, false, 64},
        {"empty path", PathRecord(""), 0, true, 64},
    };
    for (const ReaderCase& c : cases) {
        HandOverReader reader;
        int records = 0;
        bool bad = false;
        HandOverRecord record;
        for (qsizetype at = 0; at < c.stream.size() && !bad; at += c.chunk) {
            reader.Append(c.stream.mid(at, c.chunk));
            for (;;) {
                const HandOverReader::Status status = reader.Next(record);
                if (status == HandOverReader::Status::Record) {
                    ++records;
                    continue;
                }
                bad = status == HandOverReader::Status::Bad;
                break;
            }
        }
        EXPECT_EQ(records, c.records) << c.name;
        EXPECT_EQ(bad, c.bad) << c.name;
        if (c.bad)
            EXPECT_FALSE(reader.Error().isEmpty()) << c.name;
    }
}

TEST(shell_HandOverReader, PathsThatDoNotFitAreNeverCut)
{
    QByteArray record;
    EXPECT_TRUE(HandOver::OpenFileRecord(QString(260, QLatin1Char('p')), record));
    EXPECT_EQ(record.size(), 8 + 261);
    EXPECT_FALSE(HandOver::OpenFileRecord(QString(261, QLatin1Char('p')), record));
    // 130 two-byte characters are 260 bytes: too long with the zero.
    EXPECT_FALSE(HandOver::OpenFileRecord(QString(131, QChar(0xE9)), record));
    EXPECT_FALSE(HandOver::OpenFileRecord(QString(), record));

    HandOverReader reader;
    ASSERT_TRUE(HandOver::OpenFileRecord(QStringLiteral("/tmp/été.v1k"), record));
    reader.Append(record);
    HandOverRecord parsed;
    ASSERT_EQ(reader.Next(parsed), HandOverReader::Status::Record);
    EXPECT_EQ(parsed.Path(), QStringLiteral("/tmp/été.v1k"));
}

// The socket's type and rights, 0 when there is none.
mode_t SocketMode()
{
    struct stat status {};
    return ::lstat(QFile::encodeName(HandOverServer::SocketPath()).constData(), &status) == 0 ? status.st_mode
                                                                                              : 0;
}

template <typename T> T WhenReady(std::future<T>& result)
{
    EXPECT_TRUE(PumpUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    return result.get();
}

// Either end against Qt Network's local sockets, as an earlier build's end speaks: the
// same path, the same rights, the same bytes.
TEST(shell_HandOverTransport, AQtLocalSocketIsAnsweredAndFindsTheSocketQtWouldMake)
{
    mode_t qtMode = 0;
    {
        QLocalServer qt;
        qt.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(qt.listen(HandOverServer::SocketPath()));
        qtMode = SocketMode();
    }
    QStringList paths;
    HandOverServer server([&](const HandOverRecord& record) {
        paths.append(record.Path());
        return int32_t(record.tag == HandOver::kTagActivate ? 7 : -2);
    });
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();
    EXPECT_TRUE(S_ISSOCK(SocketMode()));
    EXPECT_EQ(SocketMode(), qtMode);
    EXPECT_EQ(SocketMode() & 0777, mode_t(0700));

    QByteArray file;
    ASSERT_TRUE(HandOver::OpenFileRecord(QStringLiteral("/tmp/a.v1k"), file));
    auto answers = std::async(std::launch::async, [file] {
        QLocalSocket socket;
        socket.connectToServer(HandOverServer::SocketPath());
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write(HandOver::ActivateRecord() + file);
        socket.waitForBytesWritten(2000);
        while (socket.bytesAvailable() < 8 && socket.waitForReadyRead(2000)) {
        }
        return socket.readAll();
    });
    EXPECT_EQ(WhenReady(answers), HandOver::Answer(7) + HandOver::Answer(-2));
    EXPECT_EQ(paths, QStringList({QString(), QStringLiteral("/tmp/a.v1k")}));
    server.Close();
    EXPECT_EQ(SocketMode(), mode_t(0)) << "the socket outlived its server";
}

TEST(shell_HandOverTransport, TheClientIsAnsweredByAQtLocalServer)
{
    QLocalServer qt;
    qt.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(qt.listen(HandOverServer::SocketPath()));
    QByteArray received;
    QObject::connect(&qt, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = qt.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] {
            received += socket->readAll();
            if (received.size() == HandOver::ActivateRecord().size())
                socket->write(HandOver::Answer(5) + HandOver::Answer(6));
        });
    });
    auto answers = std::async(std::launch::async, [] {
        HandOverClient client;
        int32_t first = 0, second = 0;
        if (!client.Connect(HandOverServer::SocketPath()) || !client.Send(HandOver::ActivateRecord(), &first))
            return std::pair(-1, -1);
        // The second answer was already there: it is kept for the next record.
        QByteArray record;
        HandOver::OpenFileRecord(QStringLiteral("/tmp/b.v1k"), record);
        client.Send(record, &second);
        return std::pair(first, second);
    });
    EXPECT_EQ(WhenReady(answers), std::pair(5, 6));
    QByteArray path;
    HandOver::OpenFileRecord(QStringLiteral("/tmp/b.v1k"), path);
    EXPECT_TRUE(PumpUntil([&] { return received == HandOver::ActivateRecord() + path; }));
}

// A client socket of this process, connected (waiting in the server's queue until taken).
int RawConnect()
{
    sockaddr_un address;
    if (!ToLocalSocketAddress(HandOverServer::SocketPath(), address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A client socket that has sent the given number of activation records in one go, before
// the server is woken for any of them; -1 when it could not.
int StreamActivations(int records)
{
    const int fd = RawConnect();
    if (fd < 0)
        return -1;
    QByteArray stream;
    for (int i = 0; i < records; ++i)
        stream += HandOver::ActivateRecord();
    if (::send(fd, stream.constData(), size_t(stream.size()), MSG_NOSIGNAL) != stream.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The other end closed the connection.
bool IsClosed(int fd)
{
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// What a raw client receives, while this thread serves, until it holds the given number
// of bytes; less when the server closes the connection first or the bytes take too long.
QByteArray ReceiveWhilePumping(int fd, qsizetype bytes)
{
    QByteArray received;
    PumpUntil(
        [&] {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                received.append(buffer, n);
            return received.size() >= bytes || n == 0;
        },
        15000);
    return received;
}

// What a raw client receives, waiting on another thread than the server's, until it holds
// the given number of bytes; less when the connection ends first or the bytes take too
// long. *progress (when given) follows the count as the bytes come.
QByteArray ReceiveBlocking(int fd, qsizetype bytes, std::atomic<qsizetype>* progress = nullptr)
{
    QByteArray received;
    while (received.size() < bytes) {
        pollfd watched{fd, POLLIN, 0};
        if (::poll(&watched, 1, 15000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        received.append(buffer, n);
        if (progress)
            *progress = received.size();
    }
    return received;
}

// The whole answer to one record sent on a raw client, while this thread serves.
bool AnsweredOn(int fd, int32_t expected)
{
    const QByteArray record = HandOver::ActivateRecord();
    if (::send(fd, record.constData(), size_t(record.size()), MSG_NOSIGNAL) != record.size())
        return false;
    return ReceiveWhilePumping(fd, 4) == HandOver::Answer(expected);
}

TEST(shell_HandOverTransport, NeitherEndTalksToAProcessOfAnotherUser)
{
    int handled = 0;
    HandOverServer server([&](const HandOverRecord&) {
        ++handled;
        return int32_t(1);
    });
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();

    // A server that takes another user's connections only closes this process's unread.
    server.SetPeerUser(::geteuid() + 1);
    auto refused = std::async(std::launch::async, [] {
        HandOverClient client;
        int32_t answer = 0;
        return client.Connect(HandOverServer::SocketPath()) &&
               client.Send(HandOver::ActivateRecord(), &answer);
    });
    EXPECT_FALSE(WhenReady(refused));
    EXPECT_EQ(handled, 0);

    // A client that expects another user's server sends nothing to this one.
    server.SetPeerUser(::geteuid());
    auto connected = std::async(std::launch::async, [] {
        HandOverClient client;
        client.SetServerUser(::geteuid() + 1);
        return client.Connect(HandOverServer::SocketPath());
    });
    EXPECT_FALSE(WhenReady(connected));
    EXPECT_TRUE(PumpUntil([&] { return server.ConnectionCount() == 0; }));
    EXPECT_EQ(handled, 0);

    // The same user's client is served.
    auto served = std::async(std::launch::async, [] {
        HandOverClient client;
        int32_t answer = 0;
        return client.Connect(HandOverServer::SocketPath()) &&
               client.Send(HandOver::ActivateRecord(), &answer) && answer == 1;
    });
    EXPECT_TRUE(WhenReady(served));
    EXPECT_EQ(handled, 1);
}

// Sends all of the bytes on a raw client.
bool SendAll(int fd, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EAGAIN)
            ::poll(nullptr, 0, 1);
        else
            return false;
    }
    return true;
}

// A server whose idle time-out runs on a clock of the test's.
struct ServerOnAFakeClock {
    explicit ServerOnAFakeClock(HandOverServer::Handler handler) : server(std::move(handler))
    {
        auto timers = std::make_unique<FakeTimerHost>();
        clock = timers.get();
        server.SetTimerHost(std::move(timers));
    }
    HandOverServer server;
    FakeTimerHost* clock;
};

TEST(shell_HandOverTransport, ConnectionsBeyondTheCapWaitForIdleOnesToBeClosed)
{
    ServerOnAFakeClock fixture([](const HandOverRecord&) { return int32_t(1); });
    HandOverServer& server = fixture.server;
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();
    // Eight connections that each sent half a record, then nothing: as many as are taken.
    std::vector<int> idle;
    for (size_t i = 0; i < HandOverServer::kMaxConnections; ++i) {
        idle.push_back(RawConnect());
        ASSERT_GE(idle.back(), 0);
        ASSERT_TRUE(SendAll(idle.back(), HandOver::ActivateRecord().left(5)));
    }
    ASSERT_TRUE(PumpUntil([&] { return server.ConnectionCount() == HandOverServer::kMaxConnections; }));
    const uint64_t wakeUps = server.ListenWakeUps();
    // Those that come now wait their turn: neither closed nor waking the server again and
    // again.
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(RawConnect());
        ASSERT_GE(waiting.back(), 0);
    }
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    EXPECT_LE(server.ListenWakeUps(), wakeUps + 2);
    EXPECT_EQ(server.ConnectionCount(), HandOverServer::kMaxConnections);
    for (int fd : waiting)
        EXPECT_FALSE(IsClosed(fd));

    // Halfway through the time-out one of them finishes its record: it stays.
    fixture.clock->AdvanceBy(HandOverServer::kIdleTimeoutMs / 2);
    EXPECT_EQ(server.ConnectionCount(), HandOverServer::kMaxConnections);
    ASSERT_TRUE(SendAll(idle.front(), HandOver::ActivateRecord().mid(5)));
    ASSERT_GE(ReceiveWhilePumping(idle.front(), 4).size(), 4);
    fixture.clock->AdvanceBy(HandOverServer::kIdleTimeoutMs / 2);
    // The others are closed; the waiting ones are taken in their place and answered.
    for (size_t i = 0; i < idle.size(); ++i)
        EXPECT_EQ(IsClosed(idle[i]), i > 0) << i;
    for (int fd : waiting)
        EXPECT_TRUE(AnsweredOn(fd, 1));
    EXPECT_EQ(server.ConnectionCount(), 1 + waiting.size());
    for (int fd : idle)
        ::close(fd);
    for (int fd : waiting)
        ::close(fd);
    ASSERT_TRUE(PumpUntil([&] { return server.ConnectionCount() == 0; }));
}

TEST(shell_HandOverTransport, AClientStreamingRecordsLeavesTheOthersTheirTurn)
{
    constexpr int kFlood = 8000;
    int flood = 0;
    int floodBeforeTheOther = -1;
    int other = -1;
    qsizetype mostBuffered = 0;
    QByteArray file;
    ASSERT_TRUE(HandOver::OpenFileRecord(QStringLiteral("/tmp/other.v1k"), file));
    HandOverServer* serving = nullptr;
    HandOverServer server([&](const HandOverRecord& record) {
        mostBuffered = std::max(mostBuffered, serving->BufferedBytes());
        if (record.tag != HandOver::kTagActivate) {
            floodBeforeTheOther = flood;
            return int32_t(1);
        }
        // Once the stream is being answered, another client sends its record.
        if (++flood == 1) {
            other = RawConnect();
            EXPECT_TRUE(SendAll(other, file));
        }
        return int32_t(1);
    });
    serving = &server;
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();
    // The whole stream lies ready before the server is woken for it; its answers are read
    // as they come.
    const int streaming = StreamActivations(kFlood);
    ASSERT_GE(streaming, 0);
    auto answers =
        std::async(std::launch::async, [streaming] { return ReceiveBlocking(streaming, kFlood * 4).size(); });

    // The other client is answered within a few turns, not after the whole stream.
    ASSERT_TRUE(PumpUntil([&] { return floodBeforeTheOther >= 0; }, 15000));
    // Its record waits for the turns of the stream that come before it, its own among
    // the next: some four turns of the stream.
    EXPECT_LE(floodBeforeTheOther, 8 * HandOverServer::kRecordsPerTurn);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(PumpUntil([&] {
        char buffer[4];
        return ::recv(other, buffer, sizeof(buffer), MSG_PEEK | MSG_DONTWAIT) == 4;
    }));
    // The stream is answered all the same, every record once, and only a few pieces of it
    // are taken in ahead of their turn.
    EXPECT_EQ(WhenReady(answers), kFlood * 4);
    EXPECT_EQ(flood, kFlood);
    EXPECT_LE(mostBuffered, HandOverServer::kMaxBuffered + 4096);
    ::close(streaming);
    ::close(other);
}

TEST(shell_HandOverTransport, AClientThatReadsNoAnswersIsAnsweredOnlyAsFarAsItReads)
{
    constexpr int kFlood = 8000;
    int handled = 0;
    qsizetype mostUnsent = 0;
    HandOverServer* serving = nullptr;
    // However long the test takes, the connection is not closed as idle.
    ServerOnAFakeClock fixture([&](const HandOverRecord&) {
        ++handled;
        mostUnsent = std::max(mostUnsent, serving->UnsentBytes());
        return int32_t(1);
    });
    HandOverServer& server = fixture.server;
    serving = &server;
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();
    const int streaming = StreamActivations(kFlood);
    ASSERT_GE(streaming, 0);
    // Its answers fill its socket, then wait in the server up to the bound, no further.
    for (int turn = 0; turn < 1000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_LT(handled, kFlood);
    EXPECT_LE(mostUnsent, HandOverServer::kMaxUnsent);

    // Once it reads, the rest is answered.
    EXPECT_GE(ReceiveWhilePumping(streaming, kFlood * 4).size(), kFlood * 4);
    EXPECT_EQ(handled, kFlood);
    ::close(streaming);
}

TEST(shell_HandOverTransport, AtTheDescriptorLimitTheServerPausesInsteadOfBeingWokenWithoutEnd)
{
    HandOverServer server([](const HandOverRecord&) { return int32_t(1); });
    ASSERT_TRUE(server.Listen()) << server.ErrorText().toStdString();
    // The process has no descriptor left to take a connection with, as at its limit.
    bool full = true;
    server.SetAcceptor([&full](int listenFd) {
        if (!full)
            return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        errno = EMFILE;
        return -1;
    });
    // A connection that cannot be taken keeps the socket readable: each turn of the event
    // loop would wake the server again.
    const int waiting = RawConnect();
    ASSERT_GE(waiting, 0);
    for (int turn = 0; turn < 200; ++turn)
        QCoreApplication::processEvents();
    EXPECT_GE(server.ListenWakeUps(), 1u);
    EXPECT_LE(server.ListenWakeUps(), 5u);
    EXPECT_EQ(server.ConnectionCount(), 0u);

    // With descriptors again the waiting client is taken and served.
    full = false;
    EXPECT_TRUE(AnsweredOn(waiting, 1));
    ::close(waiting);
}

// A second start, on a thread of its own, so the window's thread can answer it.
class shell_HandOver : public ShellTest {
protected:
    static CRZ608App::HandOverOutcome HandOverFiles(const QStringList& files)
    {
        auto result = std::async(std::launch::async, [files] {
            HandOverClient client;
            if (!CRZ608App::FindRunningMainWindow(client))
                return CRZ608App::HandOverOutcome{};
            return CRZ608App::SendFilesToRunningInstance(client, files);
        });
        return WhenReady(result);
    }
};

// Runs the action while a box of the code is up, as a person would meet it.
class WhileBoxIsUp final : public MessageBoxPresenter {
public:
    WhileBoxIsUp(int code, std::function<void()> action)
        : m_code(code), m_action(std::move(action)), m_previous(SetMessageBoxPresenter(this))
    {
    }
    ~WhileBoxIsUp() override { SetMessageBoxPresenter(m_previous); }
    int Show(const MessageBoxRequest& request) override
    {
        if (request.code == m_code && m_action)
            std::exchange(m_action, nullptr)();
        return MessageBoxDefaultAnswer(request.style);
    }

private:
    int m_code;
    std::function<void()> m_action;
    MessageBoxPresenter* m_previous;
};

TEST_F(shell_HandOver, FilesAreOpenedOldestFirstAndTooLongOnesSkipped)
{
    CMainFrame& frame = MakeFrame();
    frame.show();
    ASSERT_TRUE(frame.HandOver().GetHandOverServer()->IsListening());
    const QString one = KeyLogFile("one.v1k"), two = KeyLogFile("two.v1k"), three = KeyLogFile("three.v1k");
    const QString tooLong = QStringLiteral("/tmp/") + QString(300, QLatin1Char('l'));
    const CRZ608App::HandOverOutcome outcome = HandOverFiles({one, tooLong, two});
    ASSERT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.tooLong, QStringList({tooLong}));
    EXPECT_TRUE(outcome.refused.isEmpty());
    ASSERT_TRUE(HandOverFiles({three}).answered);
    // Each opened key log replaces the one before and joins the recent files.
    ASSERT_TRUE(PumpUntil([&] { return m_app->GetRecentFileList()->Count() == 3; }));
    EXPECT_EQ(m_app->GetRecentFileList()->Names(), QStringList({three, two, one}));
    // The key log before it goes once its window has gone.
    EXPECT_TRUE(PumpUntil([&] {
        const CTestKeyLogDoc* document = m_app->GetKeyLogDoc();
        return document && document->GetPathName() == three &&
               m_app->GetDocManager()->GetOpenDocumentCount() == 1;
    }));
}

TEST_F(shell_HandOver, FilesHandedOverWhileStartUpRunsOpenOnceItHasEnded)
{
    m_app->SetInitialized(false);
    CMainFrame& frame = MakeFrame();
    const QString early = KeyLogFile("early.v1k");
    const CRZ608App::HandOverOutcome outcome = HandOverFiles({early});
    EXPECT_TRUE(outcome.answered);
    EXPECT_TRUE(outcome.refused.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0) << "opened while start-up runs";

    m_app->SetInitialized(true);
    frame.HandOver().OnStartUpEnded();
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == early; }));
}

TEST_F(shell_HandOver, AnUpdateRunTakesNoFileAndSaysSo)
{
    // Start-up of a run that updates the calculator: message 69 waits for the user.
    m_app->GetAppParams().m_SaveParams.m_nUseRomVer = 600;
    m_app->GetAppParams().m_ConstParams.m_nRom = 610;
    m_app->SetInitialized(false);
    CMainFrame& frame = MakeFrame();
    const QString file = KeyLogFile("during update.v1k");
    CRZ608App::HandOverOutcome during;
    {
        WhileBoxIsUp box(69, [&] { during = HandOverFiles({file}); });
        m_app->DecideCalculatorUpdate(false);
    }
    EXPECT_TRUE(during.answered);
    EXPECT_EQ(during.refused, QStringList({file}));

    // Nor once its hidden window is up.
    frame.SetUpdateMode(true);
    m_app->SetInitialized(true);
    EXPECT_EQ(HandOverFiles({file}).refused, QStringList({file}));
    frame.HandOver().OnStartUpEnded();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(frame.HandOver().PendingOpenCount(), 0u);
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(shell_HandOver, ActivationRestoresAMinimisedWindowAndLeavesAHiddenOneHidden)
{
    CMainFrame& frame = MakeFrame();
    frame.showMinimized();
    ASSERT_TRUE(PumpUntil([&] { return frame.isMinimized(); }));
    ASSERT_TRUE(HandOverFiles({}).answered);
    EXPECT_TRUE(PumpUntil([&] { return !frame.isMinimized() && frame.isVisible(); }));
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0);

    frame.hide();
    ASSERT_TRUE(HandOverFiles({}).answered);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(shell_HandOver, AMalformedStreamIsDroppedAndTheServerCarriesOn)
{
    MakeFrame();
    auto broken = std::async(std::launch::async, [] {
        QLocalSocket socket;
        socket.connectToServer(HandOverServer::SocketPath());
        if (!socket.waitForConnected(2000))
            return false;
        socket.write(Header(0x8130, 5000));
        socket.waitForBytesWritten(2000);
        // The running instance closes the connection without an answer.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000)) {
        }
        return socket.bytesAvailable() == 0;
    });
    ASSERT_TRUE(PumpUntil(
        [&] { return broken.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(broken.get());
    EXPECT_TRUE(LogContains("stream dropped"));
    const QString after = KeyLogFile("after.v1k");
    ASSERT_TRUE(HandOverFiles({after}).answered);
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == after; }));
}

// Counts the address boxes and how deep they nest. The first runs the event loop, as a
// real box does while the user reads it, until done() holds.
class AddressBoxes final : public MessageBoxPresenter {
public:
    explicit AddressBoxes(std::function<bool()> done)
        : m_done(std::move(done)), m_previous(SetMessageBoxPresenter(this))
    {
    }
    ~AddressBoxes() override { SetMessageBoxPresenter(m_previous); }
    int Show(const MessageBoxRequest& request) override
    {
        EXPECT_EQ(request.caption, "UpDateCheck URL");
        ++shown;
        ++m_depth;
        deepest = std::max(deepest, m_depth);
        // A box inside a box returns at once: the nesting is what is counted.
        if (m_depth == 1)
            EXPECT_TRUE(PumpUntil(m_done, 15000));
        --m_depth;
        return IDOK;
    }
    int shown = 0;
    int deepest = 0;

private:
    std::function<bool()> m_done;
    MessageBoxPresenter* m_previous;
    int m_depth = 0;
};

QByteArray CheckToolRecord(uint32_t value)
{
    QByteArray payload;
    for (int shift = 0; shift < 32; shift += 8)
        payload.append(char((value >> shift) & 0xFF));
    return Header(HandOver::kTagCheckTool, 4) + payload;
}

// The records sent at once on a client of their own; the bytes of answers received, as
// they come, in *answerBytes.
std::future<QByteArray> SendRecords(const QByteArray& records, std::atomic<qsizetype>* answerBytes)
{
    return std::async(std::launch::async, [records, answerBytes] {
        const int fd = RawConnect();
        if (fd < 0 || !SendAll(fd, records))
            return QByteArray("not sent");
        const QByteArray answers = ReceiveBlocking(fd, records.size() / 12 * 4, answerBytes);
        ::close(fd);
        return answers;
    });
}

TEST_F(shell_HandOver, TheToolsAddressBoxIsShownAfterTheAnswerAndOnlyOneAtATime)
{
    MakeFrame();
    // An outside tool asks for the address again and again, all while the box is up.
    constexpr int kRecords = 1500;
    QByteArray records;
    for (int i = 0; i < kRecords; ++i)
        records += CheckToolRecord(2);
    std::atomic<qsizetype> answerBytes{0};
    qsizetype sent = kRecords;
    AddressBoxes boxes([&] { return answerBytes >= (sent - 1) * 4; });
    auto answers = SendRecords(records, &answerBytes);
    EXPECT_EQ(WhenReady(answers), QByteArray(kRecords * 4, '\0'));
    ASSERT_TRUE(PumpUntil([&] { return boxes.shown > 0; }));
    EXPECT_EQ(boxes.deepest, 1);
    EXPECT_EQ(boxes.shown, 1);

    // Once it is closed the next record shows it again.
    answerBytes = 0;
    sent = 1;
    auto again = SendRecords(CheckToolRecord(2), &answerBytes);
    EXPECT_EQ(WhenReady(again), HandOver::Answer(0));
    EXPECT_TRUE(PumpUntil([&] { return boxes.shown == 2; }));
}

TEST_F(shell_HandOver, AFileHandedOverUnderADialogOpensOnceTheDialogHasClosed)
{
    CMainFrame& frame = MakeFrame();
    frame.show();
    QDialog dialog(&frame);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    const QString file = KeyLogFile("under a dialog.v1k");
    ASSERT_TRUE(HandOverFiles({file}).answered);
    Settle();
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 0) << "opened under the dialog";
    EXPECT_EQ(frame.HandOver().PendingOpenCount(), 1u);

    dialog.accept();
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == file; }));
}

TEST_F(shell_HandOver, AFileHandedOverWhileAnOpeningAsksOpensAfterIt)
{
    CMainFrame& frame = MakeFrame();
    frame.show();
    // A file that is no key log: its opening says so in a box, which runs the event loop.
    const QString broken = m_settings.Root() + "/broken.v1k";
    {
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(1024, 'x'));
    }
    const QString good = KeyLogFile("good.v1k");
    std::future<CRZ608App::HandOverOutcome> second;
    int boxCode = 0;
    {
        // The second file's message comes while the first opening's box is up.
        WhileBoxIsUp box(2, [&] {
            boxCode = 2;
            EXPECT_TRUE(WhenReady(second).answered);
            for (int turn = 0; turn < 20; ++turn)
                QCoreApplication::processEvents();
        });
        second = std::async(std::launch::async, [&] {
            HandOverClient client;
            if (!CRZ608App::FindRunningMainWindow(client))
                return CRZ608App::HandOverOutcome{};
            return CRZ608App::SendFilesToRunningInstance(client, {broken, good});
        });
        ASSERT_TRUE(PumpUntil([&] { return boxCode == 2; }, 15000));
    }
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == good; }));
    EXPECT_EQ(frame.HandOver().PendingOpenCount(), 0u);
}

TEST_F(shell_HandOver, ARelativePathIsRefused)
{
    MakeFrame();
    const QString absolute = KeyLogFile("absolute.v1k");
    auto answers = std::async(std::launch::async, [absolute] {
        std::vector<int32_t> results;
        HandOverClient client;
        if (!client.Connect(HandOverServer::SocketPath()))
            return results;
        for (const QString& path :
             {QStringLiteral("relative.v1k"), QStringLiteral("./relative.v1k"),
              QStringLiteral("../keylogs/relative.v1k"), QStringLiteral("~/relative.v1k"),
              QStringLiteral(":relative.v1k"), QStringLiteral(":/relative.v1k"), absolute}) {
            QByteArray record;
            int32_t answer = -1;
            if (!HandOver::OpenFileRecord(path, record) || !client.Send(record, &answer))
                break;
            results.push_back(answer);
        }
        return results;
    });
    EXPECT_EQ(WhenReady(answers), std::vector<int32_t>({0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == absolute; }));
    EXPECT_EQ(m_app->GetDocManager()->GetOpenDocumentCount(), 1);
}

TEST_F(shell_HandOver, EightIdleConnectionsDoNotKeepASecondStartsFileFromOpening)
{
    CMainFrame& frame = MakeFrame();
    frame.show();
    HandOverServer& server = *frame.HandOver().GetHandOverServer();
    auto timers = std::make_unique<FakeTimerHost>();
    FakeTimerHost& clock = *timers;
    server.SetTimerHost(std::move(timers));
    std::vector<int> idle;
    for (size_t i = 0; i < HandOverServer::kMaxConnections; ++i) {
        idle.push_back(RawConnect());
        ASSERT_GE(idle.back(), 0);
        ASSERT_TRUE(SendAll(idle.back(), Header(0x8130, 261) + "/tmp/half"));
    }
    ASSERT_TRUE(PumpUntil([&] { return server.ConnectionCount() == HandOverServer::kMaxConnections; }));

    // The second start finds the running instance and waits behind them, not closed.
    HandOverClient client;
    ASSERT_TRUE(CRZ608App::FindRunningMainWindow(client));
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(server.ConnectionCount(), HandOverServer::kMaxConnections);
    const QString file = KeyLogFile("second start.v1k");
    auto outcome =
        std::async(std::launch::async, [&] { return CRZ608App::SendFilesToRunningInstance(client, {file}); });
    clock.AdvanceBy(HandOverServer::kIdleTimeoutMs);
    const CRZ608App::HandOverOutcome result = WhenReady(outcome);
    EXPECT_TRUE(result.answered);
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_TRUE(
        PumpUntil([&] { return m_app->GetKeyLogDoc() && m_app->GetKeyLogDoc()->GetPathName() == file; }));
    for (int fd : idle) {
        EXPECT_TRUE(IsClosed(fd));
        ::close(fd);
    }
}

TEST_F(shell_HandOver, ARunningInstanceThatNeverAnswersIsGivenUp)
{
    // Something listens under the name but never answers.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(HandOverServer::SocketPath()));
    auto result = std::async(std::launch::async, [] {
        HandOverClient client;
        if (!CRZ608App::FindRunningMainWindow(client))
            return -1;
        int32_t answer = 0;
        return client.Send(HandOver::ActivateRecord(), &answer, 200) ? 1 : 0;
    });
    ASSERT_TRUE(
        PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 0);
}

TEST_F(shell_HandOver, NoRunningInstanceIsFoundWithoutAServer)
{
    HandOverClient client;
    EXPECT_FALSE(CRZ608App::FindRunningMainWindow(client));
}

} // namespace
