// instance/: the hand-over from a second start to the running instance. It includes its own headers and
// those of base/ (RZ608/Layers.cmake); outside RZ608/ it builds on Qt Core and the system's Unix domain
// sockets, made as Qt Network's local sockets are, so that an outside tool built on those talks with
// either end, while Qt Network and the libraries it loads stay out of every start-up.

#pragma once

// The running instance's end of the hand-over: a local socket server named
// "RZ608_main_frame" in the user's instance folder (InstanceFolder.h), which no other
// user may enter. The socket is bound under a private folder beside its path, given mode
// 0700 and then renamed into place, so it never shows there with wider rights. A
// connection whose peer runs as another user is closed before anything is read from it.
// Each record a client sends goes to the handler, whose result is sent back; a malformed
// stream is logged and its connection closed, and the server carries on.
//
// At most kMaxConnections connections are open at a time; more wait, unaccepted, in the
// listening socket's queue until one closes. A connection that brings no whole record for
// kIdleTimeoutMs is closed, so connections left half-written hold their place only that
// long and never lock a second start out. When the process has no descriptor left to
// accept with, the server stops listening until a connection of its own closes or
// kAcceptPauseMs have passed, rather than being woken again and again by the connection it
// cannot take.
//
// A client streaming records never holds the thread: each wake-up reads one piece of a
// connection, and the records are answered in turns, at most kRecordsPerTurn of each
// connection a turn, the connections one after the other, with the event loop run between
// turns. A connection is not read further while kMaxBuffered bytes of it wait, and its records
// stop being answered while kMaxUnsent bytes of answers wait for a client that does not
// read them.
//
// User-interface thread only.
#include "HandOverReader.h"

#include "TimerHost.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

class HandOverServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<int32_t(const HandOverRecord& record)>;

    static constexpr const char* kName = "RZ608_main_frame";
    static constexpr size_t kMaxConnections = 8;
    static constexpr int kAcceptPauseMs = 250;
    // A second start sends its records as soon as it is connected; it waits 5 s for an
    // answer, so a slot held by an idle connection frees well within that.
    static constexpr uint32_t kIdleTimeoutMs = 2000;
    // The idle connections are looked for this often: one goes after kIdleTimeoutMs less
    // one such interval at the least.
    static constexpr uint32_t kIdleSweepMs = 500;
    static constexpr int kRecordsPerTurn = 32;
    static constexpr qsizetype kMaxBuffered = 16 * 1024;
    static constexpr qsizetype kMaxUnsent = 4 * 1024;
    // The socket's full path: the user's instance folder and the name; empty when the user
    // has no such folder (the reason in *reason).
    static QString SocketPath(QString* reason = nullptr);

    explicit HandOverServer(Handler handler, QObject* parent = nullptr);
    ~HandOverServer() override;

    // Removes a socket left behind by an instance that died, then listens. Only the
    // holder of the single-instance lock may call it: a live server would be cut off.
    // False when listening fails (the reason in ErrorText()).
    bool Listen(const QString& path = SocketPath());
    void Close();
    bool IsListening() const;
    QString ErrorText() const;

    // The user whose connections are taken: the process's own (tests pretend others).
    void SetPeerUser(uid_t uid) { m_peerUid = uid; }
    // How a connection is taken from the listening socket: accept4() unless tests stand
    // in for it. A descriptor, or -1 with errno set.
    using Acceptor = std::function<int(int listenFd)>;
    void SetAcceptor(Acceptor acceptor) { m_accept = std::move(acceptor); }
    // The clock of the idle time-out: Qt's timers unless tests stand in for them. Set
    // before connections come.
    void SetTimerHost(std::unique_ptr<TimerHost> timers);
    size_t ConnectionCount() const { return m_connections.size(); }
    // How often the listening socket woke the server, for the tests.
    uint64_t ListenWakeUps() const { return m_listenWakeUps; }
    // The bytes received and not yet handed to the handler, and those of answers not yet
    // sent, of all connections together.
    qsizetype BufferedBytes() const;
    qsizetype UnsentBytes() const;

signals:
    // A stream was refused and its connection closed.
    void streamDropped(const QString& reason);

private:
    struct Connection;

    void OnNewConnection();
    // Accepting failed for want of descriptors (or memory): listening pauses.
    void PauseListening();
    void ResumeListening();
    void OnReadable(uint64_t id);
    void OnWritable(uint64_t id);
    // The connection has records to answer: it joins the end of the next turn.
    void MarkReady(uint64_t id);
    void ServeTurn();
    // Answers up to kRecordsPerTurn whole records of the connection.
    void HandleRecords(uint64_t id);
    void OnIdleSweep();
    void Drop(uint64_t id);
    QString Fail(const char* step);

    Handler m_handler;
    int m_listenFd = -1;
    QString m_path;
    QString m_error;
    QSocketNotifier* m_listenNotifier = nullptr;
    QTimer* m_resumeTimer = nullptr;
    uid_t m_peerUid;
    Acceptor m_accept;
    uint64_t m_listenWakeUps = 0;
    std::unique_ptr<TimerHost> m_timers;
    std::map<uint64_t, std::unique_ptr<Connection>> m_connections;
    // The connections with records to answer, in the order of their turns.
    std::deque<uint64_t> m_ready;
    bool m_turnPosted = false;
    uint64_t m_nextId = 1;
};
