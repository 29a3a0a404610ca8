#pragma once

// The main window's key-log player and recorder: the key-log commands (Add and Delete
// record, Auto Play, Step Play, Stop, Pause, Insert Pause, Record), what the state machine
// asks after each task message, the play of a key log one key at a time with its timers,
// the highlight of the current and the next key, recording, the end of the calculator
// update's hidden play, and the key-log state as the user sees it.
//
// Owned by the main window and on its command route; it reaches the window, its bars, the
// state machine and the timers only through the window's public operations, and handles
// nothing once the window is destroyed. User-interface thread only.
#include "CommandRouter.h"
#include "WinTypes.h"
#include "base/KeyLogStates.h"

#include <QString>
#include <chrono>
#include <cstdint>

class CMainFrame;
class CStateDiagram;
struct StateReq;

class KeyLogPlayer : public CommandTarget {
public:
    // Timers of the window the play runs on.
    static constexpr uint32_t kTimerNextKey = 2;
    static constexpr uint32_t kTimerPauseRelease = 3;
    static constexpr uint32_t kTimerAutoStop = 4;

    explicit KeyLogPlayer(CMainFrame& frame);
    KeyLogPlayer(const KeyLogPlayer&) = delete;
    KeyLogPlayer& operator=(const KeyLogPlayer&) = delete;

    // ---- Command target: the key-log commands ----
    static bool IsKeyLogCommand(uint32_t id);
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    // ---- Commands ----
    void OnFunction24();
    void OnFunction25();
    void OnFunction47();
    void OnFunction48();
    void OnFunction49();
    void OnFunction50();
    void OnFunction51();
    void OnFunction52();

    // ---- Task messages and timers ----
    // After the state machine's answer to a task message: the state shown, a held Stop or
    // Pause run, the request carried out, the commands brought up to date.
    void AfterTaskMessage(const StateReq& request, int state);
    // What the state machine asks after a task message.
    void OnStateRequest(const StateReq& request);
    void PlayNextKey();
    void RecordKey(uint8_t code);
    void TimeOut_NextPlay();
    void TimeOut_PauseRelease();
    void TimeOut_AutoStop();
    // The calculator update's playback: ends the run once, when it is over.
    void CheckUpdateRunEnd();
    // The calculator update's playback went through every key of its key log, no key
    // ended in an error (the engine then ends the play itself), and the calculator came
    // back to Stop and idle: what the key log asks of the calculator is done.
    bool UpdatePlayCompleted() const { return m_bUpdatePlayCompleted; }

    // ---- State display ----
    // Shows the key-log state: status pane, pause auto-release, key buttons, the end of
    // a play in the key-log view and the view's colour.
    void UpdateStateDisplay(int stateId);

    // The key-pad highlight of a played key: control ids of the current key (high word)
    // and the next key (low word); 0 in a word names no button.
    static LPARAM HighlightWord(uint8_t current, uint8_t next, bool showCurrent, bool showNext, bool hasNext);
    // One line "WM_APP_KEY_LOG_RECORD 処理時間 = n [ms]" with the time since `started`,
    // appended to a timing file in the current folder (created when missing).
    static void AppendTimingLine(const char* fileName, std::chrono::steady_clock::time_point started);

    // ---- State ----
    // The Stop (STATE_STOP) or Pause (STATE_PAUSE) that met a busy calculator and waits;
    // STATE_NONE for none.
    int PendingCommand() const { return m_nPendingCommand; }
    void SetPendingCommand(int command) { m_nPendingCommand = command; }
    // The pause auto-release's full time while it counts down; 0 when it does not.
    int PauseReleaseTime() const { return m_nPauseReleaseTime; }
    void SetPauseReleaseTime(int milliseconds) { m_nPauseReleaseTime = milliseconds; }
    // The user's playing interval, put back when the calculator update's playback ends.
    void SetSavedPlayingInterval(int interval) { m_nSavedPlayingInterval = interval; }
    // The state pane's text.
    const QString& StateText() const { return m_strStateText; }
    // The last state UpdateStateDisplay showed; 0 before the first.
    int LastShownState() const { return m_nLastShownState; }
    void SetLastShownState(int stateId) { m_nLastShownState = stateId; }
    // The last state a task message brought.
    int LastTaskState() const { return m_nLastTaskState; }

private:
    // What a pending Stop or Pause held back: the step that hands the next key over.
    enum class HeldPlayOn { None, NextKey, NextKeyNow, AutoStopTest, KeyDone };
    void RunPendingCommand(const StateReq& request);
    void RunHeldPlayOn(HeldPlayOn held);
    void OnPlayKeyDone();
    // The play-on part of a finished key: the next key in Play, PauseStep in Step.
    void PlayOnAfterKeyDone();
    // The end of the key list: Stop after one more interval.
    void EndOfKeyList();
    // Auto Play and Step Play; true when the state machine took the request.
    bool StartPlay(int target);
    void SendHighlight(LPARAM lParam);
    void WaitTimeNextPlay();
    void WaitTimeReleasePause();
    void EndUpdateRun();
    int PlayingIntervalWait() const;
    bool IsTestMode() const;
    CStateDiagram* Machine() const;

    CMainFrame& m_frame;
    int m_nPendingCommand = STATE_NONE;
    int m_nNextPlayWait = 0;
    int m_nPauseReleaseTime = 0;
    QString m_strStateText;
    int m_nSavedPlayingInterval = 0;
    int m_nLastShownState = 0;
    int m_nLastTaskState = 0;
    bool m_bHoldPlayOn = false;
    HeldPlayOn m_heldPlayOn = HeldPlayOn::None;
    // Test mode: a key handed to the engine awaits its done notice; the play reached the
    // end of the key list. The engine's end of play goes on only without either.
    bool m_bTestKeyHandedOver = false;
    bool m_bTestKeyListEnded = false;
    uint32_t m_nLastCommandResult = 0;
    bool m_bUpdatePlayIssued = false;
    bool m_bUpdatePlayRetry = false;
    bool m_bUpdateRunEnded = false;
    bool m_bUpdateKeyListEnded = false;
    bool m_bUpdateKeyFailed = false;
    bool m_bUpdatePlayCompleted = false;
};
