// The main window's key-log player and recorder: the key-log commands, what the state
// machine asks after each task message, the play of a key log one key at a time with its
// timers, the highlight of the current and the next key, recording, and the key-log state
// as the user sees it (the status bar's state pane, the pause auto-release countdown, the
// key buttons' look, the end of a play in the key-log view and the view's background).
//
// A play runs: Auto Play (or Step Play) asks the state machine for the play state; its
// confirmation asks for the next key; every key the engine reports done moves the play
// position on and arms the interval (Play) or waits for the next Step (Step); past the
// last key timer 4 brings Stop. Everything runs on the user-interface thread.
#include "KeyLogPlayer.h"

#include "AppMessage.h"
#include "KeyControlId.h"
#include "KeyLogStatusBar.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZKeyDialogBar.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "TestHarnessRunner.h"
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
#include "messages/EnglishTexts.h"
#include "settings/RZ608_Params.h"

#include <QApplication>
#include <QMenu>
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

// The status text of a state; 0 for an id that is no state.
uint32_t StateTextId(int stateId)
{
    switch (stateId) {
    case STATE_STOP:
        return StringId::StateStop;
    case STATE_PLAY:
        return StringId::StatePlaying;
    case STATE_STEP:
        return StringId::StateStepPlaying;
    case STATE_PAUSE:
    case STATE_PAUSESTEP:
        return StringId::StatePaused;
    case STATE_RECORD:
        return StringId::StateRecording;
    default:
        return 0;
    }
}

// A pause keeps its auto-release counting down; every other state ends it. An id that is
// no state leaves it as it is.
bool StopsPauseRelease(int stateId)
{
    return stateId == STATE_STOP || stateId == STATE_PLAY || stateId == STATE_STEP || stateId == STATE_RECORD;
}

} // namespace

// ---------------------------------------------------------------- command routing

KeyLogPlayer::KeyLogPlayer(CMainFrame& frame) : m_frame(frame)
{
}

bool KeyLogPlayer::IsKeyLogCommand(uint32_t id)
{
    return id == Cmd::KeyLogAdd || id == Cmd::KeyLogDelete || (id >= Cmd::AutoPlay && id <= Cmd::Record);
}

CStateDiagram* KeyLogPlayer::Machine() const
{
    return m_frame.StateDiagram();
}

bool KeyLogPlayer::HasCommandHandler(uint32_t id) const
{
    return !m_frame.IsDestroyed() && IsKeyLogCommand(id);
}

bool KeyLogPlayer::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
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

bool KeyLogPlayer::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    if (!IsKeyLogCommand(id))
        return false;
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    const bool haveLog = view && view->GetKeyLogDoc();
    CStateDiagram* machine = m_frame.IsDestroyed() ? nullptr : Machine();
    const int state = machine ? machine->GetStateID() : 0;
    const bool editable = m_frame.IsEditorMode() && m_frame.IsKeyLogViewActive() && !IsPlayStateId(state);
    switch (id) {
    case Cmd::KeyLogAdd:
    case Cmd::KeyLogDelete:
        ui.enabled = !m_frame.IsDestroyed() && editable;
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
        ui.enabled = !m_frame.IsDestroyed() && (editable || state == STATE_RECORD);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- commands

void KeyLogPlayer::OnFunction24()
{
    UpdateStateDisplay(m_frame.GetStateID());
    CTestKeyLogDoc* document = m_frame.GetActiveKeyLogDoc();
    if (!document || !m_frame.IsKeyLogViewActive())
        return;
    if (document->CanAddRecord())
        document->AddRecord(document->MakeRecordName());
}

void KeyLogPlayer::OnFunction25()
{
    UpdateStateDisplay(m_frame.GetStateID());
    CTestKeyLogDoc* document = m_frame.GetActiveKeyLogDoc();
    if (!document || !m_frame.IsKeyLogViewActive())
        return;
    // The last record stays: a key log always has one.
    if (document->GetRecordCount() == 1) {
        CpxMessageBox::ShowMessage(kMessageOneRecordLeft);
        return;
    }
    if (CpxMessageBox::ShowMessage(kMessageDeleteRecord) == IDOK)
        document->DeleteRecord();
}

void KeyLogPlayer::OnFunction47()
{
    StartPlay(STATE_PLAY);
}

void KeyLogPlayer::OnFunction48()
{
    StartPlay(STATE_STEP);
}

bool KeyLogPlayer::StartPlay(int target)
{
    UpdateStateDisplay(m_frame.GetStateID());
    const bool autoPlay = target == STATE_PLAY;
    // The calculator update plays its key log hidden; a play that cannot start ends the
    // run, a busy calculator only delays it.
    const bool updatePlay = autoPlay && m_frame.IsUpdateMode() && !m_bUpdateRunEnded;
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

    CTestKeyLogView* view = m_frame.GetKeyLogView();
    DocFrame* frame = view ? view->GetParentFrame() : nullptr;
    if (!view || !view->GetKeyLogDoc() || !frame || !Machine() || m_frame.IsDestroyed()) {
        failUpdate(STATE_E_NOT_ALLOWED);
        return false;
    }
    if (autoPlay) {
        frame->show();
        frame->ActivateFrame();
    }
    if (Machine()->GetStateID() == STATE_STOP)
        ::SendAppMessage(view, WM_APP_KEY_LOG_START, 0, 0);
    const uint32_t allowed = Machine()->CanDoAction(target);
    if (allowed != 0) {
        failUpdate(allowed);
        return false;
    }
    const uint32_t result = Machine()->DoAction(target);
    m_nPendingCommand = STATE_NONE;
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
        m_frame.Harness().TF_WriteResultTime("再生開始日時：");
    const bool requested = result == 0 || result == 1;
    if (updatePlay) {
        if (requested)
            m_bUpdatePlayIssued = true;
        else
            failUpdate(result);
    }
    return requested;
}

void KeyLogPlayer::OnFunction49()
{
    UpdateStateDisplay(m_frame.GetStateID());
    AppLog(LOGFLAG_FRAME, "-> CMainFrame::OnFunction49(停止) = %u =\n", TickCount());
    m_nLastCommandResult = STATE_E_NOT_ALLOWED;
    if (!Machine() || Machine()->CanDoAction(STATE_STOP) == STATE_E_NOT_ALLOWED)
        return;
    const uint32_t result = Machine()->DoAction(STATE_STOP);
    m_nLastCommandResult = result;
    if (result == STATE_E_BUSY) {
        m_nPendingCommand = STATE_STOP;
    } else {
        m_nPendingCommand = STATE_NONE;
        UpdateStateDisplay(STATE_STOP);
    }
    AppLog(LOGFLAG_FRAME, "--(%d)\n", int32_t(result));
    if (result == 0 || result == 1)
        SendHighlight(0);
}

void KeyLogPlayer::OnFunction50()
{
    UpdateStateDisplay(m_frame.GetStateID());
    m_nLastCommandResult = STATE_E_NOT_ALLOWED;
    if (!Machine())
        return;
    if (Machine()->CanDoAction(STATE_PAUSE) != STATE_E_NOT_ALLOWED) {
        const uint32_t result = Machine()->DoAction(STATE_PAUSE);
        m_nLastCommandResult = result;
        if (result == STATE_E_BUSY) {
            m_nPendingCommand = STATE_PAUSE;
        } else {
            m_nPendingCommand = STATE_NONE;
            UpdateStateDisplay(STATE_PAUSE);
        }
        // The interval may still be running: no key may follow a Pause the engine took.
        if (result == 1)
            m_frame.Timers().KillTimer(kTimerNextKey);
    } else if (Machine()->CanDoAction(STATE_PAUSESTEP) != STATE_E_NOT_ALLOWED) {
        const uint32_t result = Machine()->DoAction(STATE_PAUSESTEP);
        m_nLastCommandResult = result;
        m_nPendingCommand = STATE_NONE;
        if (result != STATE_E_BUSY)
            UpdateStateDisplay(STATE_PAUSESTEP);
    }
}

void KeyLogPlayer::OnFunction51()
{
    UpdateStateDisplay(m_frame.GetStateID());
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view || !view->GetKeyLogDoc() || !m_frame.GetDevice())
        return;
    CKeyTop key(m_frame.GetDevice(), 0);
    const uint8_t code = m_frame.GetDevice()->GetPauseKeyCode();
    if (!key.SetCode(&code)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnFunction51() no key top for 0x%02x\n", code);
        return;
    }
    ::SendAppMessage(view, WM_APP_KEY_LOG_RECORD, WPARAM(&key), 0);
}

void KeyLogPlayer::OnFunction52()
{
    UpdateStateDisplay(m_frame.GetStateID());
    if (!Machine() || Machine()->CanDoAction(STATE_RECORD) != 0)
        return;
    const uint32_t result = Machine()->DoAction(STATE_RECORD);
    m_nPendingCommand = STATE_NONE;
    if (result != STATE_E_BUSY)
        UpdateStateDisplay(STATE_RECORD);
}

// ---------------------------------------------------------------- state requests

void KeyLogPlayer::AfterTaskMessage(const StateReq& request, int state)
{
    // The state machine's answer, shown at once.
    UpdateStateDisplay(state);
    // A Stop or Pause that met a busy calculator runs now, after this message's own
    // request.
    if (m_nPendingCommand != STATE_NONE) {
        RunPendingCommand(request);
    } else {
        m_heldPlayOn = HeldPlayOn::None;
        OnStateRequest(request);
    }
    // A new state changes what the commands allow: an open menu closes, the bars follow.
    if (state != m_nLastTaskState) {
        m_nLastTaskState = state;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
        m_frame.Router().UpdateAll();
    }
    // The calculator update's Auto Play met a busy calculator: it is asked again.
    if (m_bUpdatePlayRetry && !m_bUpdateRunEnded) {
        m_bUpdatePlayRetry = false;
        OnFunction47();
    }
    CheckUpdateRunEnd();
}

void KeyLogPlayer::OnStateRequest(const StateReq& request)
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
        if (m_bUpdatePlayIssued)
            m_bUpdateKeyFailed = true;
        if (!IsTestMode()) {
            m_frame.Timers().SetTimer(kTimerAutoStop, 1);
            break;
        }
        // The test harness plays on past the engine's end of play, but only where a key
        // is due: after a key that ended in an error the engine reports the key done,
        // then the end of play, and by then the next key is already on its way (or the
        // list is over); playing on would hand that key over twice.
        if (!Machine() || Machine()->GetStateID() != STATE_PLAY || m_bTestKeyHandedOver ||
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

void KeyLogPlayer::RunPendingCommand(const StateReq& request)
{
    // The message's own request comes first, so no recorded key and no finished key is
    // lost; only what would hand the next key to the engine waits for the command.
    m_bHoldPlayOn = true;
    OnStateRequest(request);
    m_bHoldPlayOn = false;

    const int pending = m_nPendingCommand;
    const auto notAllowed = [this](int target) {
        return Machine()->CanDoAction(target) == STATE_E_NOT_ALLOWED;
    };
    const bool allowed = pending == STATE_STOP ? !notAllowed(STATE_STOP)
                                               : !(notAllowed(STATE_PAUSE) && notAllowed(STATE_PAUSESTEP));
    if (!allowed) {
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
        AppDebugLog().Log("CMainFrame::OnTaskMessage() pending %d dropped in state %d\n", pending,
                          Machine()->GetStateID());
        m_nPendingCommand = STATE_NONE;
    } else if (pending == STATE_STOP) {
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
    if (m_nPendingCommand != STATE_NONE)
        return; // still busy: the held step waits with the command
    const HeldPlayOn held = m_heldPlayOn;
    m_heldPlayOn = HeldPlayOn::None;
    RunHeldPlayOn(held);
}

void KeyLogPlayer::RunHeldPlayOn(HeldPlayOn held)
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

int KeyLogPlayer::PlayingIntervalWait() const
{
    const int interval = m_frame.GetParams() ? m_frame.GetParams()->m_SaveParams.m_nPlayingInterval : 0;
    return interval == 0 ? 100 : interval * 500;
}

bool KeyLogPlayer::IsTestMode() const
{
    return m_frame.Harness().IsTestMode();
}

void KeyLogPlayer::OnPlayKeyDone()
{
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (view && view->GetKeyLogDoc() && ::SendAppMessage(view, WM_APP_KEY_LOG_MOVE, 1, 0) != 0) {
        if (m_bHoldPlayOn)
            m_heldPlayOn = HeldPlayOn::KeyDone;
        else
            PlayOnAfterKeyDone();
        return;
    }
    EndOfKeyList();
}

void KeyLogPlayer::PlayOnAfterKeyDone()
{
    if (!Machine())
        return;
    const int state = Machine()->GetStateID();
    if (state == STATE_PLAY)
        WaitTimeNextPlay();
    else if (state == STATE_STEP)
        Machine()->DoAction(STATE_PAUSESTEP);
}

void KeyLogPlayer::EndOfKeyList()
{
    // Stop follows after one more interval. The calculator update's run ends once the
    // calculator has stopped and is idle (CheckUpdateRunEnd), never in the middle of a
    // calculation the last key started.
    m_frame.Timers().SetTimer(kTimerAutoStop, uint32_t(m_nNextPlayWait));
    m_bTestKeyListEnded = true;
    m_bUpdateKeyListEnded = m_bUpdatePlayIssued;
    if (IsTestMode())
        m_frame.Timers().SetTimer(TestHarnessRunner::kTimerTestBatch, 1000);
}

void KeyLogPlayer::WaitTimeNextPlay()
{
    AppLog(LOGFLAG_FRAME, "-> CMainFrame::WaitTimeNextPlay() %d = %u =\n", m_nNextPlayWait, TickCount());
    if (IsTestMode()) {
        PlayNextKey();
        return;
    }
    if (m_nNextPlayWait != 0) {
        m_frame.Timers().SetTimer(kTimerNextKey, uint32_t(m_nNextPlayWait));
        return;
    }
    // The first key after a start plays at once; the interval counts from the next one.
    m_nNextPlayWait = PlayingIntervalWait();
    PlayNextKey();
}

void KeyLogPlayer::TimeOut_NextPlay()
{
    // The interval in force now applies from the following key.
    m_nNextPlayWait = PlayingIntervalWait();
    PlayNextKey();
}

LPARAM KeyLogPlayer::HighlightWord(uint8_t current, uint8_t next, bool showCurrent, bool showNext,
                                   bool hasNext)
{
    const uint8_t c = showCurrent ? current : 0;
    const uint8_t n = showNext && hasNext ? next : 0;
    return LPARAM((KeyControlId::Encode(c) << 16) | KeyControlId::Encode(n));
}

void KeyLogPlayer::SendHighlight(LPARAM lParam)
{
    if (m_frame.KeyBar())
        m_frame.KeyBar()->SendMessageToChildren(WM_APP_KEY_HIGHLIGHT, 1, lParam);
}

void KeyLogPlayer::PlayNextKey()
{
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view || !view->GetKeyLogDoc() || !Machine() || !m_frame.GetDevice()) {
        OnFunction49();
        return;
    }
    if (IsTestMode()) {
        // The paragraph, not the wrapped line: the check id is read from it.
        RichEdit& edit = view->GetRichEditCtrl();
        int32_t start = 0;
        int32_t end = 0;
        edit.GetSel(start, end);
        m_frame.Harness().SetTestLine(edit.Document()->findBlock(start).blockNumber());
    }
    const int state = Machine()->GetStateID();
    if (state != STATE_PLAY && state != STATE_STEP && state != STATE_PAUSESTEP)
        return;

    const CRZ608_SaveParams* settings = m_frame.GetParams() ? &m_frame.GetParams()->m_SaveParams : nullptr;
    const bool showCurrent = settings && settings->m_nDisplayCurrentKey != 0;
    const bool showNext = settings && settings->m_nDisplayNextKey != 0;
    const COLORREF normal = settings ? settings->m_crNormalKey : 0;
    CKeyTop current(m_frame.GetDevice(), showCurrent ? settings->m_crCurrentKey : normal);
    CKeyTop next(m_frame.GetDevice(), showNext ? settings->m_crNextKey : normal);
    ::SendAppMessage(view, WM_APP_KEY_LOG_PLAY, WPARAM(&current), LPARAM(&next));

    uint8_t code = 0;
    if (!current.GetCode(&code)) {
        AppLog(LOGFLAG_FRAME, "KIKO GET ERROR\n");
        OnFunction49();
        return;
    }
    // In PauseStep the view only shows where the play stands.
    if (state == STATE_PAUSESTEP)
        return;

    uint8_t nextCode = 0;
    const bool hasNext = next.GetCode(&nextCode);
    SendHighlight(HighlightWord(code, nextCode, showCurrent, showNext, hasNext));

    if (code == m_frame.GetDevice()->GetPauseKeyCode()) {
        // The pause key never reaches the engine. It is stepped over first, so a resume
        // plays the key after it; a pause key at the end ends the play instead.
        const bool more = ::SendAppMessage(view, WM_APP_KEY_LOG_MOVE, 1, 0) != 0;
        AppLog(LOGFLAG_FRAME, "一時停止フォントの場合\n");
        if (more)
            OnFunction50();
        else
            EndOfKeyList();
        return;
    }
    if (Machine()->PlayData(code) == 0)
        m_bTestKeyHandedOver = true;
    if (IsTestMode() && (m_frame.GetDevice()->IsCapScreenKey(code) || m_frame.GetDevice()->IsCapAnsKey(code)))
        m_frame.Harness().ReadTestId();
}

// ---------------------------------------------------------------- pauses, auto stop

void KeyLogPlayer::WaitTimeReleasePause()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log("-> CMainFrame::WaitTimeReleasePause() %d = %u =\n", m_nPauseReleaseTime, TickCount());
    if (!m_frame.GetParams() || m_frame.GetParams()->m_SaveParams.m_nPauseAutoRelease == 0) {
        AppDebugLog().Log("自動解除設定　無効\n");
        return;
    }
    AppDebugLog().Log("自動解除設定　有効\n");
    m_nPauseReleaseTime = m_frame.GetParams()->m_SaveParams.m_nPauseAutoReleaseTime * 500;
    m_frame.Timers().SetTimer(kTimerPauseRelease, uint32_t(m_nPauseReleaseTime));
    // The view shows that the pause ends by itself.
    if (CTestKeyLogView* view = m_frame.GetKeyLogView())
        view->UpdateBackColor(false);
}

void KeyLogPlayer::TimeOut_PauseRelease()
{
    if (!Machine())
        return;
    const int state = Machine()->GetStateID();
    const int fullTime =
        m_frame.GetParams() ? m_frame.GetParams()->m_SaveParams.m_nPauseAutoReleaseTime * 500 : 0;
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
    m_frame.Timers().SetTimer(kTimerPauseRelease, uint32_t(fullTime));
    if (CTestKeyLogView* view = m_frame.GetKeyLogView())
        view->UpdateBackColor(false);
}

void KeyLogPlayer::TimeOut_AutoStop()
{
    AppLog(LOGFLAG_FRAME, "-> CMainFrame::TimeOut_AutoStop() = %u =\n", TickCount());
    const int state = Machine() ? Machine()->GetStateID() : 0;
    if (state >= STATE_PLAY && state <= STATE_PAUSESTEP)
        OnFunction49();
}

// ---------------------------------------------------------------- recording

void KeyLogPlayer::RecordKey(uint8_t code)
{
    CTestKeyLogView* view = m_frame.GetKeyLogView();
    if (!view)
        return;
    CKeyTop key(m_frame.GetDevice(), 0);
    // A code without a key top would make the view delete text and insert nothing.
    if (!key.SetCode(&code)) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::RecordKey( 0x%02x ) no key top, not recorded\n", code);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    ::SendAppMessage(view, WM_APP_KEY_LOG_RECORD, WPARAM(&key), 0);
    if (m_frame.GetParams() &&
        (m_frame.GetParams()->m_ConstParams.m_nModeFlag & CMainFrame::MODEFLAG_MEASURE_RECORD) != 0)
        AppendTimingLine(kMeasureRecordFile, started);
}

void KeyLogPlayer::AppendTimingLine(const char* fileName, std::chrono::steady_clock::time_point started)
{
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The measurement is a developer's aid: a file that cannot be written is passed over.
    if (std::FILE* file = std::fopen(fileName, "a")) {
        std::fprintf(file, "WM_APP_KEY_LOG_RECORD 処理時間 = %d [ms]\n", int(took.count()));
        std::fclose(file);
    }
}

// ---------------------------------------------------------------- state display

void KeyLogPlayer::UpdateStateDisplay(int stateId)
{
    const uint32_t textId = StateTextId(stateId);
    m_strStateText = textId != 0 ? ResourceModule::LoadString(textId) : QString();
    if (m_frame.StatusBar())
        m_frame.StatusBar()->SetStateText(m_strStateText);

    if (StopsPauseRelease(stateId) && m_nPauseReleaseTime != 0) {
        m_nPauseReleaseTime = 0;
        m_frame.Timers().KillTimer(kTimerPauseRelease);
    }

    if (const uint32_t bit = CMainFrame::KeyStateBit(stateId); bit != 0 && m_frame.KeyBar())
        m_frame.KeyBar()->SendMessageToChildren(WM_APP_KEY_STATE, bit, 0);

    // Coming to Stop ends the view's play display once; a second Stop in a row does not.
    // Only a Stop that ends a play ends a test's result file: the first Stop after
    // start-up may come when a result file is already open, before its start line.
    if (stateId == STATE_STOP && m_nLastShownState != STATE_STOP) {
        if (CTestKeyLogView* view = m_frame.GetKeyLogView()) {
            ::SendAppMessage(view, WM_APP_KEY_LOG_END, 0, 0);
            m_frame.Timers().KillTimer(kTimerNextKey);
            if (IsTestMode() && IsPlayStateId(m_nLastShownState))
                m_frame.Harness().TF_WriteResultTime("再生終了日時：");
        }
    }
    m_nLastShownState = stateId;

    if (CTestKeyLogView* view = m_frame.GetKeyLogView())
        view->UpdateBackColor(false);
}

// ---------------------------------------------------------------- calculator update

void KeyLogPlayer::CheckUpdateRunEnd()
{
    if (!m_frame.IsUpdateMode() || !m_bUpdatePlayIssued || m_bUpdateRunEnded || !Machine() ||
        m_frame.IsDestroyed())
        return;
    // Over once the play has come back to Stop (no change still asked for) and the
    // calculator is idle.
    if (Machine()->GetStateID() != STATE_STOP || Machine()->GetRequestedState() != STATE_STOP ||
        Machine()->IsEmulatorBusy())
        return;
    m_bUpdatePlayCompleted = m_bUpdateKeyListEnded && !m_bUpdateKeyFailed;
    EndUpdateRun();
}

void KeyLogPlayer::EndUpdateRun()
{
    if (m_bUpdateRunEnded)
        return;
    m_bUpdateRunEnded = true;
    m_bUpdatePlayRetry = false;
    AppLog(LOGFLAG_FRAME, "CMainFrame::EndUpdateRun() = %u =\n", TickCount());
    if (m_frame.GetParams())
        m_frame.GetParams()->m_SaveParams.m_nPlayingInterval = m_nSavedPlayingInterval;
    m_frame.Router().PostCommand(Cmd::AppExit);
}
