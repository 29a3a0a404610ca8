/*
 * Runs a local test server on its own thread: the Worker loads the chosen certificate pair, starts
 * the thread, moves itself there and blocks until it listens on a free loopback port. Each
 * connection takes the answer set at that moment, and each request head is parsed, recorded and
 * then answered after the answer's delay. The answer, the requests and the connection count are
 * shared with the test thread under a mutex. TestCaScope trusts the test CA and clears proxy
 * variables for its lifetime.
 */
#include "LocalHttpsServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <cstdlib>

namespace {

// An unreadable file yields empty bytes, which Start then treats as a missing certificate or key.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Base name of the .pem and .key pair in the certificate folder; any identity not listed uses the
// server pair.
const char* CertificateName(LocalHttpsServer::Identity identity)
{
    switch (identity) {
    case LocalHttpsServer::Identity::OtherCa:
        return "other";
    case LocalHttpsServer::Identity::WrongName:
        return "wrongname";
    case LocalHttpsServer::Identity::Expired:
        return "expired";
    default:
        return "server";
    }
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// Lives on the server's thread; everything but the recorded data is touched there only.
class LocalHttpsServer::Worker : public QObject {
public:
    explicit Worker(Identity identity) : m_identity(identity) {}

    ~Worker() override
    {
        // Stop runs on the server thread, which owns the listener, and moves the worker back
        // before that thread is quit and joined.
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                this, [this] { Stop(); }, Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
    }

    bool Start()
    {
        // Stays a default configuration for plain TCP, where Listen never uses it.
        QSslConfiguration tls;
        if (m_identity != Identity::PlainTcp) {
            const QString folder = CertificateFolder();
            const QList<QSslCertificate> chain = QSslCertificate::fromData(
                ReadFile(folder + QLatin1Char('/') + QLatin1String(CertificateName(m_identity)) + ".pem"));
            const QSslKey key(
                ReadFile(folder + QLatin1Char('/') + QLatin1String(CertificateName(m_identity)) + ".key"),
                QSsl::Ec);
            // Returns before the thread starts, so a missing pair leaves nothing for the
            // destructor to stop.
            if (chain.isEmpty() || key.isNull())
                return false;
            tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(chain.front());
            tls.setPrivateKey(key);
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        }
        m_thread.setObjectName(QStringLiteral("LocalHttpsServer"));
        m_thread.start();
        // The blocking call waits until Listen has run on the server thread, which is why its
        // lambda may write into the local listening and why the port can be read once Start
        // returns.
        moveToThread(&m_thread);
        bool listening = false;
        QMetaObject::invokeMethod(
            this, [&] { listening = Listen(tls); }, Qt::BlockingQueuedConnection);
        return listening;
    }

    quint16 Port() const { return m_port; }

    void SetAnswer(const Answer& answer)
    {
        QMutexLocker lock(&m_lock);
        m_answer = answer;
    }
    std::vector<Request> Requests() const
    {
        QMutexLocker lock(&m_lock);
        return m_requests;
    }
    int ConnectionCount() const
    {
        QMutexLocker lock(&m_lock);
        return m_connections;
    }

private:
    bool Listen(const QSslConfiguration& tls)
    {
        if (m_identity == Identity::PlainTcp) {
            m_server = new QTcpServer(this);
        } else {
            auto* server = new QSslServer(this);
            server->setSslConfiguration(tls);
            m_server = server;
        }
        // The handshake of a TLS connection is over when it is handed out here.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &Worker::TakeConnections);
        // Port 0 lets the system pick a free port, read back below.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = m_server->serverPort();
        return true;
    }

    void Stop()
    {
        // Clearing the pointer makes TakeConnections stop at once if it is reached again.
        delete m_server;
        m_server = nullptr;
        // Moved back so the worker can be destroyed on the main thread once its thread has quit.
        moveToThread(QCoreApplication::instance()->thread());
    }

    void TakeConnections()
    {
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket* socket = m_server->nextPendingConnection();
            Answer answer;
            {
                QMutexLocker lock(&m_lock);
                // Counted and given the current answer under the lock, so a SetAnswer from the
                // test thread applies from the next connection on, not to one already open.
                ++m_connections;
                answer = m_answer;
            }
            // The socket is taken but gets no handlers, so nothing it sends is read or answered.
            if (answer.kind == Answer::Kind::NeverHandshake)
                continue;
            // The buffer is shared with the readyRead handler and freed when the socket is
            // destroyed; the socket deletes itself once disconnected.
            auto* buffer = new QByteArray;
            connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answer] {
                buffer->append(socket->readAll());
                // A client that does not speak plain HTTP (a TLS client) is told so at once.
                if (m_identity == Identity::PlainTcp && !buffer->isEmpty() &&
                    !(buffer->front() >= 'A' && buffer->front() <= 'Z')) {
                    socket->write(
                        "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                // Waits for the blank line that ends the head; anything after it, such as a body,
                // is dropped with the buffer.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Example: for "GET / HTTP/1.1\r\nHost: x\r\n\r\n" the head kept is the two lines
                // before the blank one.
                Record(buffer->first(end));
                buffer->clear();
                Respond(socket, answer);
            });
        }
    }

    void Record(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        Request request;
        // Splitting on \n leaves a \r on every line but the last, hence the trims; missing parts
        // of the request line become empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Header names are lower-cased so tests can look them up in one case; lines with no
            // colon, or one at the start, are skipped.
            if (colon > 0)
                request.headers.insert(lines[i].first(colon).trimmed().toLower(),
                                       lines[i].sliced(colon + 1).trimmed());
        }
        QMutexLocker lock(&m_lock);
        m_requests.push_back(request);
    }

    void Respond(QTcpSocket* socket, const Answer& answer)
    {
        switch (answer.kind) {
        case Answer::Kind::CloseEarly:
            // CloseEarly resets the connection right after reading the head, with no reply at all.
            socket->abort();
            return;
        case Answer::Kind::NeverRespond:
            return;
        default:
            break;
        }
        QByteArray reply;
        if (answer.kind == Answer::Kind::Redirect) {
            reply = "HTTP/1.1 302 Found\r\nLocation: " + answer.location + "\r\nContent-Length: 0\r\n";
        } else {
            // Example: status 404 with body "no" gives the status line "HTTP/1.1 404 Not Found",
            // Content-Type text/plain and Content-Length 2.
            reply =
                "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + ReasonPhrase(answer.status) +
                "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                "\r\n";
        }
        reply += "Connection: close\r\n\r\n" + answer.body;
        // The socket can be destroyed during the delay, for example when the client disconnects;
        // the guarded pointer then turns the reply into nothing.
        const QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(answer.delayMs, this, [target, reply] {
            if (!target)
                return;
            target->write(reply);
            target->disconnectFromHost();
        });
    }

    const Identity m_identity;
    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    // Guards the answer, the requests and the connection count, which the test thread reads and
    // sets.
    mutable QMutex m_lock;
    Answer m_answer;
    std::vector<Request> m_requests;
    int m_connections = 0;
};

LocalHttpsServer::LocalHttpsServer(Identity identity) : m_worker(std::make_unique<Worker>(identity))
{
}

// Destroying the worker stops the server thread first when it was started.
LocalHttpsServer::~LocalHttpsServer() = default;

bool LocalHttpsServer::Start()
{
    return m_worker->Start();
}

quint16 LocalHttpsServer::Port() const
{
    return m_worker->Port();
}

QString LocalHttpsServer::HostText() const
{
    // The IPv4 loopback that Listen binds to; the port is 0 until a successful Start.
    return QStringLiteral("127.0.0.1:%1").arg(Port());
}

void LocalHttpsServer::SetAnswer(const Answer& answer)
{
    m_worker->SetAnswer(answer);
}

std::vector<LocalHttpsServer::Request> LocalHttpsServer::Requests() const
{
    return m_worker->Requests();
}

int LocalHttpsServer::ConnectionCount() const
{
    return m_worker->ConnectionCount();
}

QString LocalHttpsServer::CertificateFolder()
{
    return QStringLiteral(RZ_TEST_CERT_DIR);
}

QList<QSslCertificate> LocalHttpsServer::TestCa()
{
    return QSslCertificate::fromData(ReadFile(CertificateFolder() + QStringLiteral("/ca.pem")));
}

TestCaScope::TestCaScope()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Only the CA list is restored later; other changes made to the default configuration
    // meanwhile are kept.
    m_previous = tls.caCertificates();
    tls.addCaCertificates(LocalHttpsServer::TestCa());
    QSslConfiguration::setDefaultConfiguration(tls);
    // Proxy variables are removed so requests to the local server are not sent through a proxy;
    // only those that were set are remembered and put back.
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
        if (qEnvironmentVariableIsSet(name)) {
            m_proxyVariables.insert(name, qgetenv(name));
            qunsetenv(name);
        }
    }
}

TestCaScope::~TestCaScope()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(m_previous);
    QSslConfiguration::setDefaultConfiguration(tls);
    for (auto it = m_proxyVariables.cbegin(); it != m_proxyVariables.cend(); ++it)
        qputenv(it.key().constData(), it.value());
}
