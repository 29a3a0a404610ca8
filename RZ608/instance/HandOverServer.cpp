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

} // namespace

struct HandOverServer::Connection {
    int fd = -1;
    HandOverReader reader;
    QByteArray unsent;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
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

void HandOverServer::OnNewConnection()
{
    ++m_listenWakeUps;
    for (;;) {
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
        if (m_connections.size() >= kMaxConnections) {
            AppLog(LOGFLAG_FRAME, "HandOverServer: %zu connections open, one more closed\n",
                   m_connections.size());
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
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            connection.reader.Append(QByteArrayView(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // The records that came before the other end closed are still answered as far as
    // it goes; then the connection goes.
    if (HandleRecords(id) && ended)
        Drop(id);
}

bool HandOverServer::HandleRecords(uint64_t id)
{
    const QPointer<HandOverServer> alive(this);
    HandOverRecord record;
    for (;;) {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return false;
        HandOverReader& reader = found->second->reader;
        const HandOverReader::Status status = reader.Next(record);
        if (status == HandOverReader::Status::NeedMore)
            return true;
        if (status == HandOverReader::Status::Bad) {
            const QString reason = reader.Error();
            AppLog(LOGFLAG_FRAME, "HandOverServer: stream dropped (%s)\n", reason.toUtf8().constData());
            Drop(id);
            emit streamDropped(reason);
            return false;
        }
        const int32_t result = m_handler ? m_handler(record) : 0;
        // The handler may have closed the server or the window.
        if (!alive || !m_connections.count(id))
            return false;
        m_connections[id]->unsent += HandOver::Answer(result);
        OnWritable(id);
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
    // A descriptor came free: a connection that could not be taken may be now.
    if (m_resumeTimer && m_resumeTimer->isActive())
        ResumeListening();
}
