#include "HandOverServer.h"

#include "base/AppDebugLog.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <memory>

namespace {
constexpr char kReaderProperty[] = "rz608HandOverReader";
} // namespace

QString HandOverServer::SocketPath()
{
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kName);
}

HandOverServer::HandOverServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &HandOverServer::OnNewConnection);
}

HandOverServer::~HandOverServer()
{
    Close();
}

bool HandOverServer::Listen(const QString& path)
{
    if (m_server->isListening())
        return true;
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void HandOverServer::Close()
{
    if (!m_server)
        return;
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
        socket->abort();
    m_server->close();
}

bool HandOverServer::IsListening() const
{
    return m_server->isListening();
}

QString HandOverServer::ErrorText() const
{
    return m_server->errorString();
}

void HandOverServer::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // The reader lives as long as its connection.
        auto* reader = new HandOverReader;
        socket->setProperty(kReaderProperty, QVariant::fromValue<void*>(reader));
        connect(socket, &QObject::destroyed, [reader] { delete reader; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void HandOverServer::OnReadyRead(QLocalSocket* socket)
{
    auto* reader = static_cast<HandOverReader*>(socket->property(kReaderProperty).value<void*>());
    if (!reader)
        return;
    reader->Append(socket->readAll());
    const QPointer<HandOverServer> alive(this);
    const QPointer<QLocalSocket> connection(socket);
    HandOverRecord record;
    for (;;) {
        const HandOverReader::Status status = reader->Next(record);
        if (status == HandOverReader::Status::NeedMore)
            return;
        if (status == HandOverReader::Status::Bad) {
            const QString reason = reader->Error();
            AppLog(LOGFLAG_FRAME, "HandOverServer: stream dropped (%s)\n", reason.toUtf8().constData());
            socket->abort();
            socket->deleteLater();
            emit streamDropped(reason);
            return;
        }
        const int32_t result = m_handler ? m_handler(record) : 0;
        // The handler may have closed the server or the window.
        if (!alive || !connection)
            return;
        socket->write(HandOver::Answer(result));
        socket->flush();
    }
}
