#include "HandOverServer.h"

#include "InstanceFolder.h"
#include "LocalSocketAddress.h"
#include "base/AppDebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As Qt's local server: the queue of connections not yet taken.
constexpr int kListenBacklog = 50;
constexpr uint32_t kIdleSweepTimer = 1;
constexpr int kIdleSweeps = int(HandOverServer::kIdleTimeoutMs / HandOverServer::kIdleSweepMs);
// What one wake-up reads of a connection.
constexpr size_t kReadPiece = 4096;

} // namespace

struct HandOverServer::Connection {
    int fd = -1;
    HandOverReader reader;
    QByteArray unsent;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    // The other end has closed: its records are answered as far as they go, then the
    // connection goes.
    bool ended = false;
    bool ready = false;
    // Its answers wait for a client that does not read them.
    bool heldBack = false;
    // Idle sweeps since the connection came or brought its last whole record.
    int idleSweeps = 0;
};

QString HandOverServer::SocketPath(QString* reason)
{
    const QString folder = InstanceFolder::Path(reason);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kName);
}

HandOverServer::HandOverServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_peerUid(::geteuid()), m_accept([](int listenFd) {
          return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      })
{
    SetTimerHost(std::make_unique<QtTimerHost>());
}

void HandOverServer::SetTimerHost(std::unique_ptr<TimerHost> timers)
{
    if (m_timers)
        m_timers->KillTimer(kIdleSweepTimer);
    m_timers = std::move(timers);
    m_timers->SetTickHandler([this](uint32_t) { OnIdleSweep(); });
    if (!m_connections.empty())
        m_timers->SetTimer(kIdleSweepTimer, kIdleSweepMs);
}

HandOverServer::~HandOverServer()
{
    Close();
}

QString HandOverServer::Fail(const char* step)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return m_error;
}

bool HandOverServer::Listen(const QString& path)
{
    if (IsListening())
        return true;
    m_error.clear();
    if (path.isEmpty()) {
        m_error = QStringLiteral("no folder of the user's alone for the socket");
        return false;
    }
    // An instance that died leaves its socket behind; only the lock's holder gets here.
    QFile::remove(path);
    sockaddr_un final{}, bound{};
    QTemporaryDir folder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    if (!ToLocalSocketAddress(path, final) || !folder.isValid() ||
        !ToLocalSocketAddress(folder.filePath(QStringLiteral("s")), bound)) {
        m_error = QStringLiteral("no socket can be made at %1").arg(path);
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Fail("socket");
        return false;
    }
    const char* failed = nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0)
        failed = "bind";
    else if (::listen(fd, kListenBacklog) != 0)
        failed = "listen";
    else if (::chmod(bound.sun_path, S_IRWXU) != 0)
        failed = "chmod";
    else if (::rename(bound.sun_path, final.sun_path) != 0)
        failed = "rename";
    if (failed) {
        Fail(failed);
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_path = path;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &HandOverServer::OnNewConnection);
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setSingleShot(true);
    m_resumeTimer->setInterval(kAcceptPauseMs);
    connect(m_resumeTimer, &QTimer::timeout, this, &HandOverServer::ResumeListening);
    return true;
}

void HandOverServer::Close()
{
    while (!m_connections.empty())
        Drop(m_connections.begin()->first);
    if (m_listenFd < 0)
        return;
    m_listenNotifier->setEnabled(false);
    m_listenNotifier->deleteLater();
    m_listenNotifier = nullptr;
    delete m_resumeTimer;
    m_resumeTimer = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    QFile::remove(m_path);
}

bool HandOverServer::IsListening() const
{
    return m_listenFd >= 0;
}

QString HandOverServer::ErrorText() const
{
    return m_error;
}

qsizetype HandOverServer::BufferedBytes() const
{
    qsizetype bytes = 0;
    for (const auto& [id, connection] : m_connections)
        bytes += connection->reader.Pending();
    return bytes;
}

qsizetype HandOverServer::UnsentBytes() const
{
    qsizetype bytes = 0;
    for (const auto& [id, connection] : m_connections)
        bytes += connection->unsent.size();
    return bytes;
}

void HandOverServer::OnNewConnection()
{
    ++m_listenWakeUps;
    for (;;) {
        if (m_connections.size() >= kMaxConnections) {
            // The rest wait in the socket's queue, which wakes the server no more until a
            // connection has gone; an idle one goes within kIdleTimeoutMs.
            AppLog(LOGFLAG_FRAME, "HandOverServer: %zu connections open, the next waits\n",
                   m_connections.size());
            m_listenNotifier->setEnabled(false);
            return;
        }
        const int fd = m_accept(m_listenFd);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors or memory: the connection stays queued and would wake
            // the server at once again.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                PauseListening();
            return;
        }
        uid_t peer = uid_t(-1);
        if (!PeerUser(fd, peer) || peer != m_peerUid) {
            AppLog(LOGFLAG_FRAME, "HandOverServer: connection of another user (uid %lu) closed unread\n",
                   static_cast<unsigned long>(peer));
            ::close(fd);
            continue;
        }
        const uint64_t id = m_nextId++;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection->readable, &QSocketNotifier::activated, this, [this, id] { OnReadable(id); });
        connection->writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connection->writable->setEnabled(false);
        connect(connection->writable, &QSocketNotifier::activated, this, [this, id] { OnWritable(id); });
        m_connections[id] = std::move(connection);
        if (!m_timers->IsTimerActive(kIdleSweepTimer))
            m_timers->SetTimer(kIdleSweepTimer, kIdleSweepMs);
    }
}

void HandOverServer::PauseListening()
{
    AppLog(LOGFLAG_FRAME, "HandOverServer: accept failed (%s), listening again later\n",
           std::strerror(errno));
    m_listenNotifier->setEnabled(false);
    m_resumeTimer->start();
}

void HandOverServer::ResumeListening()
{
    if (!m_listenNotifier)
        return;
    m_resumeTimer->stop();
    m_listenNotifier->setEnabled(true);
}

void HandOverServer::OnReadable(uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // One piece a wake-up: a client that writes as fast as it is read would otherwise keep
    // the thread here for as long as it likes.
    char buffer[kReadPiece];
    ssize_t n;
    do
        n = ::recv(connection.fd, buffer, sizeof(buffer), 0);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        connection.reader.Append(QByteArrayView(buffer, n));
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        connection.ended = true;
    if (connection.ended || connection.reader.Pending() >= kMaxBuffered)
        connection.readable->setEnabled(false);
    MarkReady(id);
}

void HandOverServer::MarkReady(uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->ready)
        return;
    found->second->ready = true;
    m_ready.push_back(id);
    if (m_turnPosted)
        return;
    // Posted, so that the event loop runs (the other clients' wake-ups among the rest)
    // between turns.
    m_turnPosted = true;
    QMetaObject::invokeMethod(this, &HandOverServer::ServeTurn, Qt::QueuedConnection);
}

void HandOverServer::ServeTurn()
{
    m_turnPosted = false;
    const QPointer<HandOverServer> alive(this);
    // Those that still have records after their share join the end of the next turn.
    std::deque<uint64_t> turn;
    turn.swap(m_ready);
    for (const uint64_t id : turn) {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            continue;
        found->second->ready = false;
        HandleRecords(id);
        // The handler may have closed the server or the window.
        if (!alive)
            return;
    }
}

void HandOverServer::HandleRecords(uint64_t id)
{
    const QPointer<HandOverServer> alive(this);
    // OnReadable stops reading a connection whose buffer is full; the records taken since
    // have made room again.
    const auto resumeReading = [](Connection& connection) {
        if (!connection.ended && connection.reader.Pending() < kMaxBuffered)
            connection.readable->setEnabled(true);
    };
    HandOverRecord record;
    for (int handled = 0;; ++handled) {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return;
        Connection& connection = *found->second;
        // Its client reads no answers: it is read and answered again once it does.
        if (connection.unsent.size() >= kMaxUnsent) {
            connection.heldBack = true;
            resumeReading(connection);
            return;
        }
        if (handled == kRecordsPerTurn) {
            resumeReading(connection);
            MarkReady(id);
            return;
        }
        HandOverReader& reader = connection.reader;
        const HandOverReader::Status status = reader.Next(record);
        if (status == HandOverReader::Status::NeedMore) {
            if (connection.ended)
                Drop(id);
            else
                resumeReading(connection);
            return;
        }
        if (status == HandOverReader::Status::Bad) {
            const QString reason = reader.Error();
            AppLog(LOGFLAG_FRAME, "HandOverServer: stream dropped (%s)\n", reason.toUtf8().constData());
            Drop(id);
            emit streamDropped(reason);
            return;
        }
        connection.idleSweeps = 0;
        const int32_t result = m_handler ? m_handler(record) : 0;
        // The handler may have closed the server or the window.
        if (!alive || !m_connections.count(id))
            return;
        m_connections[id]->unsent += HandOver::Answer(result);
        OnWritable(id);
    }
}

void HandOverServer::OnIdleSweep()
{
    std::vector<uint64_t> idle;
    for (auto& [id, connection] : m_connections) {
        if (++connection->idleSweeps >= kIdleSweeps)
            idle.push_back(id);
    }
    for (const uint64_t id : idle) {
        AppLog(LOGFLAG_FRAME, "HandOverServer: connection closed, no whole record for %u ms\n",
               unsigned(kIdleTimeoutMs));
        Drop(id);
    }
}

void HandOverServer::OnWritable(uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    while (!connection.unsent.isEmpty()) {
        const ssize_t n = ::send(connection.fd, connection.unsent.constData(),
                                 size_t(connection.unsent.size()), MSG_NOSIGNAL);
        if (n > 0) {
            connection.unsent.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Drop(id);
        return;
    }
    connection.writable->setEnabled(!connection.unsent.isEmpty());
    // Its client reads again: its turn comes again.
    if (connection.heldBack && connection.unsent.size() < kMaxUnsent) {
        connection.heldBack = false;
        MarkReady(id);
    }
}

void HandOverServer::Drop(uint64_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    const std::unique_ptr<Connection> connection = std::move(found->second);
    m_connections.erase(found);
    // The notifiers may be the ones whose signal runs now.
    for (QSocketNotifier* notifier : {connection->readable, connection->writable}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    ::close(connection->fd);
    if (m_connections.empty())
        m_timers->KillTimer(kIdleSweepTimer);
    // A descriptor and a place came free: a connection that could not be taken may be now.
    if (m_listenNotifier && !m_listenNotifier->isEnabled())
        ResumeListening();
}
