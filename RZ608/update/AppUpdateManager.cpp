/*
 * Builds the update check's address from the base address and the query values, runs it through a
 * CPHttpRequest the manager owns, and passes completion on to the receiver as a posted message.
 * The result and the status code are copied out of the request when it completes.
 */
#include "AppUpdateManager.h"

#include "AppMessage.h"
#include "RZMessages.h"
#include "settings/SettingsFile.h"

CAppUpdateManager::CAppUpdateManager(const QString& serviceAddress) : m_strBaseURL(serviceAddress)
{
    // Made read-only, so this object never writes the value back.
    const CSettingsFileString address(QStringLiteral("Settings"), QStringLiteral("App"),
                                      QStringLiteral("UpdateCheckURL"), true);
    if (!address.Value().isEmpty())
        m_strBaseURL = address.Value();
}

CAppUpdateManager::~CAppUpdateManager() = default;

void CAppUpdateManager::SetTimeouts(int connectMs, int transferMs)
{
    m_nConnectTimeout = connectMs;
    m_nTransferTimeout = transferMs;
}

bool CAppUpdateManager::Start()
{
    // Only a pending request blocks; a finished one is replaced, and its transfer goes with it.
    if (m_pRequest && m_pRequest->IsInFlight())
        return false;
    m_pRequest = std::make_unique<CPHttpRequest>(this);
    // The URL and timeouts are taken now; later changes apply only from the next Start.
    m_strRequestURL = m_strBaseURL + BuildUpdateQuery(m_strVersion, m_strApplication, m_strLanguage,
                                                      m_strOSKind, m_strAppSub);
    m_pRequest->SetURL(m_strRequestURL);
    m_pRequest->SetUserAgent(m_strUserAgent);
    m_pRequest->SetTimeouts(m_nConnectTimeout, m_nTransferTimeout);
    m_pRequest->Queue();
    return true;
}

void CAppUpdateManager::OnRequestComplete(CPHttpRequest* request)
{
    m_nStatusCode = request->GetStatusCode();
    m_nResult = request->GetResult();
    // The receiver is a QPointer: once destroyed it reads as null and nothing is posted, though
    // the results are still kept.
    if (m_pReceiver)
        PostAppMessage(m_pReceiver, WM_USER_UPDATE_CHECKED, 0, 0);
}
