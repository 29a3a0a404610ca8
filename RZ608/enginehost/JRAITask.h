#pragma once

// The engine task objects. Each holds one engine task's request block and last notice,
// is the context of that task's callback, and turns each callback on the engine thread
// into a task message to the main window (wParam = notice, lParam = the task object).
// The tasks that hand data across keep the engine thread waiting until the
// user-interface thread has answered and signalled the task's event.
//
// Threads: Callback runs on the engine thread; everything else on the user-interface
// thread, except Request of the data tasks, which their callbacks also call at their end.
// The task lock guards every member and is re-entered (RequestMode -> Request,
// GetKeylogAns -> GetKeylogType, SetFileList -> SetDataSize). Lock order: the CHECK
// task's m_BusyTrack, then the task lock, then the engine's INFORAM lock.
//
// Lifetime: the state machine creates and deletes every task object. A task message may
// outlive its task, so a handler never trusts lParam: it takes the task through
// CJRAI_Task::FromMessage and signals it through a TaskEventGuard.
#include "JornAppIF.h"
#include "SyncEvent.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

class CJRAIWrapper;

class CJRAI_Task {
public:
    static constexpr size_t kBlockSize = 256;
    using Block = std::array<uint8_t, kBlockSize>;

    CJRAI_Task(CJRAIWrapper* wrapper, int32_t taskId);
    CJRAI_Task(const CJRAI_Task&) = delete;
    CJRAI_Task& operator=(const CJRAI_Task&) = delete;
    virtual ~CJRAI_Task();

    // Registers the resident task with the engine at the first call (again after a
    // failed registration), then requests it. Holds the task lock throughout.
    virtual bool Request(bool flag);
    virtual uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block);
    virtual void ResetEvent();
    // The user-interface side's signal that the task message is handled.
    virtual void SetEvent();
    virtual bool IsActive();
    virtual void SetActive(bool active);

    int32_t GetTaskID() const { return m_nTaskID; }
    bool IsResident() const;
    bool IsCreated() const;
    Block GetRequestBlock() const;

    // Ends every current and later wait of this task at once; its callbacks then answer
    // as if the user-interface side had not answered. Used before the emulator ends,
    // so that no engine thread is left waiting for a message nobody will handle.
    void Abort();
    bool IsAborted() const { return m_bAborted.load(); }

    // The live task that a task message names, or nullptr: the address in lParam is
    // compared with the registered tasks without being dereferenced, and the task must
    // have been made for that message id. A dropped message is logged.
    static CJRAI_Task* FromMessage(uint32_t messageId, LPARAM lParam);
    template <class T> static T* FromMessageAs(uint32_t messageId, LPARAM lParam)
    {
        return dynamic_cast<T*>(FromMessage(messageId, lParam));
    }
    // Whether the task is registered (made and neither retired nor deleted).
    static bool IsLive(const CJRAI_Task* task);
    // Takes the task out of the registry: later messages naming it are dropped.
    void Retire();

protected:
    friend class CJRAIWrapper;

    // Registers the task for messages with this id (CJRAI_Task_UI does it).
    void Register(uint32_t messageId);
    // Under the task lock: the request block for the engine call.
    const uint8_t* RequestBlockData() const { return m_RequestBlock.data(); }
    // Signals the event of a registered task; for a message dropped undelivered. Runs
    // on any thread, possibly inside the event queue's own lock: it only signals.
    static void SignalIfLive(const CJRAI_Task* task, uint64_t serial);
    uint64_t Serial() const { return m_nSerial; }
    // The engine's information area, or nullptr without a bridge or before it started.
    uint8_t* InfoRam() const;

    CJRAIWrapper* const m_pWrapper;
    mutable std::recursive_mutex m_Lock;
    SyncEvent m_Event{SyncEvent::Mode::AutoReset};
    bool m_bResident = true;
    bool m_bCreated = false;
    Block m_RequestBlock{};
    Block m_Notice{};
    const int32_t m_nTaskID;
    bool m_bActive = false;
    std::atomic<bool> m_bAborted{false};
    const uint64_t m_nSerial;
};

// Signals the task on every way out of a task-message handler, exceptions included. A
// task that is no longer live was aborted, so nothing waits for it and it is left alone.
class TaskEventGuard {
public:
    explicit TaskEventGuard(CJRAI_Task* task) : m_pTask(task) {}
    TaskEventGuard(const TaskEventGuard&) = delete;
    TaskEventGuard& operator=(const TaskEventGuard&) = delete;
    ~TaskEventGuard();

private:
    CJRAI_Task* m_pTask;
};

class CJRAI_Task_UI : public CJRAI_Task {
public:
    CJRAI_Task_UI(CJRAIWrapper* wrapper, int32_t taskId, uint32_t windowId, uint32_t messageId);
    ~CJRAI_Task_UI() override;

    virtual uint32_t GetWnd();
    virtual uint32_t GetMessageID();
    virtual void StoreNotice(const JRAI_NOTICE_BLOCK* block);

    Block GetNotice() const;

protected:
    // Posts the task message. False when it cannot be delivered (unknown window id);
    // a message dropped later signals the task, so no wait outlives its message.
    bool PostTaskMessage(uint32_t notice);
    // Reset, post, wait without time limit. True when the user-interface side signalled;
    // false when the post failed or the task was aborted (answer as unanswered).
    bool PostAndWait(uint32_t notice);

    uint32_t m_hWnd;
    uint32_t m_nMessageID;
};

class CJRAI_Task_KEYLOGSETUP : public CJRAI_Task_UI {
public:
    CJRAI_Task_KEYLOGSETUP(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    // 0 end, 1 record, 2 play.
    virtual bool RequestMode(uint8_t mode);
};

class CJRAI_Task_KEYLOGDATAOUT : public CJRAI_Task_UI {
public:
    CJRAI_Task_KEYLOGDATAOUT(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual void SetOutCode(uint8_t code);
    // The key code the engine just recorded, while its callback waits; 0 otherwise.
    virtual uint8_t GetOutCode();

private:
    uint8_t m_nOutCode = 0;
};

class CJRAI_Task_KEYLOGDATAIN : public CJRAI_Task_UI {
public:
    static constexpr int kBadKeylogType = 8000000;
    static constexpr int kDisplayKeylogSize = 1024;

    CJRAI_Task_KEYLOGDATAIN(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual bool RequestKey(uint8_t keyCode);

    // The key-log check data, each read under the task lock and the INFORAM lock.
    // 0 to 3 as stored, kBadKeylogType for any other byte; 0 without an emulator.
    int GetKeylogType();
    // Type 1 with answer code "C" or "R": the three texts and true. Otherwise false with
    // empty C and R texts (the code text is the stored character for type 1).
    bool GetKeylogAns(QByteArray& code, QByteArray& cText, QByteArray& rText);
    // Type 2: copies the 1024-byte screen image into a buffer of at least that size and
    // returns 1024; a missing or smaller buffer gets 0 and the needed size.
    int GetDisplayKeylog(int* neededSize, int bufferSize, uint8_t* buffer);
};

class CJRAI_Task_DISPLAYCAPTURE : public CJRAI_Task_UI {
public:
    CJRAI_Task_DISPLAYCAPTURE(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
};

class CJRAI_Task_DIRECTKEY : public CJRAI_Task_UI {
public:
    CJRAI_Task_DIRECTKEY(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    // Active from an accepted request until its callback.
    virtual bool RequestChar(uint16_t innerCode);
};

class CJRAI_Task_CHECK : public CJRAI_Task_UI {
public:
    static constexpr int kDefaultBusyTrackTimeoutMs = 500;

    CJRAI_Task_CHECK(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId, uint32_t firstStart,
                     uint8_t absMark, bool addinLoad, const QStringList& addinNames);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual bool RequestCheck();
    // Asks whether to stop a computing calculator (message 39, then 40 when the
    // calculation ended meanwhile). True: go on and end the emulator.
    virtual bool ConfirmStop();
    // The user chose to stop a computing calculator: end without saving.
    virtual bool IsForcedStop();

    // How long the callback waits for m_BusyTrack before it answers the open question
    // itself.
    void SetBusyTrackTimeout(int ms) { m_nBusyTrackTimeoutMs.store(ms); }
    // Waits up to ms for the calculator to become idle (notice 11); true when it is.
    bool WaitIdle(int ms);
    bool IsFirstBusyHandled();
    bool IsAsking39() const { return m_bAsking39.load(); }

private:
    void WriteStartUpValues(uint8_t* infoRam);

    std::recursive_timed_mutex m_BusyTrack; // held by ConfirmStop across its boxes
    bool m_bForcedStop = false;
    bool m_bFirstBusyHandled = false;
    uint32_t m_nFirstStart;
    uint8_t m_nABSMark;
    bool m_bAddinLoad;
    QStringList m_AddinNames;
    int m_nAddinCount;
    std::atomic<bool> m_bAsking39{false}; // box 39 of ConfirmStop is open
    std::atomic<int> m_nBusyTrackTimeoutMs{kDefaultBusyTrackTimeoutMs};
    SyncEvent m_Idle{SyncEvent::Mode::ManualReset};
};

// The tasks that exchange data through INFORAM. Their callbacks hold the engine's INFORAM
// lock while they wait, so the user-interface handler works on the areas without it,
// marks success with SetValidData or a setter, and ends with SetEvent.
class CJRAI_Task_Copy : public CJRAI_Task_UI {
public:
    static constexpr int kDataAreaSize = 0x10000;

    using CJRAI_Task_UI::CJRAI_Task_UI;
    // The data wait: 0 when the user-interface side marked the data valid, else 9.
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    // Message code 0 shows nothing.
    virtual void ShowMessage(int code);

    void SetValidData(bool valid);
    bool IsValidData();

protected:
    // The callback's last step: the engine may send the next request.
    void RequestNext();
    // A paste's data request: the data wait, then, when it was answered, the size check
    // of the information area; the debug lines carry the task's name.
    uint32_t AnswerDataRequest(const char* name, uint32_t notice, JRAI_NOTICE_BLOCK* block,
                               uint32_t (*checkSize)(uint8_t* infoRam));

    bool m_bValidData = false;
};

class CJRAI_Task_GETCOPYDATA : public CJRAI_Task_Copy {
public:
    CJRAI_Task_GETCOPYDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual uint8_t* GetBuffer();
    virtual int GetBufferSize();
    virtual void SetDataSize(int length);

    // The size check after an answered paste: 0 for a size of 1 to 0xFFFF, else the
    // size is zeroed and the answer is 2.
    static uint32_t CheckDataSize(uint8_t* infoRam);
};

class CJRAI_Task_SETCOPYDATA : public CJRAI_Task_Copy {
public:
    CJRAI_Task_SETCOPYDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual uint8_t* GetBuffer();
    virtual int GetDataSize();
};

class CJRAI_Task_GETSPREADSDATA : public CJRAI_Task_Copy {
public:
    CJRAI_Task_GETSPREADSDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual uint8_t* GetBuffer();
    virtual int GetBufferSize(int* columns, int* rows);
    virtual void SetDataSize(int length, int columns, int rows);
    virtual uint8_t* GetAuxBuffer();
    virtual int GetAuxBufferSize();
    virtual void SetCopyPosition(int column, int row);

    // As the data paste's size check; a refusal also zeroes the column and row counts.
    static uint32_t CheckDataSize(uint8_t* infoRam);
};

class CJRAI_Task_SETSPREADSDATA : public CJRAI_Task_Copy {
public:
    CJRAI_Task_SETSPREADSDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual uint8_t* GetBuffer();
    virtual int GetDataSize(int* columns, int* rows);
    virtual uint8_t* GetAuxBuffer();
    virtual int GetCopyPosition(int* column, int* row);
    // Flag 1: message 73 naming the cell ("B15" for column 2, row 15).
    virtual void ShowCellMessage(int flag, int column, int row);
};

class CJRAI_Task_GETSDCARDPATH : public CJRAI_Task_Copy {
public:
    static constexpr int kListSize = 1600;

    CJRAI_Task_GETSDCARDPATH(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId);
    uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block) override;
    virtual uint8_t* GetBuffer();
    virtual int GetBufferSize();
    virtual void SetDataSize(int count);

    // 1 folder, 2 several files to open, 3 one file to open, 4 file to save, 5 other;
    // 0 for any other kind byte or without an emulator.
    int GetRequestKind();
    // Writes the names into the 16-byte entries and marks the data valid; returns the
    // number written. A name longer than 15 bytes or more than 100 names: nothing is
    // written, the data stays invalid and the result is 0, since a cut name would name
    // another file.
    int SetFileList(const QStringList& names);
    bool SetSDCardPath(const QString& folder);
    bool IsSDCardPathSettingDone();
};
