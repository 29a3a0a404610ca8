/*
 * Implements the six key-log states on top of a shared base class. The base CState sends mouse
 * keys straight to the wrapper, sends direct characters through the direct-key task, and sends
 * key-log mode changes through the key-log setup task. It stores the target state with the diagram
 * so that DecisionState can switch once the setup task reports done. Play and Step share one
 * PlayWindow: PlayPlayData hands one log key to the key-log input task and opens the window,
 * PlayInputNotice closes it on the engine's answer and turns that answer into a request for the
 * main window, and PlayMouseOperation lets only AC/ON through while the window is open.
 */
#include "enginehost/States.h"

#include "RZDevice.h"
#include "base/AppDebugLog.h"
#include "enginehost/JRAITask.h"

namespace {

constexpr uint32_t kNoticeDone = JRAI_NOTICE_DONE;
constexpr uint32_t kNoticePlayEnd = JRAI_NOTICE_PLAY_END;
constexpr uint32_t kNoticeBusy = JRAI_NOTICE_BUSY;
constexpr uint32_t kEnter = 13;

// The key code holds the row in its high nibble and the column in its low nibble, so 0x35 gives
// row 3 and column 5.
uint8_t Row(uint8_t keyCode)
{
    return uint8_t(keyCode >> 4);
}

uint8_t Column(uint8_t keyCode)
{
    return uint8_t(keyCode & 0xF);
}

} // namespace

// ---------------------------------------------------------------- CState

uint32_t CState::MouseOperation(bool press, uint8_t keyCode)
{
    CJRAIWrapper& wrapper = m_pDiagram->GetWrapper();
    // A release carries no position, so keyCode is ignored on release; a false answer from Key
    // becomes STATE_E_KEY_REFUSED.
    const bool accepted = press ? wrapper.Key(1, Row(keyCode), Column(keyCode)) : wrapper.Key(0, 0, 0);
    return accepted ? 0 : STATE_E_KEY_REFUSED;
}

uint32_t CState::DirectKey(uint16_t innerCode)
{
    CJRAI_Task_DIRECTKEY* task = m_pDiagram->GetDirectKeyTask();
    if (!task)
        return STATE_E_KEY_REFUSED;
    // A character that is still pending yields STATE_E_BUSY, so a second request is refused rather
    // than queued behind the first.
    if (task->IsActive())
        return STATE_E_BUSY;
    return task->RequestChar(innerCode) ? 0 : STATE_E_KEY_REFUSED;
}

int CState::TranslateChar(uint32_t character)
{
    return STATE_NONE;
}

uint32_t CState::CanDoAction(int target)
{
    return STATE_E_NOT_ALLOWED;
}

uint32_t CState::DoAction(int target)
{
    return STATE_E_NOT_ALLOWED;
}

uint32_t CState::PlayData(uint8_t keyCode)
{
    return STATE_E_NOT_ALLOWED;
}

int CState::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    // Only a done notice from the key-log setup task switches state, to the target that
    // RequestChange stored. When the switch lands in Play or Step, the main window is asked for
    // the first key of the log; any other message leaves req untouched.
    if (IsKeylogSetupMessage(messageId) && notice == kNoticeDone) {
        m_pDiagram->DecisionState();
        const int now = m_pDiagram->GetStateID();
        if (now == STATE_PLAY || now == STATE_STEP)
            req.type = REQ_NEXT_KEY;
    }
    return m_pDiagram->GetStateID();
}

int CState::KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode)
{
    CJRAI_Task_DIRECTKEY* task = m_pDiagram->GetDirectKeyTask();
    // While a direct character is pending, PC keys produce nothing: the method returns 0 and
    // keyCode is left unwritten.
    if (task && task->IsActive())
        return 0;
    // The main window sets the device once it has made it; until then no key is known.
    CRZDevice* device = m_pDiagram->GetDevice();
    if (!device)
        return 0;
    uint8_t code = 0;
    const bool produced = device->TranslateVirtualKey(virtualKey, keyData, &code);
    // keyCode is optional; when given, it receives whatever TranslateVirtualKey left in code, even
    // when no key was produced.
    if (keyCode)
        *keyCode = code;
    return produced ? 1 : 0;
}

// The target is stored only after the setup task accepted the mode, so a refused request keeps the
// earlier target. The result 1 means the change stays pending until the engine's done notice
// reaches Callback.
uint32_t CState::RequestChange(int target, uint8_t mode)
{
    CJRAI_Task_KEYLOGSETUP* setup = m_pDiagram->GetKeylogSetupTask();
    if (!setup)
        return STATE_E_REQUEST_FAILED;
    if (setup->IsActive())
        return STATE_E_BUSY;
    if (!setup->RequestMode(mode))
        return STATE_E_REQUEST_FAILED;
    m_pDiagram->SetRequestedState(target);
    return 1;
}

uint32_t CState::AllowOnly(int target, std::initializer_list<int> allowed)
{
    CJRAI_Task_KEYLOGSETUP* setup = m_pDiagram->GetKeylogSetupTask();
    // The busy check comes before the list, so while a mode change is pending every target, even
    // an allowed one, gives STATE_E_BUSY; without a setup task the check is skipped.
    if (setup && setup->IsActive())
        return STATE_E_BUSY;
    for (int id : allowed) {
        if (id == target)
            return 0;
    }
    return STATE_E_NOT_ALLOWED;
}

bool CState::IsKeylogSetupMessage(uint32_t messageId) const
{
    return messageId == m_pDiagram->GetID(CStateDiagram::ID_KEYLOGSETUP);
}

bool CState::IsKeylogDataOutMessage(uint32_t messageId) const
{
    return messageId == m_pDiagram->GetID(CStateDiagram::ID_KEYLOGDATAOUT);
}

bool CState::IsKeylogDataInMessage(uint32_t messageId) const
{
    return messageId == m_pDiagram->GetID(CStateDiagram::ID_KEYLOGDATAIN);
}

uint32_t CState::PlayMouseOperation(PlayWindow& window, bool press, uint8_t keyCode, bool step)
{
    // Releases are not filtered by the window; they always go through the base method as (0, 0,
    // 0).
    if (!press)
        return CState::MouseOperation(false, keyCode);
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    bool sent = false;
    if (window.accept) {
        // Only AC/ON reaches the engine while a key log plays; without a device it is
        // not known, so nothing is sent.
        CRZDevice* device = m_pDiagram->GetDevice();
        if (device && device->IsACOnKey(keyCode))
            sent = m_pDiagram->GetWrapper().Key(1, Row(keyCode), Column(keyCode));
    }
    if (step)
        AppDebugLog().Log("CStateStep::MouseOperation (%d)\n", sent ? 1 : 0);
    else
        AppDebugLog().Log("CStatePlay::MouseOperation (%d)\n", sent ? 1 : 0);
    // A press outside the window, or of any key other than AC/ON, returns STATE_E_KEY_REFUSED.
    return sent ? 0 : STATE_E_KEY_REFUSED;
}

uint32_t CState::PlayPlayData(PlayWindow& window, uint8_t keyCode)
{
    CJRAI_Task_KEYLOGDATAIN* input = m_pDiagram->GetKeylogDataInTask();
    if (!input)
        return STATE_E_REQUEST_FAILED;
    if (input->IsActive())
        return STATE_E_BUSY;
    if (!input->RequestKey(keyCode))
        return STATE_E_REQUEST_FAILED;
    // played stays set for the life of the state; accept opens the AC/ON window until the input
    // task's notice arrives.
    window.played = true;
    window.accept = true;
    return 0;
}

void CState::PlayInputNotice(PlayWindow& window, StateReq& req, uint32_t messageId, uint32_t notice)
{
    // Notices that arrive before the first played key, or that come from other tasks, are ignored.
    if (!window.played || !IsKeylogDataInMessage(messageId))
        return;
    window.accept = false;
    // A done notice asks for the next key and a play-end notice asks for an automatic stop. A busy
    // notice reopens the window so that AC/ON can interrupt the computing calculator, and any
    // other notice leaves the window closed.
    if (notice == kNoticeDone)
        req.type = REQ_KEY_DONE;
    else if (notice == kNoticePlayEnd)
        req.type = REQ_AUTO_STOP;
    else if (notice == kNoticeBusy)
        window.accept = true;
}

// ---------------------------------------------------------------- Stop

uint32_t CStateStop::CanDoAction(int target)
{
    // STATE_STOP is not in the list, so CanDoAction refuses it while DoAction accepts it as a
    // no-op that returns 0.
    return AllowOnly(target, {STATE_PLAY, STATE_STEP, STATE_RECORD});
}

uint32_t CStateStop::DoAction(int target)
{
    switch (target) {
    case STATE_STOP:
        return 0;
    // Play and Step both ask the engine for play mode and differ only in the target that is
    // stored.
    case STATE_PLAY:
    case STATE_STEP:
        return RequestChange(target, JRAI_KEYLOG_PLAY);
    case STATE_RECORD:
        return RequestChange(target, JRAI_KEYLOG_RECORD);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

// ---------------------------------------------------------------- Play

uint32_t CStatePlay::MouseOperation(bool press, uint8_t keyCode)
{
    return PlayMouseOperation(m_Window, press, keyCode, false);
}

uint32_t CStatePlay::DirectKey(uint16_t innerCode)
{
    return STATE_E_NOT_ALLOWED;
}

uint32_t CStatePlay::CanDoAction(int target)
{
    return AllowOnly(target, {STATE_STOP, STATE_PAUSE});
}

uint32_t CStatePlay::DoAction(int target)
{
    switch (target) {
    case STATE_PLAY:
        return 0;
    case STATE_STOP:
    case STATE_PAUSE:
        // Both targets end the play in the engine, which is why Pause can later move to Stop
        // without asking the engine.
        return RequestChange(target, JRAI_KEYLOG_END);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

uint32_t CStatePlay::PlayData(uint8_t keyCode)
{
    return PlayPlayData(m_Window, keyCode);
}

int CStatePlay::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    // The input notice is handled first, then a setup done notice may switch state. A switch into
    // Pause overrides any request the input notice set with REQ_PAUSE_WAIT.
    PlayInputNotice(m_Window, req, messageId, notice);
    if (IsKeylogSetupMessage(messageId) && notice == kNoticeDone)
        m_pDiagram->DecisionState();
    if (m_pDiagram->GetStateID() == STATE_PAUSE)
        req.type = REQ_PAUSE_WAIT;
    return m_pDiagram->GetStateID();
}

int CStatePlay::KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode)
{
    // PC keys are ignored during play: the method returns 0 and keyCode is not written.
    return 0;
}

// ---------------------------------------------------------------- Step

uint32_t CStateStep::MouseOperation(bool press, uint8_t keyCode)
{
    return PlayMouseOperation(m_Window, press, keyCode, true);
}

uint32_t CStateStep::DirectKey(uint16_t innerCode)
{
    return STATE_E_NOT_ALLOWED;
}

uint32_t CStateStep::CanDoAction(int target)
{
    return AllowOnly(target, {STATE_STOP, STATE_PAUSESTEP});
}

uint32_t CStateStep::DoAction(int target)
{
    AppLog(LOGFLAG_FRAME, "CStateStep::DoAction 0x%08x\n", uint32_t(target));
    switch (target) {
    case STATE_STEP:
        return 0;
    case STATE_STOP:
    case STATE_PAUSESTEP:
        return RequestChange(target, JRAI_KEYLOG_END);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

uint32_t CStateStep::PlayData(uint8_t keyCode)
{
    return PlayPlayData(m_Window, keyCode);
}

int CStateStep::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    PlayInputNotice(m_Window, req, messageId, notice);
    // Unlike Play, a switch into PauseStep sets no request of its own.
    if (IsKeylogSetupMessage(messageId) && notice == kNoticeDone)
        m_pDiagram->DecisionState();
    return m_pDiagram->GetStateID();
}

int CStateStep::KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode)
{
    return 0;
}

// ---------------------------------------------------------------- Pause

uint32_t CStatePause::MouseOperation(bool press, uint8_t keyCode)
{
    (void)CState::MouseOperation(press, keyCode);
    // The engine's answer is discarded, so the caller always sees success while paused.
    return 0;
}

int CStatePause::TranslateChar(uint32_t character)
{
    // Enter (13) resumes the pause into Play.
    return character == kEnter ? STATE_PLAY : STATE_NONE;
}

uint32_t CStatePause::CanDoAction(int target)
{
    return AllowOnly(target, {STATE_STOP, STATE_PLAY});
}

uint32_t CStatePause::DoAction(int target)
{
    switch (target) {
    case STATE_PAUSE:
        return 0;
    case STATE_STOP:
        // The engine already ended the play when Pause began: nothing to ask.
        m_pDiagram->SetRequestedState(STATE_STOP);
        m_pDiagram->DecisionState();
        return 0;
    case STATE_PLAY:
        // Resuming needs play mode again, because the engine ended the play when the pause began.
        return RequestChange(target, JRAI_KEYLOG_PLAY);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

// ---------------------------------------------------------------- Record

uint32_t CStateRecord::DirectKey(uint16_t innerCode)
{
    return STATE_E_NOT_ALLOWED;
}

uint32_t CStateRecord::CanDoAction(int target)
{
    return AllowOnly(target, {STATE_STOP});
}

uint32_t CStateRecord::DoAction(int target)
{
    switch (target) {
    case STATE_RECORD:
        return 0;
    case STATE_STOP:
        return RequestChange(target, JRAI_KEYLOG_END);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

int CStateRecord::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    // Messages from tasks other than the data-out task go to the base class, so a setup done
    // notice still switches state.
    if (!IsKeylogDataOutMessage(messageId))
        return CState::Callback(req, messageId, notice, task);
    if (notice == kNoticeDone) {
        // The engine waits in the output task's callback meanwhile, so the code is
        // still the one recorded.
        auto* output = dynamic_cast<CJRAI_Task_KEYLOGDATAOUT*>(task);
        if (!output)
            output = m_pDiagram->GetKeylogDataOutTask();
        req.type = REQ_RECORD_KEY;
        req.value = output ? output->GetOutCode() : 0;
    }
    // Notices other than done from the output task produce no request.
    return m_pDiagram->GetStateID();
}

int CStateRecord::KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode)
{
    return 0;
}

// ---------------------------------------------------------------- PauseStep

uint32_t CStatePauseStep::MouseOperation(bool press, uint8_t keyCode)
{
    (void)CState::MouseOperation(press, keyCode);
    return 0;
}

int CStatePauseStep::TranslateChar(uint32_t character)
{
    // Enter resumes this pause into Step.
    return character == kEnter ? STATE_STEP : STATE_NONE;
}

uint32_t CStatePauseStep::CanDoAction(int target)
{
    // PauseStep lists itself as a target, unlike the other states, so CanDoAction(STATE_PAUSESTEP)
    // is allowed here.
    return AllowOnly(target, {STATE_STOP, STATE_PLAY, STATE_STEP, STATE_PAUSESTEP});
}

uint32_t CStatePauseStep::DoAction(int target)
{
    AppLog(LOGFLAG_FRAME, "CStatePauseStep::DoAction 0x%08x\n", uint32_t(target));
    switch (target) {
    case STATE_PAUSESTEP:
        return 0;
    case STATE_STOP:
        return RequestChange(target, JRAI_KEYLOG_END);
    case STATE_PLAY:
    // Both targets ask the engine for play mode.
    case STATE_STEP:
        return RequestChange(target, JRAI_KEYLOG_PLAY);
    default:
        return STATE_E_NOT_ALLOWED;
    }
}

int CStatePauseStep::Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log("CStatePauseStep::Callback MsgID = %08x\n", messageId);
    // The base class switches state on a setup done notice and sets REQ_NEXT_KEY when the new
    // state is Play or Step.
    const int now = CState::Callback(req, messageId, notice, task);
    // The first key after a step is played without the play interval.
    if (req.type == REQ_NEXT_KEY)
        req.type = REQ_NEXT_KEY_NOW;
    AppDebugLog().Log("CStatePauseStep::Callback req.type = %08x\n", req.type);
    return now;
}
