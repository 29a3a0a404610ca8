// The key-log half of the main window: the key-log commands, what the state machine asks
// after each task message, the play of a key log one key at a time with its timers, the
// highlight of the current and the next key, and recording.
//
// A play runs: Auto Play (or Step Play) asks the state machine for the play state; its
// confirmation asks for the next key; every key the engine reports done moves the play
// position on and arms the interval (Play) or waits for the next Step (Step); past the
// last key timer 4 brings Stop. Everything runs on the user-interface thread.
#include "AppMessage.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZKeyDialogBar.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "TimerHost.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "documents/DocFrame.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CKeyTop.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/MainFrameApp.h"
#include "messages/CpxMessageBox.h"
#include "settings/RZ608_Params.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <cstdio>

namespace {

// The tick count of the debug lines: a steady clock's milliseconds.
uint32_t TickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr int kMessageOneRecordLeft = 13;
constexpr int kMessageDeleteRecord = 14;
constexpr char kMeasureRecordFile[] = "MesureRecord.log";

} // namespace

// ---------------------------------------------------------------- command routing

bool CMainFrame::IsKeyLogCommand(uint32_t id)
{
    return id == Cmd::KeyLogAdd || id == Cmd::KeyLogDelete || (id >= Cmd::AutoPlay && id <= Cmd::Record);
}

bool CMainFrame::OnKeyLogCommand(uint32_t id)
{
    switch (id) {
    case Cmd::KeyLogAdd:
        OnFunction24();
        break;
    case Cmd::KeyLogDelete:
        OnFunction25();
        break;
    case Cmd::AutoPlay:
        OnFunction47();
        break;
    case Cmd::StepPlay:
        OnFunction48();
        break;
    case Cmd::Stop:
        OnFunction49();
        break;
    case Cmd::Pause:
        OnFunction50();
        break;
    case Cmd::InsertPause:
        OnFunction51();
        break;
    case Cmd::Record:
        OnFunction52();
        break;
    default:
        return false;
    }
    CheckUpdateRunEnd();
    return true;
}

bool CMainFrame::OnUpdateKeyLogCommand(uint32_t id, CommandUi& ui)
{
    CTestKeyLogView* view = GetKeyLogView();
    const bool haveLog = view && view->GetKeyLogDoc();
    CStateDiagram* machine = m_bDestroyed ? nullptr : m_pStateDiagram;
    const int state = machine ? machine->GetStateID() : 0;
    const bool editable = m_bEditorMode && IsKeyLogViewActive() && !IsPlayStateId(state);
    switch (id) {
    case Cmd::KeyLogAdd:
    case Cmd::KeyLogDelete:
        ui.enabled = !m_bDestroyed && editable;
        return true;
    case Cmd::AutoPlay:
        ui.enabled = haveLog && machine && machine->CanDoAction(STATE_PLAY) == 0;
        return true;
    case Cmd::StepPlay:
        ui.enabled = haveLog && machine && machine->CanDoAction(STATE_STEP) == 0;
        return true;
    case Cmd::Record:
        ui.enabled = haveLog && machine && machine->CanDoAction(STATE_RECORD) == 0;
        return true;
    case Cmd::Stop:
        ui.enabled = haveLog && machine && machine->CanDoAction(STATE_STOP) != STATE_E_NOT_ALLOWED;
        return true;
    case Cmd::Pause:
        ui.enabled = haveLog && machine && machine->CanDoAction(STATE_PAUSE) != STATE_E_NOT_ALLOWED;
        return true;
    case Cmd::InsertPause:
        ui.enabled = !m_bDestroyed && (editable || state == STATE_RECORD);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnFunction24()
{
    UpdateStateDisplay(GetStateID());
    CTestKeyLogDoc* document = GetActiveKeyLogDoc();
    if (!document || !IsKeyLogViewActive())
        return;
    if (document->CanAddRecord())
        document->AddRecord(document->MakeRecordName());
}

void CMainFrame::OnFunction25()
{
    UpdateStateDisplay(GetStateID());
    CTestKeyLogDoc* document = GetActiveKeyLogDoc();
    if (!document || !IsKeyLogViewActive())
        return;
    // The last record stays: a key log always has one.
    if (document->GetRecordCount() == 1) {
        CpxMessageBox::ShowMessage(kMessageOneRecordLeft);
        return;
    }
    if (CpxMessageBox::ShowMessage(kMessageDeleteRecord) == IDOK)
        document->DeleteRecord();
}

void CMainFrame::OnFunction47()
{
    StartPlay(STATE_PLAY);
}

void CMainFrame::OnFunction48()
{
    StartPlay(STATE_STEP);
}

bool CMainFrame::StartPlay(int target)
{
    UpdateStateDisplay(GetStateID());
    const bool autoPlay = target == STATE_PLAY;
    // The calculator update plays its key log hidden; a play that cannot start ends the
    // run, a busy calculator only delays it.
    const bool updatePlay = autoPlay && m_bUpdateMode && !m_bUpdateRunEnded;
    auto failUpdate = [&](uint32_t result) {
        if (!updatePlay)
            return;
        if (result == STATE_E_BUSY) {
            m_bUpdatePlayRetry = true;
            return;
        }
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::OnFunction47() update play not started (0x%08x)\n", result);
        EndUpdateRun();
    };

    CTestKeyLogView* view = GetKeyLogView();
    DocFrame* frame = view ? view->GetParentFrame() : nullptr;
    if (!view || !view->GetKeyLogDoc() || !frame || !m_pStateDiagram || m_bDestroyed) {
        failUpdate(STATE_E_NOT_ALLOWED);
        return false;
    }
    if (autoPlay) {
        frame->show();
        frame->ActivateFrame();
    }
    if (m_pStateDiagram->GetStateID() == STATE_STOP)
        ::SendAppMessage(view, WM_APP_KEY_LOG_START, 0, 0);
    const uint32_t allowed = m_pStateDiagram->CanDoAction(target);
    if (allowed != 0) {
        failUpdate(allowed);
        return false;
    }
    const uint32_t result = m_pStateDiagram->DoAction(target);
    m_nPendingCommand = 0;
    if (result != STATE_E_BUSY)
        UpdateStateDisplay(target);
    m_nNextPlayWait = 0;
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        if (autoPlay)
            AppDebugLog().Log("-> OnFunction47()再生 (0x%08x) = %u =\n", result, TickCount());
        else
            AppDebugLog().Log("-> OnFunction48()STEP再生 = %u =\n", TickCount());
    }
    if (autoPlay) {
        m_bTestKeyHandedOver = false;
        m_bTestKeyListEnded = false;
    }
    if (autoPlay && IsTestMode())
        TF_WriteResultTime("再生開始日時：");
    const bool requested = result == 0 || result == 1;
    if (updatePlay) {
        if (requested)
            m_bUpdatePlayIssued = true;
        else
            failUpdate(result);
    }
    return requested;
}

void CMainFrame::OnFunction49()
{
    UpdateStateDisplay(GetStateID());
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("-> CMainFrame::OnFunction49(停止) = %u =\n", TickCount());
    }
    m_nLastCommandResult = STATE_E_NOT_ALLOWED;
    if (!m_pStateDiagram || m_pStateDiagram->CanDoAction(STATE_STOP) == STATE_E_NOT_ALLOWED)
        return;
    const uint32_t result = m_pStateDiagram->DoAction(STATE_STOP);
    m_nLastCommandResult = result;
    if (result == STATE_E_BUSY) {
        m_nPendingCommand = 1;
    } else {
        m_nPendingCommand = 0;
        UpdateStateDisplay(STATE_STOP);
    }
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("--(%d)\n", int32_t(result));
    }
    if (result == 0 || result == 1)
        SendHighlight(0);
}

void CMainFrame::OnFunction50()
{
    UpdateStateDisplay(GetStateID());
    m_nLastCommandResult = STATE_E_NOT_ALLOWED;
    if (!m_pStateDiagram)
        return;
    if (m_pStateDiagram->CanDoAction(STATE_PAUSE) != STATE_E_NOT_ALLOWED) {
        const uint32_t result = m_pStateDiagram->DoAction(STATE_PAUSE);
        m_nLastCommandResult = result;
        if (result == STATE_E_BUSY) {
            m_nPendingCommand = 4;
        } else {
            m_nPendingCommand = 0;
            UpdateStateDisplay(STATE_PAUSE);
        }
        // The interval may still be running: no key may follow a Pause the engine took.
        if (result == 1)
            m_timers->KillTimer(kTimerNextKey);
    } else if (m_pStateDiagram->CanDoAction(STATE_PAUSESTEP) != STATE_E_NOT_ALLOWED) {
        const uint32_t result = m_pStateDiagram->DoAction(STATE_PAUSESTEP);
        m_nLastCommandResult = result;
        m_nPendingCommand = 0;
        if (result != STATE_E_BUSY)
            UpdateStateDisplay(STATE_PAUSESTEP);
    }
}

void CMainFrame::OnFunction51()
{
    UpdateStateDisplay(GetStateID());
    CTestKeyLogView* view = GetKeyLogView();
    if (!view || !view->GetKeyLogDoc() || !m_pDevice)
        return;
    CKeyTop key(m_pDevice, 0);
    const uint8_t code = m_pDevice->GetPauseKeyCode();
    if (!key.SetCode(&code)) {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::OnFunction51() no key top for 0x%02x\n", code);
        return;
    }
    ::SendAppMessage(view, WM_APP_KEY_LOG_RECORD, WPARAM(&key), 0);
}

void CMainFrame::OnFunction52()
{
    UpdateStateDisplay(GetStateID());
    if (!m_pStateDiagram || m_pStateDiagram->CanDoAction(STATE_RECORD) != 0)
        return;
    const uint32_t result = m_pStateDiagram->DoAction(STATE_RECORD);
    m_nPendingCommand = 0;
    if (result != STATE_E_BUSY)
        UpdateStateDisplay(STATE_RECORD);
}

// Closing, Enter during a pause and the pause auto-release reach the same handlers.
void CMainFrame::OnKeyLogStop()
{
    OnFunction49();
}

void CMainFrame::OnAutoPlay()
{
    OnFunction47();
}

void CMainFrame::OnStepPlay()
{
    OnFunction48();
}

// ---------------------------------------------------------------- state requests

void CMainFrame::OnStateRequest(const StateReq& request)
{
    switch (request.type) {
    case REQ_NEXT_KEY:
        if (m_bHoldPlayOn)
            m_heldPlayOn = HeldPlayOn::NextKey;
        else
            WaitTimeNextPlay();
        break;
    case REQ_KEY_DONE:
        m_bTestKeyHandedOver = false;
        OnPlayKeyDone();
        break;
    case REQ_RECORD_KEY:
        RecordKey(request.value);
        break;
    case REQ_PAUSE_WAIT:
        WaitTimeReleasePause();
        break;
    case REQ_AUTO_STOP:
        if (!IsTestMode()) {
            m_timers->SetTimer(kTimerAutoStop, 1);
            break;
        }
        // The test harness plays on past the engine's end of play, but only where a key
        // is due: after a key that ended in an error the engine reports the key done,
        // then the end of play, and by then the next key is already on its way (or the
        // list is over); playing on would hand that key over twice.
        if (!m_pStateDiagram || m_pStateDiagram->GetStateID() != STATE_PLAY || m_bTestKeyHandedOver ||
            m_bTestKeyListEnded)
            break;
        if (m_bHoldPlayOn)
            m_heldPlayOn = HeldPlayOn::AutoStopTest;
        else
            WaitTimeNextPlay();
        break;
    case REQ_NEXT_KEY_NOW:
        if (m_bHoldPlayOn) {
            m_heldPlayOn = HeldPlayOn::NextKeyNow;
        } else {
            m_nNextPlayWait = 0;
            WaitTimeNextPlay();
        }
        break;
    default:
        break;
    }
}

void CMainFrame::RunPendingCommand(const StateReq& request)
{
    // The message's own request comes first, so no recorded key and no finished key is
    // lost; only what would hand the next key to the engine waits for the command.
    m_bHoldPlayOn = true;
    OnStateRequest(request);
    m_bHoldPlayOn = false;

    const int pending = m_nPendingCommand;
    const auto notAllowed = [this](int target) {
        return m_pStateDiagram->CanDoAction(target) == STATE_E_NOT_ALLOWED;
    };
    const bool allowed =
        pending == 1 ? !notAllowed(STATE_STOP) : !(notAllowed(STATE_PAUSE) && notAllowed(STATE_PAUSESTEP));
    if (!allowed) {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::OnTaskMessage() pending %d dropped in state %d\n", pending,
                          m_pStateDiagram->GetStateID());
        m_nPendingCommand = 0;
    } else if (pending == 1) {
        OnFunction49();
    } else {
        OnFunction50();
    }
    const uint32_t result = m_nLastCommandResult;
    if (allowed && (result == 0 || result == 1)) {
        // The command took over: the play goes on only when the user resumes it.
        m_heldPlayOn = HeldPlayOn::None;
        return;
    }
    if (m_nPendingCommand != 0)
        return; // still busy: the held step waits with the command
    const HeldPlayOn held = m_heldPlayOn;
    m_heldPlayOn = HeldPlayOn::None;
    RunHeldPlayOn(held);
}

void CMainFrame::RunHeldPlayOn(HeldPlayOn held)
{
    switch (held) {
    case HeldPlayOn::NextKeyNow:
        m_nNextPlayWait = 0;
        WaitTimeNextPlay();
        break;
    case HeldPlayOn::NextKey:
    case HeldPlayOn::AutoStopTest:
        WaitTimeNextPlay();
        break;
    case HeldPlayOn::KeyDone:
        PlayOnAfterKeyDone();
        break;
    case HeldPlayOn::None:
        break;
    }
}

// ---------------------------------------------------------------- playing

int CMainFrame::PlayingIntervalWait() const
{
    const int interval = m_pParams ? m_pParams->m_SaveParams.m_nPlayingInterval : 0;
    return interval == 0 ? 100 : interval * 500;
}

bool CMainFrame::IsTestMode() const
{
    return m_pParams && (m_pParams->m_ConstParams.m_nModeFlag & MODEFLAG_AUTOTEST) != 0;
}

void CMainFrame::OnPlayKeyDone()
{
    CTestKeyLogView* view = GetKeyLogView();
    if (view && view->GetKeyLogDoc() && ::SendAppMessage(view, WM_APP_KEY_LOG_MOVE, 1, 0) != 0) {
        if (m_bHoldPlayOn)
            m_heldPlayOn = HeldPlayOn::KeyDone;
        else
            PlayOnAfterKeyDone();
        return;
    }
    EndOfKeyList();
}

void CMainFrame::PlayOnAfterKeyDone()
{
    if (!m_pStateDiagram)
        return;
    const int state = m_pStateDiagram->GetStateID();
    if (state == STATE_PLAY)
        WaitTimeNextPlay();
    else if (state == STATE_STEP)
        m_pStateDiagram->DoAction(STATE_PAUSESTEP);
}

void CMainFrame::EndOfKeyList()
{
    // Stop follows after one more interval. The calculator update's run ends once the
    // calculator has stopped and is idle (CheckUpdateRunEnd), never in the middle of a
    // calculation the last key started.
    m_timers->SetTimer(kTimerAutoStop, uint32_t(m_nNextPlayWait));
    m_bTestKeyListEnded = true;
    if (IsTestMode())
        m_timers->SetTimer(kTimerTestBatch, 1000);
}

void CMainFrame::WaitTimeNextPlay()
{
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("-> CMainFrame::WaitTimeNextPlay() %d = %u =\n", m_nNextPlayWait, TickCount());
    }
    if (IsTestMode()) {
        PlayNextKey();
        return;
    }
    if (m_nNextPlayWait != 0) {
        m_timers->SetTimer(kTimerNextKey, uint32_t(m_nNextPlayWait));
        return;
    }
    // The first key after a start plays at once; the interval counts from the next one.
    m_nNextPlayWait = PlayingIntervalWait();
    PlayNextKey();
}

void CMainFrame::TimeOut_NextPlay()
{
    // The interval in force now applies from the following key.
    m_nNextPlayWait = PlayingIntervalWait();
    PlayNextKey();
}

LPARAM CMainFrame::HighlightWord(uint8_t current, uint8_t next, bool showCurrent, bool showNext, bool hasNext)
{
    const uint32_t c = showCurrent ? current : 0;
    const uint32_t n = showNext && hasNext ? next : 0;
    return LPARAM(((kKeyIdBase + c) << 16) | (kKeyIdBase + n));
}

void CMainFrame::SendHighlight(LPARAM lParam)
{
    if (m_wndKeyBar)
        m_wndKeyBar->SendMessageToChildren(WM_APP_KEY_HIGHLIGHT, 1, lParam);
}

void CMainFrame::PlayNextKey()
{
    CTestKeyLogView* view = GetKeyLogView();
    if (!view || !view->GetKeyLogDoc() || !m_pStateDiagram || !m_pDevice) {
        OnFunction49();
        return;
    }
    if (IsTestMode()) {
        // The paragraph, not the wrapped line: the check id is read from it.
        RichEdit& edit = view->GetRichEditCtrl();
        int32_t start = 0;
        int32_t end = 0;
        edit.GetSel(start, end);
        m_nTestLine = edit.Document()->findBlock(start).blockNumber();
    }
    const int state = m_pStateDiagram->GetStateID();
    if (state != STATE_PLAY && state != STATE_STEP && state != STATE_PAUSESTEP)
        return;

    const CRZ608_SaveParams* settings = m_pParams ? &m_pParams->m_SaveParams : nullptr;
    const bool showCurrent = settings && settings->m_nDisplayCurrentKey != 0;
    const bool showNext = settings && settings->m_nDisplayNextKey != 0;
    const COLORREF normal = settings ? settings->m_crNormalKey : 0;
    CKeyTop current(m_pDevice, showCurrent ? settings->m_crCurrentKey : normal);
    CKeyTop next(m_pDevice, showNext ? settings->m_crNextKey : normal);
    ::SendAppMessage(view, WM_APP_KEY_LOG_PLAY, WPARAM(&current), LPARAM(&next));

    uint8_t code = 0;
    if (!current.GetCode(&code)) {
        {
            CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
            AppDebugLog().Log("KIKO GET ERROR\n");
        }
        OnFunction49();
        return;
    }
    // In PauseStep the view only shows where the play stands.
    if (state == STATE_PAUSESTEP)
        return;

    uint8_t nextCode = 0;
    const bool hasNext = next.GetCode(&nextCode);
    SendHighlight(HighlightWord(code, nextCode, showCurrent, showNext, hasNext));

    if (code == m_pDevice->GetPauseKeyCode()) {
        // The pause key never reaches the engine. It is stepped over first, so a resume
        // plays the key after it; a pause key at the end ends the play instead.
        const bool more = ::SendAppMessage(view, WM_APP_KEY_LOG_MOVE, 1, 0) != 0;
        {
            CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
            AppDebugLog().Log("一時停止フォントの場合\n");
        }
        if (more)
            OnFunction50();
        else
            EndOfKeyList();
        return;
    }
    if (m_pStateDiagram->PlayData(code) == 0)
        m_bTestKeyHandedOver = true;
    if (IsTestMode() && (m_pDevice->IsCapScreenKey(code) || m_pDevice->IsCapAnsKey(code)))
        TF_ReadCheckId(m_strTestId);
}

// ---------------------------------------------------------------- pauses, auto stop

void CMainFrame::WaitTimeReleasePause()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log("-> CMainFrame::WaitTimeReleasePause() %d = %u =\n", m_nPauseReleaseTime, TickCount());
    if (!m_pParams || m_pParams->m_SaveParams.m_nPauseAutoRelease == 0) {
        AppDebugLog().Log("自動解除設定　無効\n");
        return;
    }
    AppDebugLog().Log("自動解除設定　有効\n");
    m_nPauseReleaseTime = m_pParams->m_SaveParams.m_nPauseAutoReleaseTime * 500;
    m_timers->SetTimer(kTimerPauseRelease, uint32_t(m_nPauseReleaseTime));
    // The view shows that the pause ends by itself.
    if (CTestKeyLogView* view = GetKeyLogView())
        view->UpdateBackColor(false);
}

void CMainFrame::TimeOut_PauseRelease()
{
    if (!m_pStateDiagram)
        return;
    const int state = m_pStateDiagram->GetStateID();
    const int fullTime = m_pParams ? m_pParams->m_SaveParams.m_nPauseAutoReleaseTime * 500 : 0;
    bool requested = true;
    if (state == STATE_PAUSE) {
        m_nPauseReleaseTime = fullTime;
        requested = StartPlay(STATE_PLAY);
    } else if (state == STATE_PAUSESTEP) {
        requested = StartPlay(STATE_STEP);
    }
    if (requested)
        return;
    // A busy calculator kept the play from resuming: the countdown starts again, so the
    // pause still ends by itself.
    m_nPauseReleaseTime = fullTime;
    m_timers->SetTimer(kTimerPauseRelease, uint32_t(fullTime));
    if (CTestKeyLogView* view = GetKeyLogView())
        view->UpdateBackColor(false);
}

void CMainFrame::TimeOut_AutoStop()
{
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("-> CMainFrame::TimeOut_AutoStop() = %u =\n", TickCount());
    }
    const int state = m_pStateDiagram ? m_pStateDiagram->GetStateID() : 0;
    if (state >= STATE_PLAY && state <= STATE_PAUSESTEP)
        OnFunction49();
}

// ---------------------------------------------------------------- recording

void CMainFrame::RecordKey(uint8_t code)
{
    CTestKeyLogView* view = GetKeyLogView();
    if (!view)
        return;
    CKeyTop key(m_pDevice, 0);
    // A code without a key top would make the view delete text and insert nothing.
    if (!key.SetCode(&code)) {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::RecordKey( 0x%02x ) no key top, not recorded\n", code);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    ::SendAppMessage(view, WM_APP_KEY_LOG_RECORD, WPARAM(&key), 0);
    if (m_pParams && (m_pParams->m_ConstParams.m_nModeFlag & MODEFLAG_MEASURE_RECORD) != 0)
        AppendTimingLine(kMeasureRecordFile, started);
}

void CMainFrame::AppendTimingLine(const char* fileName, std::chrono::steady_clock::time_point started)
{
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The measurement is a developer's aid: a file that cannot be written is passed over.
    if (std::FILE* file = std::fopen(fileName, "a")) {
        std::fprintf(file, "WM_APP_KEY_LOG_RECORD 処理時間 = %d [ms]\n", int(took.count()));
        std::fclose(file);
    }
}

// ---------------------------------------------------------------- calculator update

void CMainFrame::CheckUpdateRunEnd()
{
    if (!m_bUpdateMode || !m_bUpdatePlayIssued || m_bUpdateRunEnded || !m_pStateDiagram || m_bDestroyed)
        return;
    // Over once the play has come back to Stop (no change still asked for) and the
    // calculator is idle.
    if (m_pStateDiagram->GetStateID() != STATE_STOP || m_pStateDiagram->GetRequestedState() != STATE_STOP ||
        m_pStateDiagram->IsEmulatorBusy())
        return;
    EndUpdateRun();
}

void CMainFrame::EndUpdateRun()
{
    if (m_bUpdateRunEnded)
        return;
    m_bUpdateRunEnded = true;
    m_bUpdatePlayRetry = false;
    {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::EndUpdateRun() = %u =\n", TickCount());
    }
    if (m_pParams)
        m_pParams->m_SaveParams.m_nPlayingInterval = m_nSavedPlayingInterval;
    m_router.PostCommand(Cmd::AppExit);
}
