// instance/: the hand-over from a second start to the running instance. It includes its own headers and
// those of base/ (RZ608/Layers.cmake); outside RZ608/ it builds on Qt Network.

#pragma once

// The running instance's end of the hand-over: a local socket server named
// "RZ608_main_frame" in the machine's temporary folder, readable only by the user who
// runs it (a second start by another user finds no running instance). Each record
// a client sends goes to the handler, whose result is sent back; a malformed stream is
// logged and its connection closed, and the server carries on.
//
// User-interface thread only.
#include "HandOverReader.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

class HandOverServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<int32_t(const HandOverRecord& record)>;

    static constexpr const char* kName = "RZ608_main_frame";
    // The socket's full path: the temporary folder and the name.
    static QString SocketPath();

    explicit HandOverServer(Handler handler, QObject* parent = nullptr);
    ~HandOverServer() override;

    // Removes a socket left behind by an instance that died, then listens. Only the
    // holder of the single-instance lock may call it: a live server would be cut off.
    // False when listening fails (the reason in ErrorText()).
    bool Listen(const QString& path = SocketPath());
    void Close();
    bool IsListening() const;
    QString ErrorText() const;

signals:
    // A stream was refused and its connection closed.
    void streamDropped(const QString& reason);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};
