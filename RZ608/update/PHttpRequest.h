#pragma once

// One HTTPS GET of the update check, asynchronous on the user-interface thread. The
// transfer itself lives in the network library (HttpGet.h), loaded from the program
// folder on the first request that passes the address checks; without that library, or
// with one of another interface version, the request logs why and does nothing. The
// answer's first 2048 bytes are kept, whatever the HTTP status, and read as a number.
// Completion is reported once per request, with -1 for any failure of the transfer.
#include "HttpGet.h"
#include "update/UpdateProtocol.h"

#include <QObject>
#include <QString>
#include <memory>

class CPHttpRequest;

// Told when a request has finished its work.
class CPHttpRequestCB {
public:
    virtual ~CPHttpRequestCB() = default;
    virtual void OnRequestComplete(CPHttpRequest* request) = 0;
};

class CPHttpRequest : public QObject, private HttpGet::Sink {
    Q_OBJECT
public:
    // How far the request got; the last one reached stays in m_nLastStatus.
    enum Status {
        StatusNone,
        StatusSending,
        StatusEncrypted,
        StatusHeadersAvailable,
        StatusReadComplete,
        StatusRequestError,
        StatusSecureFailure,
    };

    explicit CPHttpRequest(CPHttpRequestCB* callback, QObject* parent = nullptr);
    ~CPHttpRequest() override;

    void SetURL(const QString& url) { m_strURL = url; }
    void SetUserAgent(const QString& userAgent) { m_strUserAgent = userAgent; }
    // The bound on reaching an encrypted connection (name resolution and connecting),
    // and on a transfer that stops moving.
    void SetTimeouts(int connectMs, int transferMs);

    // Marks the request in flight and runs it on the next turn of the event loop.
    void Queue();
    // Sends the request; false (a debug line, no completion) without a host, for an
    // address that is not https, without the network library (or with one of another
    // interface version) or without TLS support. The library, and TLS with it, are
    // loaded only for an address that passes.
    bool Run();

    // Certificates (a PEM file) every later request trusts beside the system's; the
    // whole-program tests' local server is signed by such a one.
    static void SetExtraCaFile(const QString& path);

    bool IsInFlight() const { return m_bInFlight; }
    int GetResult() const { return m_nResult; }
    int GetStatusCode() const { return m_nStatusCode; }
    int GetLastStatus() const { return m_nLastStatus; }
    QByteArray Answer() const;

    static constexpr int kResolveTimeoutMs = 5000;
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSendTimeoutMs = 30000;
    static constexpr int kReceiveTimeoutMs = 30000;

private:
    void OnStage(HttpGet::Stage stage) override;
    void OnDone(const HttpGet::Result& result) override;
    // Ends the request's work once: the result, the in-flight flag, the callback.
    void Complete(int result, const QString& failure);

    CPHttpRequestCB* m_pCallback;
    std::unique_ptr<HttpGet::Transfer> m_pTransfer;
    QString m_strURL;
    QString m_strUserAgent = QStringLiteral("WinHTTP Clinet/0.0.0.0");
    int m_nResolveTimeout = kResolveTimeoutMs;
    int m_nConnectTimeout = kConnectTimeoutMs;
    int m_nSendTimeout = kSendTimeoutMs;
    int m_nReceiveTimeout = kReceiveTimeoutMs;
    int m_nResult = -1;
    QByteArray m_answer;
    int m_nLastStatus = StatusNone;
    int m_nStatusCode = 0;
    bool m_bInFlight = false;
    bool m_bCompleted = false;
};
