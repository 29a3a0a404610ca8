#pragma once

// The second instance's end of the hand-over: it connects to the running instance's
// socket, sends records and waits for each answer, within bounds, so a running instance
// that hangs never keeps the second one waiting for good.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QLocalSocket;

class HandOverClient {
public:
    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kAnswerTimeoutMs = 5000;

    HandOverClient();
    ~HandOverClient();
    HandOverClient(const HandOverClient&) = delete;
    HandOverClient& operator=(const HandOverClient&) = delete;

    // False when nothing listens there (no running instance, or another user's) or the
    // connection is not made within the bound.
    bool Connect(const QString& path, int timeoutMs = kConnectTimeoutMs);
    // Writes one record and waits for its answer. False on a time-out or a closed
    // connection.
    bool Send(const QByteArray& record, int32_t* answer, int timeoutMs = kAnswerTimeoutMs);
    bool IsConnected() const;

private:
    std::unique_ptr<QLocalSocket> m_socket;
};
