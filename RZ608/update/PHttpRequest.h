#pragma once

// One HTTPS GET of the update check, asynchronous on the user-interface thread (Qt
// Network does the transfer on a thread of its own): the server's certificate is
// verified, TLS 1.2 or later, a redirect may not lead to a less safe address, and no
// certificate error is ever ignored. The answer's first 2048 bytes are kept, whatever the
// HTTP status, and read as a number. Completion is reported once per request, with -1
// for any failure of the transfer.
#include "update/UpdateProtocol.h"

#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>

class CPHttpRequest;
class QNetworkAccessManager;
class QNetworkReply;

// Told when a request has finished its work.
class CPHttpRequestCB {
public:
    virtual ~CPHttpRequestCB() = default;
    virtual void OnRequestComplete(CPHttpRequest* request) = 0;
};

class CPHttpRequest : public QObject {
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
    // address that is not https or without TLS support. TLS is loaded only for an address
    // that passes.
    bool Run();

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
    void CloseHandles(bool deferred);
    void OnReadyRead();
    void OnFinished();
    void OnConnectTimeout();
    // Ends the request's work once: the result, the in-flight flag, the callback.
    void Complete(int result, const QString& failure);

    CPHttpRequestCB* m_pCallback;
    QPointer<QNetworkAccessManager> m_pSession;
    QPointer<QNetworkReply> m_pRequest;
    // The system's proxy is asked for every host but the loopback ones.
    bool m_bUseProxy = false;
    QNetworkProxy m_proxy;
    QString m_strURL;
    QString m_strHostName;
    QString m_strScheme;
    QString m_strPathWithQuery;
    QString m_strUserAgent = QStringLiteral("WinHTTP Clinet/0.0.0.0");
    int m_nResolveTimeout = kResolveTimeoutMs;
    int m_nConnectTimeout = kConnectTimeoutMs;
    int m_nSendTimeout = kSendTimeoutMs;
    int m_nReceiveTimeout = kReceiveTimeoutMs;
    int m_nResult = -1;
    std::array<char, kUpdateAnswerBytes> m_answer{};
    int m_nAnswerLength = 0;
    int m_nLastStatus = StatusNone;
    int m_nStatusCode = 0;
    bool m_bInFlight = false;
    bool m_bCompleted = false;
    QTimer m_connectTimer;
    QStringList m_tlsErrors;
};
