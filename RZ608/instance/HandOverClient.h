#pragma once

// The second instance's end of the hand-over: it connects to the running instance's
// socket, sends records and waits for each answer, within bounds, so a running instance
// that hangs never keeps the second one waiting for good. Plain blocking socket calls
// bounded by poll(): the second start has no event loop running yet. Nothing is sent to
// a server that runs as another user.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>

class HandOverClient {
public:
    static constexpr int kConnectTimeoutMs = 2000;
    static constexpr int kAnswerTimeoutMs = 5000;

    HandOverClient();
    ~HandOverClient();
    HandOverClient(const HandOverClient&) = delete;
    HandOverClient& operator=(const HandOverClient&) = delete;

    // False when nothing listens there (no running instance), when the server runs as
    // another user, or when the connection is not made within the bound.
    bool Connect(const QString& path, int timeoutMs = kConnectTimeoutMs);
    // Writes one record and waits for its answer. False on a time-out or a closed
    // connection.
    bool Send(const QByteArray& record, int32_t* answer, int timeoutMs = kAnswerTimeoutMs);
    bool IsConnected() const;
    // The user the server must run as: the process's own (tests pretend others).
    void SetServerUser(uid_t uid) { m_serverUid = uid; }

private:
    void Disconnect();
    // Waits for events on the socket for at most remainingMs; false on a time-out.
    bool WaitFor(short events, int64_t remainingMs);

    int m_fd = -1;
    uid_t m_serverUid;
    QByteArray m_received;
};
