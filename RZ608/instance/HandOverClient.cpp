#include "HandOverClient.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

HandOverClient::HandOverClient() : m_socket(std::make_unique<QLocalSocket>())
{
}

HandOverClient::~HandOverClient()
{
    m_socket->abort();
}

bool HandOverClient::Connect(const QString& path, int timeoutMs)
{
    m_socket->connectToServer(path);
    return m_socket->waitForConnected(timeoutMs);
}

bool HandOverClient::IsConnected() const
{
    return m_socket->state() == QLocalSocket::ConnectedState;
}

bool HandOverClient::Send(const QByteArray& record, int32_t* answer, int timeoutMs)
{
    if (!IsConnected())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    if (m_socket->write(record) != record.size())
        return false;
    while (m_socket->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (m_socket->bytesAvailable() < 4) {
        if (deadline.hasExpired() || !IsConnected() ||
            !m_socket->waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    const QByteArray bytes = m_socket->read(4);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const uint32_t value =
        uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    if (answer)
        *answer = int32_t(value);
    return true;
}
