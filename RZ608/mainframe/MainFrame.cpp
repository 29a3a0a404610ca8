// The main window: construction, creation, title, closing and the dispatch of the
// private messages. Key routing, sizes and layout, task messages and timers, and the
// menus live in the MainFrame*.cpp files beside this one.
#include "MainFrame.h"

#include "AppMainWindow.h"
#include "AppMessage.h"
#include "HandleTable.h"
#include "KeyControlId.h"
#include "KeyLogPlayer.h"
#include "KeyLogStatusBar.h"
#include "RZDevice.h"
#include "RZKeyDialogBar.h"
#include "RZLCDDialogBar.h"
#include "RZMessages.h"
#include "RZMiniDockFrameWnd.h"
#include "ScreenMetrics.h"
#include "TestHarnessRunner.h"
#include "TimerHost.h"
#include "about/SplashWnd.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "base/RZToolBar.h"
#include "base/ShellTexts.h"
#include "documents/DocFrame.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CSubLogComboBox.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "keylog/UserKeyTopFonts.h"
#include "mainframe/MainFrameApp.h"
#include "messages/CpxMessageBox.h"
#include "messages/EnglishTexts.h"
#include "picture/CBitmapBar.h"
#include "settings/RZ608_Params.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSessionManager>
#include <QUrl>

namespace {

constexpr int kMessageNoPlugin = 62;

} // namespace

CMainFrame::CMainFrame(CStateDiagram* stateDiagram, CRZ608_Params* params, QWidget* parent)
    : QMainWindow(parent), m_pStateDiagram(stateDiagram), m_pParams(params),
      m_timers(std::make_unique<QtTimerHost>()), m_pKeyLogPlayer(std::make_unique<KeyLogPlayer>(*this)),
      m_pTestHarness(std::make_unique<TestHarnessRunner>(*this))
{
    setObjectName(QStringLiteral("MainFrame"));
    if (MainFrameApp* app = MainFrameApp::Instance()) {
        m_strModelName = app->GetModelName();
        m_strModelFolder = app->GetModelFolder();
    }
    m_windowId = HandleTable::Instance().RegisterWindow(this);
    m_timers->SetTickHandler([this](uint32_t id) { OnTimer(id); });
    // The view's context menu finds the commands among the window's children.
    m_router.setParent(this);
    m_router.SetRouteProvider([this] {
        // The active document window's view, its document and the window itself first,
        // then the key-log player, the test harness, the main window and its other shares
        // that handle commands of their own.
        std::vector<CommandTarget*> route;
        if (DocFrame* frame = ActiveDocFrame()) {
            route.push_back(frame->GetActiveView());
            route.push_back(frame->GetActiveDocument());
            route.push_back(frame);
        }
        route.push_back(m_pKeyLogPlayer.get());
        route.push_back(m_pTestHarness.get());
        route.push_back(this);
        route.push_back(&m_layout);
        route.push_back(&m_documents);
        route.push_back(&m_pictures);
        route.push_back(&m_commands);
        return route;
    });
    setAcceptDrops(true);
    // Bars take their places at once: a size command or a re-docking shows its result
    // in the same pass, with no animated moves in between.
    setDockOptions((dockOptions() | QMainWindow::AllowNestedDocks) & ~QMainWindow::AnimatedDocks);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &CMainFrame::OnQueryEndSession);
}

CMainFrame::~CMainFrame()
{
    // First thing: an engine thread posting to this id from now on finds it stale.
    HandleTable::Instance().UnregisterWindow(m_windowId);
    // A window that never got as far as OnDestroy still gives its device back before
    // the factory unloads the plug-in.
    OnDestroy();
    // Document windows go while this is still the main window their views ask for;
    // one closed a moment ago may be waiting for its deferred deletion.
    if (m_pMdiArea) {
        const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
        for (const QPointer<QMdiSubWindow>& window :
             QList<QPointer<QMdiSubWindow>>(windows.begin(), windows.end()))
            delete window.data();
    }
}

void CMainFrame::SetTimerHost(std::unique_ptr<TimerHost> timers)
{
    if (!timers)
        return;
    m_timers = std::move(timers);
    m_timers->SetTickHandler([this](uint32_t id) { OnTimer(id); });
}

int CMainFrame::OnCreate()
{
    if (m_bCreated)
        return 0;
    // The frame itself: the document area and the menus.
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("MdiArea"));
    // A document window lying partly outside the area stays reachable.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The docked bars take their sizes first and the document area what is left, so a
    // key pad beside the screen is not cut while the area keeps room of its own.
    m_pMdiArea->setMinimumSize(1, 1);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    BuildMenus();
    SetAppMainWindow(this);

    // A second instance finds this one by its socket.
    m_handOver.StartHandOverServer();

    // The device.
    if (!m_DeviceFactory.FindDevice(m_strModelFolder)) {
        CpxMessageBox::ShowMessage(kMessageNoPlugin);
        return -1;
    }
    const CRZ608_ConstParams* installed = m_pParams ? &m_pParams->m_ConstParams : nullptr;
    m_pDevice = m_DeviceFactory.CreateDevice(installed ? uint32_t(installed->m_nLogFlagWrite) : 0,
                                             installed ? uint32_t(installed->m_nLogFlagRead) : 0,
                                             installed ? uint32_t(installed->m_nLogFlagTarget) : 0);
    if (!m_pDevice) {
        CpxMessageBox::ShowMessage(kMessageSystemError);
        return -1;
    }
    // The state machine gets the device; the device learns whether the screen is small.
    if (m_pStateDiagram)
        m_pStateDiagram->SetDevice(m_pDevice);
    m_pDevice->SetSmallScreen(ScreenMetrics::Current().PrimaryScreenHeight() <= kSmallScreenHeight);

    // The bars; the program runs on without one that could not be made.
    const CRZ608_SaveParams* saved = m_pParams ? &m_pParams->m_SaveParams : nullptr;
    m_wndKeyBar = new CRZKeyDialogBar(this);
    m_wndKeyBar->SetCommandRouter(&m_router);
    if (!m_pDevice->CreateKeyBar(m_wndKeyBar, this, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT,
                                 KeyControlId::kKeyIdBase, saved ? saved->m_nKeySkinSize : 1)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCreate() CreateKeyBar failed\n");
        delete m_wndKeyBar;
        m_wndKeyBar = nullptr;
    }
    m_wndLCDBar = new CRZLCDDialogBar(this);
    m_wndLCDBar->SetCommandRouter(&m_router);
    if (!m_pDevice->CreateLCDBar(m_wndLCDBar, this, saved ? saved->m_nLCDSkinSize : 1)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCreate() CreateLCDBar failed\n");
        delete m_wndLCDBar;
        m_wndLCDBar = nullptr;
    } else {
        m_wndLCDBar->AttachDevice(m_pDevice);
    }

    // The title (model and mode), then the splash screen over the window.
    UpdateTitle();
    CSplashWnd::ShowSplashScreen(m_pDevice, this);

    // Tool bars in two rows, the status bar.
    if (!CreateToolBars())
        return -1;

    // The bars in one column at the left, the screen on top; floating bars stay
    // reachable.
    m_pMiniDock = new CRZMiniDockFrameWnd(this);
    for (CRZDialogBar* bar :
         {static_cast<CRZDialogBar*>(m_wndLCDBar), static_cast<CRZDialogBar*>(m_wndKeyBar)}) {
        if (!bar)
            continue;
        bar->setAllowedAreas(Qt::LeftDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, bar, Qt::Vertical);
        m_pMiniDock->Watch(bar);
    }
    if (m_wndLCDBar && m_wndKeyBar)
        splitDockWidget(m_wndLCDBar, m_wndKeyBar, Qt::Vertical);

    // The device's icon, where it has one.
    const QIcon icon = m_pDevice->GetMainIcon();
    if (!icon.isNull())
        setWindowIcon(icon);

    ApplySavedBarSizes();
    m_keys.InstallKeyFilter();
    m_bCreated = true;
    return 0;
}

bool CMainFrame::CreateToolBars()
{
    using namespace ShellStringId;
    m_wndToolBar = new CRZToolBar(Cmd::StandardToolBarId, ResourceModule::LoadString(ToolBarStandard), this);
    const uint32_t standard[] = {
        Cmd::FileNew,  Cmd::FileOpen, Cmd::FileSave,  0, Cmd::FilePrint, Cmd::FilePrintPreview, 0,
        Cmd::EditCut,  Cmd::EditCopy, Cmd::EditPaste, 0, Cmd::EditUndo,  Cmd::EditRedo,         0,
        Cmd::Emulator, Cmd::Editor};
    for (uint32_t id : standard) {
        if (id == 0)
            m_wndToolBar->addSeparator();
        else
            m_wndToolBar->AddCommandButton(m_router, id);
    }
    m_wndStatusBar = new CKeyLogStatusBar(this);
    setStatusBar(m_wndStatusBar);
    // "Ready" whenever no prompt shows.
    connect(m_wndStatusBar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty())
            m_wndStatusBar->showMessage(ResourceModule::LoadString(kIdleMessageStringId));
    });
    m_wndStatusBar->showMessage(ResourceModule::LoadString(kIdleMessageStringId));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    addToolBarBreak(Qt::TopToolBarArea);

    m_wndKeyLogBar = new CKeyLogBar(this);
    if (!m_wndKeyLogBar->Create(this, 0, Cmd::ViewKeyLogBar))
        return false;
    addToolBar(Qt::TopToolBarArea, m_wndKeyLogBar);

    m_wndLogBar = new CRZToolBar(Cmd::ViewLogBar, ResourceModule::LoadString(ToolBarLog), this);
    for (uint32_t id : {Cmd::AutoPlay, Cmd::StepPlay, Cmd::Stop, Cmd::Pause, Cmd::Record})
        m_wndLogBar->AddCommandButton(m_router, id);
    addToolBar(Qt::TopToolBarArea, m_wndLogBar);

    m_wndBitmapBar = new CBitmapBar(m_router, *this, this);
    if (!m_wndBitmapBar->Create(this, 0, Cmd::ViewBitmapBar)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnCreate() the picture tool bar failed\n");
        return false;
    }
    addToolBar(Qt::TopToolBarArea, m_wndBitmapBar);
    // The insert/overwrite pane follows its command state like a menu entry.
    QAction* insertPane = m_router.Action(Cmd::PaneInsert);
    connect(insertPane, &QAction::changed, m_wndStatusBar, [this, insertPane] {
        m_wndStatusBar->SetInsertText(insertPane->text(), insertPane->isEnabled());
    });
    m_router.UpdateAll();
    return true;
}

QToolBar* CMainFrame::ToolBarOfCommand(uint32_t id) const
{
    // Read at each command: the edit and picture bars may be replaced after creation.
    switch (id) {
    case Cmd::ViewToolBar:
        return m_wndToolBar;
    case Cmd::ViewLogBar:
        return m_wndLogBar;
    case Cmd::ViewKeyLogBar:
        return m_wndKeyLogBar;
    case Cmd::ViewBitmapBar:
        return m_wndBitmapBar;
    default:
        return nullptr;
    }
}

QMenu* CMainFrame::createPopupMenu()
{
    // The View menu shows and hides the bars; no menu of Qt's own on the bars.
    return nullptr;
}

void CMainFrame::ApplySavedBarSizes()
{
    if (!m_pParams)
        return;
    const CRZ608_SaveParams& saved = m_pParams->m_SaveParams;
    // The device starts the bars at a size of its own; the saved sizes come now.
    if (m_wndKeyBar && saved.m_nKeySkinSize >= 0 && saved.m_nKeySkinSize < m_wndKeyBar->GetBitmapCount())
        m_wndKeyBar->SetSizeIndex(saved.m_nKeySkinSize);
    if (m_wndKeyBar)
        OnKeyBarSize(WPARAM(m_wndKeyBar->GetSizeIndex()));
    if (m_wndLCDBar && saved.m_nLCDSkinSize >= 0 && saved.m_nLCDSkinSize < m_wndLCDBar->GetBitmapCount())
        m_wndLCDBar->SetSizeIndex(saved.m_nLCDSkinSize);
    if (m_wndLCDBar)
        OnLCDBarSize(WPARAM(m_wndLCDBar->GetSizeIndex()), 0);
}

void CMainFrame::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_handOver.CloseHandOverServer();
    m_keys.RemoveKeyFilter();
    for (uint32_t id :
         {KeyLogPlayer::kTimerNextKey, KeyLogPlayer::kTimerPauseRelease, KeyLogPlayer::kTimerAutoStop,
          TestHarnessRunner::kTimerTestBatch, kTimerAddinWait, kTimerUpdatePoll})
        m_timers->KillTimer(id);
    m_nUpdateTimer = 0;
    m_wndLCDFrame.SetRunning(false);
    m_wndLCDFrame.Attach(false);
    if (m_wndLCDBar)
        m_wndLCDBar->AttachDevice(nullptr);
    if (m_pStateDiagram && m_pStateDiagram->GetDevice() == m_pDevice)
        m_pStateDiagram->SetDevice(nullptr);
    if (m_pDevice) {
        m_DeviceFactory.DeleteDevice(m_pDevice);
        m_pDevice = nullptr;
    }
    if (AppMainWindow() == this)
        SetAppMainWindow(nullptr);
    hide();
    emit frameDestroyed();
}

// ---------------------------------------------------------------- title, queries

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // The document's name shows in the title as long as its window is the current one.
    if (window) {
        connect(window, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateTitle, Qt::UniqueConnection);
        // Queued: the MDI area puts its own title back first when the window is restored.
        connect(window, &QMdiSubWindow::windowStateChanged, this, &CMainFrame::UpdateTitle,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    UpdateTitle();
    m_router.ScheduleUpdate();
}

void CMainFrame::UpdateTitle()
{
    QString title =
        QStringLiteral("%1 [%2] - [%3]")
            .arg(ResourceModule::LoadString(StringId::AppTitle), m_strModelName,
                 ResourceModule::LoadString(m_bEditorMode ? StringId::EditorMode : StringId::EmulatorMode));
    if (m_pMdiArea) {
        // A maximised document window puts " - [name]" after the title itself.
        QMdiSubWindow* active = m_pMdiArea->currentSubWindow();
        if (active && !active->isMaximized()) {
            const QString name = active->windowTitle();
            if (!name.isEmpty())
                title += QStringLiteral(" - ") + name;
        }
    }
    setWindowTitle(title);
}

int CMainFrame::GetStateID() const
{
    return m_pStateDiagram ? m_pStateDiagram->GetStateID() : 0;
}

uint32_t CMainFrame::KeyStateBit(int stateId)
{
    switch (stateId) {
    case STATE_STOP:
        return 1;
    case STATE_PLAY:
        return 2;
    case STATE_STEP:
        return 4;
    case STATE_PAUSE:
    case STATE_PAUSESTEP:
        return 8;
    case STATE_RECORD:
        return 16;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- key-log host

CTestKeyLogView* CMainFrame::GetKeyLogView() const
{
    if (!m_pMdiArea)
        return nullptr;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList()) {
        auto* frame = qobject_cast<DocFrame*>(window);
        if (frame && !frame->IsBeingDestroyed()) {
            if (auto* view = dynamic_cast<CTestKeyLogView*>(frame->GetActiveView()))
                return view;
        }
    }
    return nullptr;
}

CTestKeyLogDoc* CMainFrame::GetActiveKeyLogDoc() const
{
    DocFrame* frame = ActiveDocFrame();
    if (!frame)
        return nullptr;
    auto* view = dynamic_cast<CTestKeyLogView*>(frame->GetActiveView());
    return view ? view->GetKeyLogDoc() : nullptr;
}

bool CMainFrame::IsKeyLogViewActive() const
{
    return GetActiveKeyLogDoc() != nullptr;
}

LRESULT CMainFrame::SendAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    if (m_bDestroyed)
        return 0;
    return DispatchAppMessage(id, wParam, lParam);
}

void CMainFrame::PostCommand(uint32_t id)
{
    m_router.PostCommand(id);
}

void CMainFrame::ClearNextModel()
{
    if (MainFrameApp* app = MainFrameApp::Instance())
        app->SetNextModel(QString());
}

int CMainFrame::GetCaptureLCDBitmapSize() const
{
    return m_pParams ? m_pParams->m_SaveParams.m_nCaptureLCDBitmapSize : 0;
}

void CMainFrame::SetCaptureLCDBitmapSize(int size)
{
    if (m_pParams)
        m_pParams->m_SaveParams.m_nCaptureLCDBitmapSize = size;
}

void CMainFrame::GetCalcOSVersion(char* buffer, int length) const
{
    if (!buffer || length <= 0)
        return;
    if (m_pStateDiagram)
        m_pStateDiagram->GetOSVersion(buffer, length);
    else
        std::fill(buffer, buffer + length, '\0');
}

// ---------------------------------------------------------------- key-log player, test harness

void CMainFrame::OnFunction47()
{
    m_pKeyLogPlayer->OnFunction47();
}

void CMainFrame::OnFunction48()
{
    m_pKeyLogPlayer->OnFunction48();
}

void CMainFrame::OnFunction49()
{
    m_pKeyLogPlayer->OnFunction49();
}

void CMainFrame::OnFunction50()
{
    m_pKeyLogPlayer->OnFunction50();
}

void CMainFrame::UpdateStateDisplay(int stateId)
{
    m_pKeyLogPlayer->UpdateStateDisplay(stateId);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_pTestHarness->IsTestMode()) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_pTestHarness->OnContextMenu(this, event->globalPos());
}

// ---------------------------------------------------------------- pictures and documents

bool CMainFrame::IsCaptureLCDOutsideLine() const
{
    return m_pParams && m_pParams->m_SaveParams.m_nCaptureLCDOutsideLine != 0;
}

int CMainFrame::JpegQuality() const
{
    return m_pParams ? m_pParams->m_SaveParams.m_nJpegCompressPercentage : 0;
}

bool CMainFrame::GetLCDRect(QRect& rect) const
{
    if (!m_pDevice)
        return false;
    rect = m_pDevice->GetLCDBaseRect();
    return true;
}

bool CMainFrame::TakeCaptureAndCopy()
{
    MainFrameApp* app = MainFrameApp::Instance();
    return app && app->TakeCaptureAndCopy();
}

DocFrame* CMainFrame::ActiveDocFrame() const
{
    // The current child stays current while another program is active: commands from
    // the tool bar or a posted command still reach it.
    auto* frame = m_pMdiArea ? qobject_cast<DocFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
    return frame && !frame->IsBeingDestroyed() ? frame : nullptr;
}

LRESULT CMainFrame::OnEditBarNotify(int32_t code, CharFormat* format)
{
    DocFrame* frame = ActiveDocFrame();
    auto* view = frame ? dynamic_cast<CTestKeyLogView*>(frame->GetActiveView()) : nullptr;
    return view ? view->OnEditBarNotify(code, format) : 0;
}

bool CMainFrame::SaveModifiedDocuments()
{
    MainFrameApp* app = MainFrameApp::Instance();
    return !app || app->SaveAllModified();
}

void CMainFrame::CloseDocuments()
{
    if (MainFrameApp* app = MainFrameApp::Instance())
        app->CloseAllDocuments();
}

// ---------------------------------------------------------------- messages

void CMainFrame::customEvent(QEvent* event)
{
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message)
        return QMainWindow::customEvent(event);
    message->SetResult(DispatchAppMessage(message->Id(), message->WParam(), message->LParam()));
}

LRESULT CMainFrame::DispatchAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    switch (id) {
    case WM_APP_KEY_LOG_UPDATE:
        // A key-log view was activated (or its document changed): it gets its input filter,
        // and the edit bar's record combo the document's records.
        m_keys.InstallKeyLogInputFilter();
        if (m_wndKeyLogBar && wParam != 0)
            m_wndKeyLogBar->m_wndRecordCombo->Refresh(reinterpret_cast<CTestKeyLogDoc*>(wParam));
        // Once a run, the first time a key log shows: the key faces for other programs.
        if (!m_bUserFontsChecked) {
            m_bUserFontsChecked = true;
            if (!EnsureUserKeyTopFonts(m_DeviceFactory.GetPluginFolder()))
                AppLog(LOGFLAG_FRAME,
                       "CMainFrame: the key-top fonts could not be put into the user's font folder\n");
        }
        return 0;
    case WM_APP_KEY_EVENT:
        return OnKeyEvent(wParam, lParam);
    case WM_APP_KEY_INPUT:
        return OnKeyInput(uint32_t(wParam), lParam);
    case WM_APP_CHAR_INPUT:
        OnChar(uint32_t(wParam), uint32_t(lParam) & 0xFFFF, uint32_t(lParam));
        return 0;
    case WM_APP_TASK_BASE:
    case WM_APP_TASK_KEYLOGSETUP:
    case WM_APP_TASK_KEYLOGDATAOUT:
    case WM_APP_TASK_KEYLOGDATAIN:
    case WM_APP_TASK_GETCOPYDATA:
    case WM_APP_TASK_SETCOPYDATA:
    case WM_APP_TASK_DISPLAYCAPTURE:
    case WM_APP_TASK_DIRECTKEY:
    case WM_APP_TASK_GETSPREADSDATA:
    case WM_APP_TASK_SETSPREADSDATA:
    case WM_APP_TASK_CHECK:
    case WM_APP_TASK_GETSDCARDPATH:
        OnTaskMessageArrived(id, wParam, lParam);
        return 0;
    case WM_APP_LCD_BAR_SIZE:
        return OnLCDBarSize(wParam, lParam);
    case WM_APP_KEY_BAR_SIZE:
        return OnKeyBarSize(wParam);
    case WM_APP_GET_LCD_FRAME:
        return reinterpret_cast<LRESULT>(GetLCDFrame());
    case WM_APP_GET_LCD_RECT: {
        auto* rect = reinterpret_cast<QRect*>(wParam);
        return rect && GetLCDRect(*rect) ? 1 : 0;
    }
    case WM_APP_OPEN_FILE:
        m_handOver.OnOpenFile();
        return 0;
    case WM_APP_DOCK_BARS:
        m_layout.DockBars();
        return 0;
    case WM_USER_UPDATE_TIMER_ON:
        // The poll waits for an idle calculator to offer an update; with none to offer it
        // has nothing to wait for (the application asks again when an answer brings one).
        if (m_nUpdateTimer == 0 && !m_bDestroyed && IsUpdateOfferPending()) {
            m_timers->SetTimer(kTimerUpdatePoll, kUpdatePollMs);
            m_nUpdateTimer = kTimerUpdatePoll;
        }
        return 0;
    case WM_USER_UPDATE_TIMER_OFF:
        if (m_nUpdateTimer != 0) {
            m_timers->KillTimer(m_nUpdateTimer);
            m_nUpdateTimer = 0;
        }
        return 0;
    case WM_USER_UPDATE_START:
    case WM_USER_UPDATE_CHECKED:
    case WM_USER_UPDATE_SHOW:
        // The application's messages; start-up posts the first one here.
        if (MainFrameApp* app = MainFrameApp::Instance())
            app->PreTranslateMessage(id, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- closing

bool CMainFrame::QueryClose()
{
    OnFunction49();
    if (m_pStateDiagram && !m_pStateDiagram->ConfirmStop())
        return false;
    // The documents' save questions; Cancel keeps the program running.
    return SaveModifiedDocuments();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_bDestroyed) {
        event->accept();
        return;
    }
    if (!QueryClose()) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnClose() refused\n");
        event->ignore();
        return;
    }
    CloseDocuments();
    event->accept();
    OnDestroy();
}

void CMainFrame::OnQueryEndSession(QSessionManager& manager)
{
    if (m_bDestroyed)
        return;
    if (!QueryClose())
        manager.cancel();
}

// ---------------------------------------------------------------- files dropped

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    bool any = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        any = true;
        if (MainFrameApp* app = MainFrameApp::Instance())
            app->OpenDocumentFile(url.toLocalFile());
    }
    if (!any)
        return;
    event->acceptProposedAction();
    raise();
    activateWindow();
}
