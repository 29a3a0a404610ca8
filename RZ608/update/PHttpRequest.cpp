#include "PHttpRequest.h"

#include "base/AppDebugLog.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QUrl>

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
    return code == 0 || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

} // namespace

CPHttpRequest::CPHttpRequest(CPHttpRequestCB* callback, QObject* parent)
    : QObject(parent), m_pCallback(callback)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &CPHttpRequest::OnConnectTimeout);
}

CPHttpRequest::~CPHttpRequest()
{
    CloseHandles(false);
}

void CPHttpRequest::SetTimeouts(int connectMs, int transferMs)
{
    m_nResolveTimeout = connectMs / 2;
    m_nConnectTimeout = connectMs - m_nResolveTimeout;
    m_nSendTimeout = transferMs;
    m_nReceiveTimeout = transferMs;
}

void CPHttpRequest::Queue()
{
    m_bInFlight = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!Run())
                m_bInFlight = false;
        },
        Qt::QueuedConnection);
}

void CPHttpRequest::CloseHandles(bool deferred)
{
    m_connectTimer.stop();
    if (m_pRequest) {
        QNetworkReply* reply = m_pRequest;
        m_pRequest = nullptr;
        reply->disconnect(this);
        reply->abort();
    }
    // The reply is the session's child; from inside one of its own signals both may only
    // go once that signal is over. The session is this object's child, so it goes with
    // it in any case.
    if (QNetworkAccessManager* session = m_pSession) {
        m_pSession = nullptr;
        if (deferred)
            session->deleteLater();
        else
            delete session;
    }
}

bool CPHttpRequest::Run()
{
    CloseHandles(true);
    m_bCompleted = false;
    m_nResult = -1;
    m_nStatusCode = 0;
    m_nLastStatus = StatusNone;
    m_answer.fill(0);
    m_nAnswerLength = 0;
    m_tlsErrors.clear();

    const QUrl url(m_strURL, QUrl::StrictMode);
    m_strScheme = url.scheme();
    m_strHostName = url.host();
    m_strPathWithQuery = url.path(QUrl::FullyEncoded) +
                         (url.hasQuery() ? QLatin1Char('?') + url.query(QUrl::FullyEncoded) : QString());
    // The address first: asking for TLS support loads the TLS libraries, which a check
    // without a host never needs.
    if (!url.isValid() || m_strHostName.isEmpty() || m_strScheme != QLatin1String("https")) {
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest::Run() no update host: \"%s\"\n",
               m_strURL.toUtf8().constData());
        return false;
    }
    if (!QSslSocket::supportsSsl()) {
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest::Run() no TLS support\n");
        return false;
    }

    m_pSession = new QNetworkAccessManager(this);
    // The loopback is reached directly; only other hosts may need the system's proxy.
    m_bUseProxy = !IsLoopback(m_strHostName);
    m_proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    if (m_bUseProxy) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
        if (!proxies.isEmpty())
            m_proxy = proxies.front();
    }
    m_pSession->setProxy(m_proxy);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_strUserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(std::max(m_nSendTimeout, m_nReceiveTimeout));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    m_pRequest = m_pSession->get(request);
    m_nLastStatus = StatusSending;
    connect(m_pRequest, &QNetworkReply::encrypted, this, [this] {
        m_connectTimer.stop();
        m_nLastStatus = StatusEncrypted;
    });
    // Certificate errors are only told; the request then fails.
    connect(m_pRequest, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        m_nLastStatus = StatusSecureFailure;
        for (const QSslError& error : errors)
            m_tlsErrors.append(error.errorString());
    });
    connect(m_pRequest, &QNetworkReply::readyRead, this, &CPHttpRequest::OnReadyRead);
    connect(m_pRequest, &QNetworkReply::finished, this, &CPHttpRequest::OnFinished);
    m_connectTimer.start(m_nResolveTimeout + m_nConnectTimeout);
    m_bInFlight = true;
    return true;
}

void CPHttpRequest::OnReadyRead()
{
    if (!m_pRequest || m_bCompleted)
        return;
    const QVariant status = m_pRequest->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        m_nStatusCode = status.toInt();
        m_nLastStatus = StatusHeadersAvailable;
    }
    const qint64 room = kUpdateAnswerBytes - m_nAnswerLength;
    if (room > 0) {
        const qint64 read = m_pRequest->read(m_answer.data() + m_nAnswerLength, room);
        if (read > 0)
            m_nAnswerLength += int(read);
    }
    // The rest of a longer answer is never looked at.
    if (m_nAnswerLength == kUpdateAnswerBytes) {
        m_nLastStatus = StatusReadComplete;
        Complete(ParseUpdateAnswer(Answer()), {});
        CloseHandles(true);
    }
}

void CPHttpRequest::OnFinished()
{
    if (!m_pRequest || m_bCompleted)
        return;
    QNetworkReply* reply = m_pRequest;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_nStatusCode = status.toInt();
    if (!CarriesAnswer(error) || !status.isValid()) {
        QString failure = reply->errorString();
        if (!m_tlsErrors.isEmpty())
            failure += QStringLiteral(" (%1)").arg(m_tlsErrors.join(QStringLiteral("; ")));
        if (m_nLastStatus != StatusSecureFailure)
            m_nLastStatus = StatusRequestError;
        Complete(-1, failure);
        CloseHandles(true);
        return;
    }
    OnReadyRead();
    if (m_bCompleted)
        return;
    m_nLastStatus = StatusReadComplete;
    Complete(ParseUpdateAnswer(Answer()), {});
    CloseHandles(true);
}

void CPHttpRequest::OnConnectTimeout()
{
    if (m_bCompleted || !m_pRequest)
        return;
    m_nLastStatus = StatusRequestError;
    Complete(
        -1,
        QStringLiteral("no encrypted connection within %1 ms").arg(m_nResolveTimeout + m_nConnectTimeout));
    CloseHandles(true);
}

void CPHttpRequest::Complete(int result, const QString& failure)
{
    if (m_bCompleted)
        return;
    m_bCompleted = true;
    m_connectTimer.stop();
    m_nResult = result;
    m_bInFlight = false;
    if (!failure.isEmpty())
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest: %s failed: %s\n", m_strURL.toUtf8().constData(),
               failure.toUtf8().constData());
    if (m_pCallback)
        m_pCallback->OnRequestComplete(this);
}

QByteArray CPHttpRequest::Answer() const
{
    return QByteArray(m_answer.data(), m_nAnswerLength);
}
