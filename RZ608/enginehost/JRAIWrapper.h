#pragma once

// The program's bridge to the emulator engine: it owns the emulator handle, creates,
// starts and ends the emulator, sends key presses and the start command to the engine's
// key task, registers and requests the resident tasks for the task objects, takes and
// releases the engine's INFORAM lock, hands over the SD-card folder and receives both
// engine callbacks.
//
// Threads: EmulCallback, TaskCallback and EmulErrorDispatch run on engine threads; every
// other operation runs on the user-interface thread. The handle is written only by
// CreateEmulator and Terminate (user-interface thread) and read from any thread.
#include "JornAppIF.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

class CJRAI_Task;

class CJRAIWrapper {
public:
    // Holds the engine's INFORAM lock for exactly one scope. The lock is recursive for
    // its owner, so a reader may nest inside another.
    class RamAccess {
    public:
        explicit RamAccess(CJRAIWrapper* wrapper);
        RamAccess(const RamAccess&) = delete;
        RamAccess& operator=(const RamAccess&) = delete;
        virtual ~RamAccess();

    private:
        CJRAIWrapper* m_pWrapper;
    };

    CJRAIWrapper();
    CJRAIWrapper(const CJRAIWrapper&) = delete;
    CJRAIWrapper& operator=(const CJRAIWrapper&) = delete;
    // Ends an emulator that still exists, without saving.
    virtual ~CJRAIWrapper();

    // The window id is not used by the engine. False without an engine call when an
    // emulator already exists.
    bool CreateEmulator(uint32_t windowId, const QString& programFolder, const QString& projectFile);
    // The key task's start command; on success the save error is cleared.
    bool StartRequest();
    // press 1 presses the key at (row, column); the states send a release as (0, 0, 0).
    bool Key(int press, uint8_t row, uint8_t column);
    bool CreateResidentTask(CJRAI_Task* task);
    bool RequestTask(CJRAI_Task* task, bool flag);
    void LockInfoRamAccess(bool lock);
    // INFORAM's address, or nullptr while no emulator exists.
    uint8_t* GetInfoRam() const;
    bool SetSDCardPath(const QString& folder);
    bool IsSDCardPathSettingDone();
    // Type 2 saves the calculator state first; any other type ends without saving.
    // Three attempts without delay; after a success the handle is 0 and the result is
    // IsValid(). After three failures: false, and the handle stays.
    bool Terminate(int type);
    // No engine error was reported since the last successful start request.
    bool IsValid();
    void SetSaveError(bool error);

    static uint32_t EmulCallback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context);
    static uint32_t TaskCallback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context);
    uint32_t EmulErrorDispatch(const JRAI_NOTICE_BLOCK* block);

    // The texts of the error notice's cause and error codes.
    static const char* CauseText(int32_t cause);
    static const char* ErrorText(int32_t error);

    // 0 while no emulator exists; INFORAM's address otherwise.
    std::atomic<uintptr_t> m_hEmulator{0};

private:
    std::mutex m_SaveErrorLock; // guards m_fSaveError; never re-entered
    bool m_fSaveError = false;
};
