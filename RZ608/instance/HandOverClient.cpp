/*
 * Hands a record to a running instance over a local stream socket and reads back a four-byte
 * answer. Connect creates non-blocking sockets, retries while the listener's backlog is full until
 * the timeout runs out, and keeps the connection only if the peer runs as this process's effective
 * user. Send writes the whole record and then reads until four answer bytes have arrived, waiting
 * with poll within one deadline. Bytes received beyond the answer stay buffered for the next Send,
 * and Disconnect drops them together with the socket.
 */
#include "HandOverClient.h"

#include "LocalSocketAddress.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A full backlog makes a non-blocking connect fail at once; it is tried again this often.
constexpr int kConnectRetryMs = 10;

// A negative remaining time becomes 0, so poll is never handed a negative timeout.
int RemainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// A server is accepted only when its user id equals this process's effective user id.
HandOverClient::HandOverClient() : m_serverUid(::geteuid())
{
}

HandOverClient::~HandOverClient()
{
    Disconnect();
}

void HandOverClient::Disconnect()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_received.clear();
}

bool HandOverClient::WaitFor(short events, int64_t remainingMs)
{
    pollfd watched{m_fd, events, 0};
    // Only EINTR restarts the wait, and it restarts with the full remainingMs again; a timeout or
    // any other error returns false.
    for (;;) {
        const int n = ::poll(&watched, 1, int(remainingMs));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool HandOverClient::Connect(const QString& path, int timeoutMs)
{
    Disconnect();
    sockaddr_un address;
    if (!ToLocalSocketAddress(path, address))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        // A non-blocking connect on a local socket either succeeds at once or fails; EAGAIN means
        // the listener's backlog is full.
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            uid_t server = 0;
            if (PeerUser(m_fd, server) && server == m_serverUid)
                return true;
            Disconnect();
            return false;
        }
        // errno is saved first, because Disconnect calls close, which may change it.
        const int error = errno;
        Disconnect();
        // Nothing listens there, or not for this user: no running instance.
        if (error != EAGAIN || deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, std::min(kConnectRetryMs, RemainingMs(deadline)));
    }
}

bool HandOverClient::IsConnected() const
{
    return m_fd >= 0;
}

bool HandOverClient::Send(const QByteArray& record, int32_t* answer, int timeoutMs)
{
    if (!IsConnected())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (qsizetype sent = 0; sent < record.size();) {
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE; the resulting error then
        // disconnects.
        const ssize_t n = ::send(m_fd, record.constData() + sent, size_t(record.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && !deadline.hasExpired() && WaitFor(POLLOUT, RemainingMs(deadline)))
            continue;
        // A timed-out send returns false but keeps the connection open.
        if (n < 0 && errno != EAGAIN)
            Disconnect();
        return false;
    }
    // recv may deliver more than four bytes; the extra bytes stay in m_received for the next
    // answer.
    while (m_received.size() < 4) {
        char buffer[64];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            m_received.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && !deadline.hasExpired() && WaitFor(POLLIN, RemainingMs(deadline)))
            continue;
        // The running instance closed the connection, or the bound ran out.
        if (n == 0 || errno != EAGAIN)
            Disconnect();
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(m_received.constData());
    // The answer is little-endian: bytes 01 00 00 00 give 1, and FF FF FF FF give -1 once cast to
    // int32_t.
    const uint32_t value =
        uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    m_received.remove(0, 4);
    if (answer)
        *answer = int32_t(value);
    return true;
}
