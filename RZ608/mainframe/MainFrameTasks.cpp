// The engine's task messages, the window's timers, the add-in wait and the screen window's
// attach.
//
// A task message may come for a task that is gone (the emulator ended, the state machine
// was rebuilt): the task is looked up by address, never dereferenced blindly, and a
// stale one is dropped with a log line. A live one is signalled on every way out of its
// handler, since its engine thread may be waiting for that signal.
#include "AppMessage.h"
#include "KeyLogPlayer.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZLCDDialogBar.h"
#include "RZMessages.h"
#include "TestHarnessRunner.h"
#include "TimerHost.h"
#include "base/AppDebugLog.h"
#include "enginehost/JRAITask.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/MainFrameApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

void CMainFrame::LogTaskMessage(const char* what, uint32_t id, uint32_t notice)
{
    AppLog(LOGFLAG_ENGINECALLBACK, "CMainFrame::%s( 0x%08x, 0x%08x )\n", what, id, notice);
}

void CMainFrame::OnTaskMessageArrived(uint32_t id, WPARAM wParam, LPARAM lParam)
{
    const uint32_t notice = uint32_t(wParam);
    CJRAI_Task* task = CJRAI_Task::FromMessage(id, lParam);
    if (!task)
        return;
    TaskEventGuard signal(task);
    // After OnDestroy nothing is handled any more; the task is only let go.
    if (m_bDestroyed)
        return;
    switch (id) {
    case WM_APP_TASK_GETCOPYDATA:
        m_dataExchange.OnEmuDataToJorn(notice, task);
        break;
    case WM_APP_TASK_SETCOPYDATA:
        m_dataExchange.OnDataFromJorn(notice, task);
        break;
    case WM_APP_TASK_GETSPREADSDATA:
        m_dataExchange.OnSpreadToJorn(notice, task);
        break;
    case WM_APP_TASK_SETSPREADSDATA:
        m_dataExchange.OnSpreadFromJorn(notice, task);
        break;
    case WM_APP_TASK_GETSDCARDPATH:
        m_dataExchange.OnQuerySDCardPath(notice, task);
        break;
    case WM_APP_TASK_KEYLOGDATAIN:
        // The test harness checks a played key's data (answer, screen) while the engine
        // waits and the data stay valid, before the message goes the common way: so the
        // next key and its check id follow the checks.
        m_pTestHarness->OnKeyLogDataIn(notice, task);
        OnTaskMessage(id, notice, task);
        break;
    default:
        OnTaskMessage(id, notice, task);
        break;
    }
}

void CMainFrame::OnTaskMessage(uint32_t id, uint32_t notice, CJRAI_Task* task)
{
    LogTaskMessage("OnTaskMessage", id, notice);
    if (!m_pStateDiagram)
        return;
    StateReq request;
    const int state = m_pStateDiagram->Callback(request, id, notice, task);
    m_pKeyLogPlayer->AfterTaskMessage(request, state);
    // The task is signalled by the caller's guard once this returns.
}

// ---------------------------------------------------------------- timers

void CMainFrame::OnTimer(uint32_t id)
{
    if (id == kTimerUpdatePoll) {
        // The update poll runs while an offer waits; it shows the offer only while the
        // calculator is idle, and never in a hidden run of the calculator update.
        const bool busy = m_pStateDiagram && m_pStateDiagram->IsEmulatorBusy();
        if (!IsUpdateOfferPending()) {
            m_timers->KillTimer(kTimerUpdatePoll);
            m_nUpdateTimer = 0;
        } else if (!busy && !m_bUpdateMode) {
            PostAppMessage(QCoreApplication::instance(), WM_USER_UPDATE_SHOW, 0, 0);
        }
        m_pKeyLogPlayer->CheckUpdateRunEnd();
        return;
    }
    // The one-shot timers go before their handler, which may set them again.
    if (id >= KeyLogPlayer::kTimerNextKey && id <= kTimerAddinWait)
        m_timers->KillTimer(id);
    switch (id) {
    case KeyLogPlayer::kTimerNextKey:
        m_pKeyLogPlayer->TimeOut_NextPlay();
        break;
    case KeyLogPlayer::kTimerPauseRelease:
        m_pKeyLogPlayer->TimeOut_PauseRelease();
        break;
    case KeyLogPlayer::kTimerAutoStop:
        m_pKeyLogPlayer->TimeOut_AutoStop();
        break;
    case TestHarnessRunner::kTimerTestBatch:
        m_pTestHarness->TF_TimeOut_WaitStop();
        break;
    case kTimerAddinWait:
        m_bAddinWaitTimedOut = true;
        break;
    default:
        break;
    }
    m_pKeyLogPlayer->CheckUpdateRunEnd();
}

bool CMainFrame::IsUpdateOfferPending() const
{
    const MainFrameApp* app = MainFrameApp::Instance();
    return app && app->IsUpdateAvailable();
}

bool CMainFrame::WaitForAddinLoad()
{
    if (m_bInAddinWait || m_bDestroyed)
        return false;
    m_bInAddinWait = true;
    m_bAddinWaitTimedOut = false;
    m_timers->SetTimer(kTimerAddinWait, kAddinWaitMs);

    auto result = [this]() -> int {
        if (m_bDestroyed)
            return 0;
        if (m_pStateDiagram && m_pStateDiagram->GetAddinResult() != 0)
            return 1;
        if (m_bAddinWaitTimedOut)
            return 0;
        return -1;
    };
    int outcome = result();
    if (outcome < 0) {
        // Events go on being handled while the engine loads; the result is looked at
        // every few milliseconds rather than in a busy loop.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kAddinPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            const int now = result();
            if (now >= 0)
                loop.exit(now);
        });
        const QMetaObject::Connection closed =
            connect(this, &CMainFrame::frameDestroyed, &loop, [&loop] { loop.exit(0); });
        poll.start();
        outcome = loop.exec();
        disconnect(closed);
    }
    m_bAddinWaitTimedOut = false;
    m_timers->KillTimer(kTimerAddinWait);
    m_bInAddinWait = false;
    return outcome == 1;
}

// ---------------------------------------------------------------- screen window

int CMainFrame::AttachLCDFrame()
{
    if (!m_pDevice || m_bDestroyed)
        return 0;
    const uint32_t controlId = m_pDevice->GetLCDCtrlID();
    if (controlId == 0 || !m_wndLCDBar)
        return 0;
    if (!m_wndLCDFrame.SubclassControl(m_wndLCDBar->GetDlgItem(int(controlId))))
        return 0;
    if (m_wndLCDFrame.Attach(true)) {
        m_wndLCDFrame.SetRunning(true);
        // Attaching starts the screen window at 128 x 64; the bar may be larger.
        m_layout.ApplyLCDGeometry(m_wndLCDBar->GetSizeIndex());
    }
    return 0;
}

void CMainFrame::AfterFirstScreenFrame(std::function<void()> action)
{
    if (m_wndLCDFrame.HasPainted() || !m_wndLCDFrame.IsAttached()) {
        action();
        return;
    }
    // Whichever comes first runs the action; the other finds it gone. The bound is
    // stopped at once: a timer left to run out would wake the idle program.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    auto* waiter = new QObject(this);
    auto* bound = new QTimer(waiter);
    bound->setSingleShot(true);
    const auto once = [pending, waiter, bound] {
        if (!*pending)
            return;
        const std::function<void()> run = std::exchange(*pending, nullptr);
        bound->stop();
        waiter->deleteLater();
        run();
    };
    connect(&m_wndLCDFrame, &CRZLCDFrame::painted, waiter, once);
    connect(bound, &QTimer::timeout, waiter, once);
    bound->start(kFirstFrameBoundMs);
}
