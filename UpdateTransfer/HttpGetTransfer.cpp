// The transfer behind HttpGet.h, on Qt Network.
#include "HttpGet.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

bool IsLoopback(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// An HTTP status the server sent (a content or server error in Qt's terms) still
// carries an answer to read; anything else means no answer came.
bool CarriesAnswer(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    // 0 is NoError, 201–299 are content errors (a 404 is ContentNotFoundError, 203), and 401–499
    // are server errors (a 500 is InternalServerError, 401). Connection, proxy, TLS and protocol
    // errors fall outside these ranges.
    return code == 0 || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// One object can serve repeated Start calls; m_done makes sure each started request reaches the
// sink's OnDone only once.
class Transfer final : public QObject, public HttpGet::Transfer {
public:
    explicit Transfer(HttpGet::Sink* sink) : m_sink(sink)
    {
        m_connectTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this, &Transfer::OnConnectTimeout);
    }
    // The destructor deletes the reply and the session at once, not deferred, which is why the
    // sink must not destroy the transfer from inside OnDone.
    ~Transfer() override { CloseHandles(false); }

    bool Start(const HttpGet::Request& request, QString* failure) override;

private:
    void CloseHandles(bool deferred);
    void Connect(QNetworkReply* reply);
    void ReadAnswer();
    void OnReadyRead();
    void OnFinished();
    void OnConnectTimeout();
    void Done(HttpGet::Result result);

    HttpGet::Sink* m_sink;
    QPointer<QNetworkAccessManager> m_session;
    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    int m_connectTimeoutMs = 0;
    int m_answerBytes = 0;
    QByteArray m_answer;
    int m_statusCode = 0;
    bool m_secureFailure = false;
    bool m_done = false;
    QStringList m_tlsErrors;
};

void Transfer::CloseHandles(bool deferred)
{
    m_connectTimer.stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnecting first keeps the finished signal that abort emits from reaching OnFinished.
        reply->disconnect(this);
        reply->abort();
    }
    // The reply is the session's child; from inside one of its own signals both may only
    // go once that signal is over.
    if (QNetworkAccessManager* session = m_session) {
        m_session = nullptr;
        if (deferred)
            session->deleteLater();
        else
            delete session;
    }
}

bool Transfer::Start(const HttpGet::Request& request, QString* failure)
{
    // Deferred deletion, because a new Start may come while a signal of the previous reply is
    // still running.
    CloseHandles(true);
    // Without TLS, no session is made and the previous request's fields stay as they were.
    if (!QSslSocket::supportsSsl()) {
        if (failure)
            *failure = QStringLiteral("no TLS support");
        return false;
    }
    m_done = false;
    m_answer.clear();
    m_statusCode = 0;
    m_secureFailure = false;
    m_tlsErrors.clear();
    m_connectTimeoutMs = request.connectTimeoutMs;
    m_answerBytes = request.answerBytes;

    const QUrl url(request.url, QUrl::StrictMode);
    // The session is a child of this object; m_session, a QPointer, becomes null if Qt deletes it
    // some other way.
    m_session = new QNetworkAccessManager(this);
    // The loopback is reached directly; only other hosts may need the system's proxy.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    // Takes the first proxy the system gives for this URL, or connects directly when the list is
    // empty.
    if (!IsLoopback(url.host())) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        if (!proxies.isEmpty())
            proxy = proxies.front();
    }
    m_session->setProxy(proxy);

    QNetworkRequest get(url);
    get.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    // A redirect from https to http is refused, so the request fails instead of following it.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    get.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    get.setTransferTimeout(request.transferTimeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!request.extraCaFile.isEmpty())
        tls.addCaCertificates(QSslCertificate::fromPath(request.extraCaFile));
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    get.setSslConfiguration(tls);

    m_reply = m_session->get(get);
    // Qt reports nothing before control returns to the event loop, so connecting after get()
    // misses no signal.
    m_sink->OnStage(HttpGet::Stage::Sending);
    Connect(m_reply);
    m_connectTimer.start(m_connectTimeoutMs);
    return true;
}

void Transfer::Connect(QNetworkReply* reply)
{
    connect(reply, &QNetworkReply::encrypted, this, [this] {
        // Once the handshake is done, only the transfer timeout set on the request still applies.
        m_connectTimer.stop();
        m_sink->OnStage(HttpGet::Stage::Encrypted);
    });
    // Certificate errors are only told; the request then fails.
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        // ignoreSslErrors is never called, so Qt fails the reply; the error texts are kept for the
        // failure message.
        m_secureFailure = true;
        m_sink->OnStage(HttpGet::Stage::SecureFailure);
        for (const QSslError& error : errors)
            m_tlsErrors.append(error.errorString());
    });
    connect(reply, &QNetworkReply::readyRead, this, &Transfer::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &Transfer::OnFinished);
}

void Transfer::ReadAnswer()
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        m_statusCode = status.toInt();
        // This runs on every read after the headers arrive, so HeadersAvailable may be reported
        // more than once.
        m_sink->OnStage(HttpGet::Stage::HeadersAvailable);
    }
    // For example, with answerBytes 2048 and 1500 bytes kept, at most 548 more are read; the rest
    // stays unread in the reply.
    const qint64 room = m_answerBytes - m_answer.size();
    if (room > 0)
        m_answer += m_reply->read(room);
}

void Transfer::OnReadyRead()
{
    if (!m_reply || m_done)
        return;
    ReadAnswer();
    // The rest of a longer answer is never looked at.
    if (m_answer.size() == m_answerBytes)
        Done({true, m_statusCode, m_answer, {}});
}

void Transfer::OnFinished()
{
    if (!m_reply || m_done)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_statusCode = status.toInt();
    // A 404 is ContentNotFoundError with a valid status, so it counts as answered with status 404
    // and its body; a refused connection becomes a failure with Qt's error text plus any TLS
    // errors.
    if (!CarriesAnswer(error) || !status.isValid()) {
        QString failure = m_reply->errorString();
        if (!m_tlsErrors.isEmpty())
            failure += QStringLiteral(" (%1)").arg(m_tlsErrors.join(QStringLiteral("; ")));
        Done({false, m_statusCode, {}, failure});
        return;
    }
    // Picks up the bytes that arrived since the last readyRead, up to the limit.
    ReadAnswer();
    Done({true, m_statusCode, m_answer, {}});
}

void Transfer::OnConnectTimeout()
{
    // The m_reply check covers a timeout delivered after CloseHandles has already dropped the
    // reply.
    if (m_done || !m_reply)
        return;
    Done({false,
          m_statusCode,
          {},
          QStringLiteral("no encrypted connection within %1 ms").arg(m_connectTimeoutMs)});
}

void Transfer::Done(HttpGet::Result result)
{
    if (m_done)
        return;
    // m_done is set before anything else, so any call that re-enters from CloseHandles or from the
    // sink returns at once.
    m_done = true;
    // From inside one of the reply's signals: the reply and the session go once it is over.
    CloseHandles(true);
    // The sink is called last, after the handles are closed, so no further stage of this request
    // reaches it.
    m_sink->OnDone(result);
}

} // namespace

// Exported under its plain C name so the program can check the interface version before it calls
// the create function.
extern "C" __attribute__((visibility("default"))) int TavrinHttpInterfaceVersion()
{
    return HttpGet::kInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) HttpGet::Transfer* TavrinCreateHttpGet(int interfaceVersion,
                                                                                         HttpGet::Sink* sink)
{
    // Returns null for another interface version or a null sink. The library keeps no pointer to
    // the new object, so it belongs to the caller.
    if (interfaceVersion != HttpGet::kInterfaceVersion || !sink)
        return nullptr;
    return new Transfer(sink);
}
