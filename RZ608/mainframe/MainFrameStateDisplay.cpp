// The key-log state as the user sees it: the status bar's state pane, the pause
// auto-release countdown, the key buttons' look, the end of a play in the key-log view
// and the view's background colour.
#include "AppMessage.h"
#include "messages/EnglishTexts.h"
#include "KeyLogStatusBar.h"
#include "MainFrame.h"
#include "RZKeyDialogBar.h"
#include "RZMessages.h"
#include "enginehost/StateDiagram.h"
#include "TimerHost.h"
#include "keylog/CTestKeyLogView.h"

namespace {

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

void CMainFrame::UpdateStateDisplay(int stateId)
{
    const uint32_t textId = StateTextId(stateId);
    m_strStateText = textId != 0 ? ResourceModule::LoadString(textId) : QString();
    if (m_wndStatusBar)
        m_wndStatusBar->SetStateText(m_strStateText);

    if (StopsPauseRelease(stateId) && m_nPauseReleaseTime != 0) {
        m_nPauseReleaseTime = 0;
        m_timers->KillTimer(kTimerPauseRelease);
    }

    if (const uint32_t bit = KeyStateBit(stateId); bit != 0 && m_wndKeyBar)
        m_wndKeyBar->SendMessageToChildren(WM_APP_KEY_STATE, bit, 0);

    // Coming to Stop ends the view's play display once; a second Stop in a row does not.
    // Only a Stop that ends a play ends a test's result file: the first Stop after
    // start-up may come when a result file is already open, before its start line.
    if (stateId == STATE_STOP && m_nLastShownState != STATE_STOP) {
        if (CTestKeyLogView* view = GetKeyLogView()) {
            ::SendAppMessage(view, WM_APP_KEY_LOG_END, 0, 0);
            m_timers->KillTimer(kTimerNextKey);
            if (IsTestMode() && IsPlayStateId(m_nLastShownState))
                TF_WriteResultTime("再生終了日時：");
        }
    }
    m_nLastShownState = stateId;

    if (CTestKeyLogView* view = GetKeyLogView())
        view->UpdateBackColor(false);
}
