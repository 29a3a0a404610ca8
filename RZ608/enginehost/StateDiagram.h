// enginehost/: the engine bridge and its task thread, the state diagram and its states, the answers to the
// engine's boxes, the screen window the engine draws into. It includes its own headers and those of base/
// and messages/ (RZ608/Layers.cmake); outside RZ608/ it builds on engine/, common/ and platform/.

#pragma once

// The state machine that owns the running emulator: the engine bridge, the eleven task
// objects and the six key-log states. It starts the emulator and waits until the
// calculator is idle, routes every key press, direct character and key-log action to the
// current state, turns each task message into a request for the main window (StateReq),
// switches states when the engine confirms a key-log mode change, asks before stopping
// a computing calculator, and ends the emulator at exit.
//
// User-interface thread only; engine threads reach the task objects, never this object.
#include "WinTypes.h"
#include "base/KeyLogStates.h"
#include "enginehost/JRAIWrapper.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CJRAI_Task;
class CJRAI_Task_CHECK;
class CJRAI_Task_KEYLOGSETUP;
class CJRAI_Task_KEYLOGDATAOUT;
class CJRAI_Task_KEYLOGDATAIN;
class CJRAI_Task_GETCOPYDATA;
class CJRAI_Task_SETCOPYDATA;
class CJRAI_Task_DISPLAYCAPTURE;
class CJRAI_Task_DIRECTKEY;
class CJRAI_Task_GETSPREADSDATA;
class CJRAI_Task_SETSPREADSDATA;
class CJRAI_Task_GETSDCARDPATH;
class CRZDevice;
class CState;
class CStatePause;
class CStatePlay;
class CStateStep;
class CStateRecord;
class CStateStop;
class CStatePauseStep;

// Results: 0 success; 1 from DoAction means requested, completed by the engine later.
inline constexpr uint32_t STATE_E_KEY_REFUSED = 0x80000000;
inline constexpr uint32_t STATE_E_CREATE = 0x80000002;
inline constexpr uint32_t STATE_E_START = 0x80000004;
inline constexpr uint32_t STATE_E_BUSY = 0x80000005;
inline constexpr uint32_t STATE_E_NOT_ALLOWED = 0x80000006;
inline constexpr uint32_t STATE_E_REQUEST_FAILED = 0x80000007;
inline constexpr uint32_t STATE_E_STOP = 0x80000008;

// What Callback asks of the main window.
inline constexpr uint32_t REQ_NONE = 0;
inline constexpr uint32_t REQ_NEXT_KEY = 1;
inline constexpr uint32_t REQ_KEY_DONE = 2;
inline constexpr uint32_t REQ_RECORD_KEY = 3; // value: the recorded key code
inline constexpr uint32_t REQ_PAUSE_WAIT = 5;
inline constexpr uint32_t REQ_AUTO_STOP = 7;
inline constexpr uint32_t REQ_NEXT_KEY_NOW = 8;

struct StateReq {
    uint32_t type = REQ_NONE;
    uint8_t value = 0; // only for REQ_RECORD_KEY
};

// How Start waits: for the CHECK task to accept its request, and for the calculator to
// become idle after it was started.
struct StartTiming {
    int checkAttempts = 5;
    int retryDelayMs = 1000;
    int busyLooks = 499;
    int lookDelayMs = 1000;
    int busyTrackTimeoutMs = 500; // the CHECK callback's wait for m_BusyTrack
};

enum class StartWait {
    CheckRetry, // after a refused CHECK request
    BusyLook,   // while the calculator is still busy
};
// One wait of Start. The production wait sleeps for a retry and, for a look, waits on
// the CHECK task's idle condition for up to the delay.
using StartWaitFunction = std::function<void(StartWait what, int delayMs, CJRAI_Task_CHECK* check)>;

class CStateDiagram {
public:
    static constexpr size_t kIdCount = 13;
    // Positions in the id array.
    enum IdIndex : size_t {
        ID_WINDOW = 0,
        ID_TASK_BASE = 1,
        ID_KEYLOGSETUP = 2,
        ID_KEYLOGDATAOUT = 3,
        ID_KEYLOGDATAIN = 4,
        ID_GETCOPYDATA = 5,
        ID_SETCOPYDATA = 6,
        ID_DISPLAYCAPTURE = 7,
        ID_DIRECTKEY = 8,
        ID_GETSPREADSDATA = 9,
        ID_SETSPREADSDATA = 10,
        ID_CHECK = 11,
        ID_GETSDCARDPATH = 12,
    };

    CStateDiagram();
    CStateDiagram(const CStateDiagram&) = delete;
    CStateDiagram& operator=(const CStateDiagram&) = delete;
    // Aborts every wait, ends the emulator without saving, then frees the tasks and
    // states. Tasks of an emulator that would not end are kept for the process's life.
    virtual ~CStateDiagram();

    // ---- Set-up, before Start ----
    void SetFirstStart(uint32_t value);
    void SetABSMark(uint8_t value);
    void SetAddinLoad(bool load);
    // At most ten names reach the engine; more are dropped (and logged).
    void SetAddinNames(const QStringList& names);
    void SetStartTiming(const StartTiming& timing, StartWaitFunction wait = {});
    // Borrowed; set by the main window once it has made the device.
    void SetDevice(CRZDevice* device) { m_pDevice = device; }
    CRZDevice* GetDevice() const { return m_pDevice; }

    // ---- Emulator ----
    // ids: the main window's id, then the message ids WM_APP_TASK_BASE to
    // WM_APP_TASK_GETSDCARDPATH. Blocks without handling messages while it waits.
    uint32_t Start(std::span<const uint32_t, kIdCount> ids, const QString& projectFile);
    // Those ids for the main window windowId, in the order Start takes them.
    static std::array<uint32_t, kIdCount> TaskIds(uint32_t windowId);
    uint32_t Stop();
    bool IsValid();
    bool ConfirmStop();
    bool IsEmulatorBusy();
    bool IsReady() const;
    void SetSDCardPath(const QString& folder);
    // Zero-fills the buffer and copies at most min(length - 1, 11) bytes of the
    // calculator's OS version text, so the text always ends within the buffer.
    void GetOSVersion(char* buffer, int length);
    // AddinLoad.ResultFlag; 1 without an emulator.
    uint8_t GetAddinResult();

    // ---- Dispatch to the current state ----
    int Callback(StateReq& req, uint32_t messageId, uint32_t notice, CJRAI_Task* task);
    uint32_t CanDoAction(int target);
    uint32_t DoAction(int target);
    uint32_t MouseOperation(bool press, uint8_t keyCode);
    uint32_t DirectKey(uint16_t innerCode);
    int KeyInput(uint32_t virtualKey, LPARAM keyData, uint8_t* keyCode);
    // The state a typed character resumes a pause to (Enter: STATE_PLAY or STATE_STEP);
    // STATE_NONE for any other character or state.
    int TranslateChar(uint32_t character);
    uint32_t PlayData(uint8_t keyCode);
    int GetStateID();

    // ---- State changes ----
    void SetRequestedState(int id) { m_nRequestedState = id; }
    int GetRequestedState() const { return m_nRequestedState; }
    // Makes the state with the requested id current.
    void DecisionState();

    // ---- For the states and the program ----
    CJRAIWrapper& GetWrapper() { return *m_Wrapper; }
    uint32_t GetID(size_t index) const { return index < kIdCount ? m_IDs[index] : 0; }
    CJRAI_Task_CHECK* GetCheckTask() const { return m_p00; }
    CJRAI_Task_KEYLOGSETUP* GetKeylogSetupTask() const { return m_p01; }
    CJRAI_Task_KEYLOGDATAOUT* GetKeylogDataOutTask() const { return m_p02; }
    CJRAI_Task_KEYLOGDATAIN* GetKeylogDataInTask() const { return m_p03; }
    CJRAI_Task_GETCOPYDATA* GetCopyDataTask() const { return m_p04; }
    CJRAI_Task_SETCOPYDATA* SetCopyDataTask() const { return m_p05; }
    CJRAI_Task_DISPLAYCAPTURE* GetDisplayCaptureTask() const { return m_p06; }
    CJRAI_Task_DIRECTKEY* GetDirectKeyTask() const { return m_p07; }
    CJRAI_Task_GETSPREADSDATA* GetSpreadsDataTask() const { return m_p08; }
    CJRAI_Task_SETSPREADSDATA* SetSpreadsDataTask() const { return m_p09; }
    CJRAI_Task_GETSDCARDPATH* GetSDCardPathTask() const { return m_p10; }
    // The eleven tasks in member order (null where missing).
    std::array<CJRAI_Task*, 11> Tasks() const;

private:
    bool CreateObjects();
    // Takes the tasks and states out of use: waits aborted, messages dropped from now
    // on. They are freed only in the destructor, so no later object takes their address
    // while a message naming them may still be queued.
    void ParkObjects();
    void AbortTasks();
    // After a failure with the emulator created: abort, end without saving, park.
    uint32_t FailStart(uint32_t result);
    void StartWaitOnce(StartWait what, int delayMs);

    // Heap-held: the task objects and the engine's callbacks point at it, so when the
    // emulator will not end it is kept for the process's life together with the tasks.
    std::unique_ptr<CJRAIWrapper> m_Wrapper = std::make_unique<CJRAIWrapper>();
    std::array<uint32_t, kIdCount> m_IDs{};
    CRZDevice* m_pDevice = nullptr;
    CJRAI_Task_CHECK* m_p00 = nullptr;
    CJRAI_Task_KEYLOGSETUP* m_p01 = nullptr;
    CJRAI_Task_KEYLOGDATAOUT* m_p02 = nullptr;
    CJRAI_Task_KEYLOGDATAIN* m_p03 = nullptr;
    CJRAI_Task_GETCOPYDATA* m_p04 = nullptr;
    CJRAI_Task_SETCOPYDATA* m_p05 = nullptr;
    CJRAI_Task_DISPLAYCAPTURE* m_p06 = nullptr;
    CJRAI_Task_DIRECTKEY* m_p07 = nullptr;
    CJRAI_Task_GETSPREADSDATA* m_p08 = nullptr;
    CJRAI_Task_SETSPREADSDATA* m_p09 = nullptr;
    CJRAI_Task_GETSDCARDPATH* m_p10 = nullptr;
    CState* m_pCurrentState = nullptr;
    CStatePause* m_pPause = nullptr;
    CStatePlay* m_pPlay = nullptr;
    CStateStep* m_pStep = nullptr;
    CStateRecord* m_pRecord = nullptr;
    CStateStop* m_pStop = nullptr;
    CStatePauseStep* m_pPauseStep = nullptr;
    int m_nRequestedState = STATE_STOP;
    uint32_t m_nFirstStart = 0;
    uint8_t m_nABSMark = 0;
    bool m_bAddinLoad = false;
    QStringList m_AddinNames;

    StartTiming m_Timing;
    StartWaitFunction m_StartWait;
    // Objects of earlier runs, freed with this object.
    std::vector<std::unique_ptr<CJRAI_Task>> m_ParkedTasks;
    std::vector<std::unique_ptr<CState>> m_ParkedStates;
};
