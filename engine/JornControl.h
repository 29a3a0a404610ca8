#pragma once

// The stand-in engine's control interface, outside the ten operations: tests (and the demo)
// inject events and faults, observe what the engine did and wait until it is idle. All
// functions are thread-safe; injections are queued to the engine worker and handled in
// order with the host's requests.
#include "JornAppIF.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jorn::control {

enum class Operation : uint8_t {
    CreateEmulator,
    TerminateEmulator,
    TerminateEmulatorEx,
    CreateResidentTask,
    RequestResidentTask,
    TerminateResidentTask,
    RequestTask,
    LockInfoRamAccess,
    SetSDCardPath,
    IsSDCardPathSettingDone,
};
const char* OperationName(Operation operation);

// ---- Inject ----
// As if the calculator copied these code bytes (task 9).
bool InjectCopy(const QByteArray& codeBytes);
// As if F2 were pressed in the current application: a paste (RUN) or cell paste (SHEET).
bool InjectPaste();
bool InjectCellCopy();
bool InjectCellPaste();
// Raises the SD-card task with this request kind (0 folder, 1 files to open, 2 one file to
// open, 3 file to save, 4 other); the answer is shown on the screen.
bool InjectSDRequest(uint8_t kind);
bool InjectEmulatorError(int32_t cause, int32_t error, const std::string& info);
// Any notice to any created task's callback, jncVal1 = task id, jncVal2 = value2.
bool InjectTaskNotice(uint32_t taskId, uint32_t notice, int32_t value2 = 0);
// A computation without a key (CHECK 10, the computing time or the hold, CHECK 11).
bool InjectComputation();
// While held, a computation does not end (AC/ON still breaks it).
void HoldComputation(bool hold);
// Writes AddinLoad.ResultFlag now (atomically).
bool InjectAddinResult(uint8_t value);
struct CheckData {
    uint8_t type = 0;
    char code = 0;
    std::string r;
    std::string c;
};
// Replaces the check data of the next played key.
void SetNextCheckData(const CheckData& data);

// ---- Key-log play and busy reports ----
// The CHECK task's busy report (notice 10) or idle report (notice 11), delivered like the
// engine's own; the calculator's computing state is left as it is.
bool InjectCheckBusy(bool busy);
// A key-log input task notice: 9 (the engine ended the play) or 10 (the played key started
// a computation). Other notices are refused (false).
bool InjectPlayNotice(uint32_t notice);

// ---- Faults ----
// The next `count` calls of the operation (for that task id; -1 for any) return `code`
// without doing anything.
void FailNext(Operation operation, int32_t taskId, uint32_t code, int count = 1);
// The task's next `count` notices are not delivered.
void WithholdNotices(int32_t taskId, int count);
void SetSDPathNeverDone(bool never);
enum class AddinOutcome : uint8_t { Normal, Fail, Never };
void SetAddinOutcome(AddinOutcome outcome);
void SetBootNeverIdle(bool never);
// The worker's next idle wait is entered only after `ms` (or a stop request), with the
// engine's lock held: the window in which a stop asked without the lock is lost. A create
// refused meanwhile asks its stop only once the worker stands there.
void StallBeforeIdleWait(int ms);
// Error notices with cause 258 at the next `count` saves.
void FailSaveWithModelError(int count);
// The next `count` key-log mode requests (key-log setup task) return `code` and change nothing.
void RefuseModeChange(int count = 1, uint32_t code = JRAI_RESULT_BUSY);
// While held, a key-log mode change is applied but its confirmation (the setup task's
// notice 0) is kept back; releasing the hold delivers the kept ones in their order, queued
// behind the requests already waiting. Reset() drops the hold and what it kept.
void HoldModeConfirmation(bool hold);
// How many confirmations the hold keeps back now.
int HeldModeConfirmations();
// The same faults as project-file keys under [Faults]: Create=3, Terminate=11x3,
// Request.14=11x4, CreateTask.5=4, TerminateTask.2=11, Lock=1, SetSDCardPath=10,
// IsSDCardPathSettingDone=11, Withhold.7=2, Save=258, AddinResult=2|never,
// BootIdle=never, SDPathDone=never. "<code>x<count>" repeats; the count defaults to 1.

// ---- Observe ----
struct CallRecord {
    Operation operation{};
    int32_t taskId = -1;
    std::vector<uint8_t> block; // the request block as it was at the call
    uint32_t flag = 0;
    uint32_t result = 0;
    std::thread::id thread;
    std::string text; // path arguments
};
struct CallbackRecord {
    int32_t taskId = 0; // 0: the emulator callback
    uint32_t notice = 0;
    std::array<uint8_t, 256> block{};
    uint32_t answer = 0;
    bool withheld = false; // not delivered (fault)
    std::thread::id thread;
};
// The logs below (calls, callbacks, received keys, invalidations) are kept only while
// recording is on; Reset() and ClearLogs() switch it on, the program never does.
void Record(bool on);
std::vector<CallRecord> Calls();
std::vector<CallbackRecord> Callbacks();
void ClearLogs();
bool CallbackInFlight();
// The callback the worker is waiting in, if any: the host has not yet answered it (for a
// host task that is its task event not yet signalled).
struct CallbackWait {
    int32_t taskId = 0; // 0: the emulator callback
    uint32_t notice = 0;
    std::chrono::steady_clock::time_point since{};
};
std::optional<CallbackWait> WaitingCallback();
// Whether the worker waits in a task's callback (not the emulator callback's).
bool WorkerWaitsOnTask();
std::thread::id WorkerThread();
// The keys the engine accepted through the key task (presses only) and through the key-log
// input task, in the order of the accepted requests. ClearLogs() forgets them.
enum class KeySource : uint8_t { KeyTask, KeyLogInput };
struct ReceivedKey {
    KeySource source = KeySource::KeyTask;
    uint8_t code = 0;
    bool operator==(const ReceivedKey&) const = default;
};
std::vector<ReceivedKey> ReceivedKeys();
// The codes of ReceivedKeys() from one source.
std::vector<uint8_t> ReceivedKeyCodes(KeySource source);

struct FrameSnapshot {
    std::array<uint8_t, 1024> rows{}; // 64 rows of 16 bytes, most significant bit leftmost, 1 dark
    uint64_t serial = 0;
    std::chrono::steady_clock::time_point published{};
};
FrameSnapshot Frame();
QString ScreenText();
// The screen's seven text lines, trailing blanks dropped; none without an emulator.
QStringList TextRows();
QString AnsText();
// A cell of the calculator's spreadsheet (columns 1 to 5, rows 1 to 20) as the screen
// shows it: what the user edits ("=B2+C2", a number, a text) and its value; nothing
// outside the sheet or without an emulator.
struct CellContent {
    QString edit;
    QString shown;
};
std::optional<CellContent> Cell(int column, int row);
bool IsComputing();
QString AppliedSDPath();
struct BootValues {
    bool read = false;
    int32_t bootFlag = 0;
    uint8_t firstStart = 0;
    uint8_t absMark = 0;
    uint8_t executeFlag = 0;
    std::vector<std::string> addinNames;
    bool coldStart = false;
};
BootValues BootValuesRead();
std::optional<uint32_t> LastTerminateMode();
struct LockProbe {
    bool held = false;
    std::thread::id owner;
    int depth = 0;
};
// Non-blocking look at the INFORAM lock.
LockProbe InfoRamLock();
struct Invalidation {
    uint32_t windowId = 0;
    bool delivered = false;
    std::chrono::steady_clock::time_point at{};
};
std::vector<Invalidation> Invalidations();

// ---- Synchronise ----
// Queue empty, no callback in flight, no timed step pending.
bool WaitIdle(int timeoutMs);
// Until the frame's serial differs from `serial`.
bool WaitFrameChange(uint64_t serial, int timeoutMs);
// Ends any emulator without saving and forgets logs, faults and injections; recording on.
void Reset();

} // namespace jorn::control
