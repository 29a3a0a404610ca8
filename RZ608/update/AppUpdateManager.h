// update/: the update check and the update service's addresses. It includes its own headers and those of
// base/, about/, messages/ and settings/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/,
// platform/ and the interface of the network library it loads when a request starts (UpdateTransfer/).

#pragma once

// The update check's manager: holds the service's address and the query values, starts
// one request at a time and, when it is complete, posts WM_USER_UPDATE_CHECKED to its
// receiver (the application object) with the result kept for GetResult.
//
// User-interface thread only.
#include "update/PHttpRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CAppUpdateManager : public CPHttpRequestCB {
public:
    // The base address is the service's address, or the settings file's UpdateCheckURL
    // (section "App" of "Settings", read only) when that is not empty.
    explicit CAppUpdateManager(const QString& serviceAddress);
    ~CAppUpdateManager() override;
    CAppUpdateManager(const CAppUpdateManager&) = delete;
    CAppUpdateManager& operator=(const CAppUpdateManager&) = delete;

    // True when a request was queued; false while the one before is still pending.
    bool Start();
    int GetResult() const { return m_nResult; }
    int GetStatusCode() const { return m_nStatusCode; }
    // The address of the last request, query included; empty before the first.
    QString GetRequestURL() const { return m_strRequestURL; }
    const CPHttpRequest* Request() const { return m_pRequest.get(); }

    void OnRequestComplete(CPHttpRequest* request) override;

    // The request's time bounds; tests shorten them.
    void SetTimeouts(int connectMs, int transferMs);

    QPointer<QObject> m_pReceiver;
    QString m_strBaseURL;
    QString m_strRequestURL;
    QString m_strVersion = QStringLiteral("0.0.0.0");
    QString m_strLanguage;
    QString m_strApplication;
    QString m_strOSKind;
    QString m_strUserAgent = QStringLiteral("WinHTTP Clinet/0.0.0.0");
    QString m_strAppSub;
    int m_nResult = -1;
    int m_nStatusCode = 0;

private:
    std::unique_ptr<CPHttpRequest> m_pRequest;
    int m_nConnectTimeout = CPHttpRequest::kResolveTimeoutMs + CPHttpRequest::kConnectTimeoutMs;
    int m_nTransferTimeout = CPHttpRequest::kReceiveTimeoutMs;
};
