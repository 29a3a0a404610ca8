// The update check from the application's side: the manager made and configured at the
// first start message, the result taken from its completion message, the dialog shown
// when the main window's poll finds the calculator idle, and the command that switches
// the check on and off.
#include "AppMainWindow.h"
#include "AppMessage.h"
#include "CommandRouter.h"
#include "RZMessages.h"
#include "ResourceModule.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "mainframe/MainFrame.h"
#include "update/AppUpdateManager.h"
#include "update/AutoUpdateDlg.h"
#include "update/OSInfo.h"
#include "update/UpdateAddress.h"

#include <QCoreApplication>

namespace {

constexpr char kApplicationId[] = "ZeduvararOrovedavider";
constexpr uint32_t kProgramVersionText = 61446;
constexpr int kOSKind = 1;

CMainFrame* MainFrame()
{
    return qobject_cast<CMainFrame*>(AppMainWindow());
}

} // namespace

std::optional<UpdateHost> CRZ608App::ConfiguredUpdateHost() const
{
    const QString& text = m_Params.m_ConstParams.m_strUpdateHost;
    const auto host = ParseUpdateHost(text);
    if (!host && !text.isEmpty())
        AppLog(LOGFLAG_WRAPPER, "Update host not usable, no update check: \"%s\"\n",
               text.toUtf8().constData());
    return host;
}

void CRZ608App::CreateUpdateManager()
{
    if (m_pUpdateManager)
        return;
    const QString serviceAddress = UpdateServiceAddress(ConfiguredUpdateHost());
    m_pUpdateManager = std::make_unique<CAppUpdateManager>(serviceAddress);
    CAppUpdateManager& manager = *m_pUpdateManager;
    AppLog(LOGFLAG_WRAPPER, "new CAppUpdateManager(%x)\n", uint32_t(reinterpret_cast<uintptr_t>(&manager)));
    // The completion message comes to this object through the application's queue.
    manager.m_pReceiver = QCoreApplication::instance();
    // The configured service, whatever the settings file said.
    manager.m_strBaseURL = serviceAddress;
    // What the request tells the service: version, application, language, OS and agent.
    m_Params.m_ConstParams.GetVersionText(manager.m_strVersion);
    manager.m_strApplication = QLatin1String(kApplicationId);
    manager.m_strLanguage = COSInfo::GetLanguageCode();
    manager.m_strOSKind = QString::asprintf("%02d", kOSKind);
    manager.m_strUserAgent =
        QStringLiteral("%1/%2; %3")
            .arg(QLatin1String(kApplicationId), ResourceModule::LoadString(kProgramVersionText),
                 TheOSInfo().GetOSText(2));
    manager.SetTimeouts(m_Timings.updateConnectTimeoutMs, m_Timings.updateTransferTimeoutMs);
}

bool CRZ608App::StartUpdateCheck()
{
    if (!m_pUpdateManager)
        return false;
    m_pUpdateManager->m_strAppSub = UpdateAppSubValue(m_Params.m_SaveParams.m_strModelName);
    return m_pUpdateManager->Start();
}

QString CRZ608App::GetUpdateRequestURL() const
{
    return m_pUpdateManager ? m_pUpdateManager->GetRequestURL() : QString();
}

void CRZ608App::ShowUpdateDialog()
{
    const std::optional<UpdateHost> host = ConfiguredUpdateHost();
    CAutoUpdateDlg dialog(UpdatePageAddress(host), host ? host->Authority() : QString(),
                          qobject_cast<QWidget*>(AppMainWindow()));
    m_bUpdateDialogOpen = true;
    const int answer = dialog.DoModal();
    m_bUpdateDialogOpen = false;
    if (answer != IDOK)
        return;
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    saved.m_nUpdateCheck = dialog.m_nNotification;
    SaveAppProfile();
}

bool CRZ608App::PreTranslateMessage(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    switch (id) {
    case WM_USER_UPDATE_START:
        // One check per run, whatever asks for it again.
        if (!m_pUpdateManager) {
            CreateUpdateManager();
            StartUpdateCheck();
        }
        if (CMainFrame* frame = MainFrame())
            PostAppMessage(frame, WM_USER_UPDATE_TIMER_ON, 0, 0);
        return true;
    case WM_USER_UPDATE_CHECKED:
        if (m_pUpdateManager) {
            const int result = m_pUpdateManager->GetResult();
            AppLog(LOGFLAG_WRAPPER, "IsAppUpdate:(%d)\n", result);
            if (result == 1) {
                m_bUpdateAvailable = true;
                // The main window's poll now has an offer to wait for.
                if (CMainFrame* frame = MainFrame())
                    PostAppMessage(frame, WM_USER_UPDATE_TIMER_ON, 0, 0);
            }
        }
        return true;
    case WM_USER_UPDATE_SHOW: {
        // A hidden run of the calculator update must end by itself, and one dialog is
        // enough.
        CMainFrame* frame = MainFrame();
        if ((frame && frame->IsUpdateMode()) || m_bUpdateDialogOpen) {
            AppLog(LOGFLAG_WRAPPER, "WM_USER_UPDATE_SHOW dropped: %s\n",
                   m_bUpdateDialogOpen ? "dialog open" : "update mode");
            return true;
        }
        m_bUpdateAvailable = false;
        ShowUpdateDialog();
        if (CMainFrame* after = MainFrame())
            PostAppMessage(after, WM_USER_UPDATE_TIMER_OFF, 0, 0);
        return true;
    }
    default:
        return false;
    }
}

void CRZ608App::OnAutoUpdateNotification()
{
    CRZ608_SaveParams& saved = m_Params.m_SaveParams;
    saved.m_nUpdateCheck = saved.m_nUpdateCheck == 0 ? 1 : 0;
    SaveAppProfile();
}

void CRZ608App::OnUpdateAutoUpdateNotification(CommandUi& ui) const
{
    ui.enabled = true;
    ui.checked = m_Params.m_SaveParams.m_nUpdateCheck != 0;
}

bool CRZ608App::eventFilter(QObject* watched, QEvent* event)
{
    // Messages posted to the application object itself; every other event passes.
    if (watched != QCoreApplication::instance() || event->type() != AppMessageEvent::EventType() ||
        Instance() != this)
        return QObject::eventFilter(watched, event);
    AppMessageEvent* message = AppMessageEvent::From(event);
    return message && PreTranslateMessage(message->Id(), message->WParam(), message->LParam());
}
