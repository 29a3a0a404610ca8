/*
 * Runs the update GET through a transfer object from the network library. The object is made on
 * the first run that passes the address checks and is kept for this request's life. Queue defers
 * Run to the event loop; Run resets the state, checks the address, loads the library if needed and
 * starts the transfer. The transfer reports back through OnStage and OnDone, and Complete calls
 * the callback once per run. The extra CA path is shared by the whole process and is read at each
 * Run.
 */
#include "PHttpRequest.h"

#include "ProgramModule.h"
#include "base/AppDebugLog.h"

#include <QUrl>
#include <algorithm>
#include <dlfcn.h>

namespace {

QString& ExtraCaFile()
{
    // Shared by every request and read at each Run, so a change applies only to later runs.
    static QString path;
    return path;
}

// The network library's function that makes transfers; null, and why in error, without
// the library of this interface version in the program folder. Never unloaded: Qt
// Network keeps objects of its own for the process's life.
HttpGet::CreateFunction LoadLibraryFunction(QString& error)
{
    void* library = OpenProgramModule(HttpGet::kLibraryName, HttpGet::kVersionFunction,
                                      HttpGet::kInterfaceVersion, &error, {HttpGet::kCreateFunction});
    // The create function is looked up only once the library has opened; a failed lookup gives
    // null.
    return library ? reinterpret_cast<HttpGet::CreateFunction>(::dlsym(library, HttpGet::kCreateFunction))
                   : nullptr;
}

} // namespace

CPHttpRequest::CPHttpRequest(CPHttpRequestCB* callback, QObject* parent)
    : QObject(parent), m_pCallback(callback)
{
}

CPHttpRequest::~CPHttpRequest() = default;

void CPHttpRequest::SetExtraCaFile(const QString& path)
{
    ExtraCaFile() = path;
}

void CPHttpRequest::SetTimeouts(int connectMs, int transferMs)
{
    // For example, 10000 ms splits into 5000 for resolving and 5000 for connecting, and 7 splits
    // into 3 and 4, keeping the sum. Run adds the two back together, so only the total matters.
    m_nResolveTimeout = connectMs / 2;
    m_nConnectTimeout = connectMs - m_nResolveTimeout;
    m_nSendTimeout = transferMs;
    // Sending and receiving both get the transfer bound; Run uses the larger of the two.
    m_nReceiveTimeout = transferMs;
}

void CPHttpRequest::Queue()
{
    // Set before the deferred run so that IsInFlight is true at once. It is cleared again if Run
    // fails, since no completion will follow.
    m_bInFlight = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With the request as the context object, Qt drops the queued call if the request is
            // destroyed before the event loop reaches it.
            if (!Run())
                m_bInFlight = false;
        },
        Qt::QueuedConnection);
}

bool CPHttpRequest::Run()
{
    // Reset on each run so that a new completion can be reported and no earlier result survives.
    m_bCompleted = false;
    m_nResult = -1;
    m_nStatusCode = 0;
    m_nLastStatus = StatusNone;
    m_answer.clear();

    // The address first: the network library, and TLS with it, are never loaded for a
    // check without a host.
    const QUrl url(m_strURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) {
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest::Run() no update host: \"%s\"\n",
               m_strURL.toUtf8().constData());
        return false;
    }
    if (!m_pTransfer) {
        // A preset reason, which is logged if the loader leaves it unchanged.
        QString error = QStringLiteral("another interface version");
        const HttpGet::CreateFunction create = LoadLibraryFunction(error);
        // The transfer is made once for this interface version, with this request as its sink, and
        // reused by later runs.
        m_pTransfer.reset(create ? create(HttpGet::kInterfaceVersion, this) : nullptr);
        if (!m_pTransfer) {
            AppLog(LOGFLAG_WRAPPER, "CPHttpRequest::Run() no network library: %s\n",
                   error.toUtf8().constData());
            return false;
        }
    }
    HttpGet::Request request;
    request.url = m_strURL;
    request.userAgent = m_strUserAgent;
    request.connectTimeoutMs = m_nResolveTimeout + m_nConnectTimeout;
    // The larger of the send and receive bounds is used for the whole transfer.
    request.transferTimeoutMs = std::max(m_nSendTimeout, m_nReceiveTimeout);
    request.answerBytes = kUpdateAnswerBytes;
    request.extraCaFile = ExtraCaFile();
    QString failure;
    if (!m_pTransfer->Start(request, &failure)) {
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest::Run() %s\n", failure.toUtf8().constData());
        return false;
    }
    // Also set here, so that a Run called directly, not through Queue, marks the request in
    // flight.
    m_bInFlight = true;
    return true;
}

void CPHttpRequest::OnStage(HttpGet::Stage stage)
{
    switch (stage) {
    case HttpGet::Stage::Sending:
        m_nLastStatus = StatusSending;
        break;
    case HttpGet::Stage::Encrypted:
        m_nLastStatus = StatusEncrypted;
        break;
    case HttpGet::Stage::HeadersAvailable:
        m_nLastStatus = StatusHeadersAvailable;
        break;
    case HttpGet::Stage::SecureFailure:
        m_nLastStatus = StatusSecureFailure;
        break;
    }
}

void CPHttpRequest::OnDone(const HttpGet::Result& result)
{
    m_nStatusCode = result.statusCode;
    if (!result.answered) {
        // A secure failure stage already reached is kept, so the last status tells a TLS failure
        // apart from other errors.
        if (m_nLastStatus != StatusSecureFailure)
            m_nLastStatus = StatusRequestError;
        // Any failure of the transfer gives -1; the status code above is still kept.
        Complete(-1, result.failure);
        return;
    }
    m_answer = result.answer;
    m_nLastStatus = StatusReadComplete;
    // The answer is kept and parsed whatever the HTTP status; the parsed number is the result.
    Complete(ParseUpdateAnswer(m_answer), {});
}

void CPHttpRequest::Complete(int result, const QString& failure)
{
    // The flag limits the callback to one call per run.
    if (m_bCompleted)
        return;
    m_bCompleted = true;
    m_nResult = result;
    // Cleared before the callback, so the callback already sees the request as finished.
    m_bInFlight = false;
    if (!failure.isEmpty())
        AppLog(LOGFLAG_WRAPPER, "CPHttpRequest: %s failed: %s\n", m_strURL.toUtf8().constData(),
               failure.toUtf8().constData());
    if (m_pCallback)
        m_pCallback->OnRequestComplete(this);
}

QByteArray CPHttpRequest::Answer() const
{
    return m_answer;
}
