#pragma once

/*
 * JornAppIF: the emulator engine's interface.
 *
 * The host reaches the engine through the ten operations below, receives notices through
 * callbacks, and exchanges bulk data through INFORAM (layout in InfoRam.h), whose address is
 * the emulator handle. Every operation returns a JRAI_RESULT_* code (0 = success).
 *
 * Threading contract (the host relies on every line of it):
 *  - One emulator per process. One engine worker thread owns the calculator and a
 *    first-in, first-out request queue. Every callback, the emulator callback's create and
 *    terminate errors included, runs on that worker, one at a time, while the engine holds
 *    none of its own locks (state, frame, INFORAM); the calculator waits meanwhile for the
 *    callback's answer.
 *  - No operation runs a callback on the caller's thread and none waits for the queue: a
 *    request copies its block before it returns. Display commands run on the caller.
 *    Besides taking the INFORAM lock, the only waits are bounded by the project's
 *    TerminateGraceMs: JRAI_CreateEmulator waits for its load step, and the three terminate
 *    operations wait for a callback in flight.
 *  - Any operation may be called from inside a callback, even a request of the very task
 *    whose callback is running.
 *  - Once JRAI_TerminateResidentTask(id) has returned 0, no callback of that task starts (one
 *    in flight is awaited, bounded, unless the call comes from inside it). Once a terminate
 *    has returned 0, no callback runs any more and INFORAM is freed.
 *
 * Paths are UTF-8 and may use '/' or '\' as separators.
 */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The emulator handle: the address of INFORAM, valid from create until terminate. */
typedef void* JRAI_HANDLE;

/* The fixed 32-bit constant JRAI_CreateEmulator checks. */
enum { JRAI_ENGINE_CONSTANT = 0x4A524149 };

/* ---- Results of the operations and answers of the callbacks ---- */
enum {
    JRAI_RESULT_SUCCESS = 0,
    JRAI_RESULT_BAD_PARAMETER = 1,
    JRAI_RESULT_OUT_OF_MEMORY = 2,
    JRAI_RESULT_PROJECT_NOT_OPENED = 3,
    JRAI_RESULT_TASK_RUNNING = 4,
    JRAI_RESULT_TASK_NOT_ACTIVE = 5,
    JRAI_RESULT_NO_WINDOW = 6,
    JRAI_RESULT_RETRY = 7,
    JRAI_RESULT_SKIP = 8,
    JRAI_RESULT_CANCEL = 9,
    JRAI_RESULT_NOT_FOUND = 10,
    JRAI_RESULT_BUSY = 11
};

/* ---- Notices ---- */
enum {
    JRAI_NOTICE_DONE = 0,           /* a task's work is done */
    JRAI_NOTICE_EMULATOR_ERROR = 3, /* emulator callback: jnbEmulatorError tells what */
    JRAI_NOTICE_DATA_REQUEST = 7,   /* a paste task asks for data */
    JRAI_NOTICE_PLAY_END = 9,       /* key-log input: the engine ended the play */
    JRAI_NOTICE_BUSY = 10,          /* the calculator started computing */
    JRAI_NOTICE_IDLE = 11           /* the calculator became idle */
};

/* ---- Task ids ---- */
enum {
    JRAI_TASK_DISPLAY = 2,
    JRAI_TASK_KEY = 3,
    JRAI_TASK_JORNTERMINATE = 4, /* never requested */
    JRAI_TASK_KEYLOGSETUP = 5,
    JRAI_TASK_KEYLOGDATAOUT = 6,
    JRAI_TASK_KEYLOGDATAIN = 7,
    JRAI_TASK_GETCOPYDATA = 8,
    JRAI_TASK_SETCOPYDATA = 9,
    JRAI_TASK_DISPLAYCAPTURE = 10, /* created, never requested */
    JRAI_TASK_DIRECTKEY = 11,
    JRAI_TASK_GETSPREADSDATA = 12,
    JRAI_TASK_SETSPREADSDATA = 13,
    JRAI_TASK_CHECK = 14,
    JRAI_TASK_GETSDCARDPATH = 15
};

/* ---- Commands ---- */
enum { JRAI_DISPLAY_RUN = 0, JRAI_DISPLAY_STOP = 1, JRAI_DISPLAY_PAINT = 2, JRAI_DISPLAY_GEOMETRY = 3 };
enum { JRAI_KEY_PRESS = 0, JRAI_KEY_START = 5 };
/* Key-log setup modes (byte 0 of the request block). */
enum { JRAI_KEYLOG_END = 0, JRAI_KEYLOG_RECORD = 1, JRAI_KEYLOG_PLAY = 2 };
/* Terminate modes. */
enum { JRAI_TERMINATE_DIRECT_NO_SAVE = 0, JRAI_TERMINATE_SAVE = 1 };

/* ---- Notice block (256 bytes) ---- */
typedef union JRAI_NOTICE_BLOCK {
    struct {
        int32_t jncVal1; /* task notices: the task id */
        int32_t jncVal2;
    } jnbCommon;
    struct {
        int32_t jneeCause;
        int32_t jneeError;
        char jneeInfo[248]; /* the engine's own text; always zero-ended */
    } jnbEmulatorError;
    struct {
        uint8_t jnlBuffer[256];
    } jnbLarge;
} JRAI_NOTICE_BLOCK;

/* Callbacks: (notice, notice block, context) -> answer. They run on the engine worker. */
typedef uint32_t (*JRAI_CALLBACK)(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context);

/* ---- Request block views (256 bytes each; the engine reads them byte by byte) ---- */
typedef struct JRAI_DISPLAY_REQUEST {
    int32_t command; /* JRAI_DISPLAY_* */
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t window; /* HandleTable window id */
    uint32_t dc;     /* HandleTable painter id (JRAI_DISPLAY_PAINT) */
    uint8_t reserved[228];
} JRAI_DISPLAY_REQUEST;

typedef struct JRAI_KEY_REQUEST {
    int32_t command; /* JRAI_KEY_PRESS or JRAI_KEY_START */
    uint8_t row;     /* key-matrix row (high nibble of the key code) */
    uint8_t column;  /* key-matrix column (low nibble) */
    uint8_t press;   /* 1 press, 0 release */
    uint8_t reserved[249];
} JRAI_KEY_REQUEST;

/* ---- The ten operations ---- */

/* programFolder is not used; projectFile names the project file ("TM214.dlp"). On success
 * *handle receives INFORAM's address. Wrong constant: 1; an emulator exists: 4; the files
 * cannot be loaded: an error notice on the emulator callback, then 3. */
uint32_t JRAI_CreateEmulator(const char* programFolder, const char* projectFile, JRAI_CALLBACK callback,
                             void* context, JRAI_HANDLE* handle, uint32_t engineConstant, uint32_t reserved);
/* Ends the emulator without saving. */
uint32_t JRAI_TerminateEmulator(JRAI_HANDLE handle);
/* Ends the emulator; JRAI_TERMINATE_SAVE writes the RAM images first and reports save errors
 * through the emulator callback before returning. A callback that does not return within
 * the grace time gives JRAI_RESULT_BUSY and leaves everything as it was. */
uint32_t JRAI_TerminateEmulatorEx(JRAI_HANDLE handle, uint32_t mode);
uint32_t JRAI_CreateResidentTask(uint32_t taskId, JRAI_CALLBACK callback, void* context);
/* flag: 0, or 1 (the direct-key task). The block is copied before the call returns. */
uint32_t JRAI_RequestResidentTask(uint32_t taskId, const void* requestBlock, uint32_t flag);
uint32_t JRAI_TerminateResidentTask(uint32_t taskId);
/* Non-resident tasks do not exist in this engine: always JRAI_RESULT_BAD_PARAMETER. */
uint32_t JRAI_RequestTask(uint32_t taskId, const void* requestBlock, JRAI_CALLBACK callback, void* context,
                          uint32_t flag);
/* 1 takes the INFORAM lock (blocking, recursive for its owner), 0 releases it. */
uint32_t JRAI_LockInfoRamAccess(uint32_t lock);
/* Stores the SD-card folder and queues applying it; a missing folder gives 10. */
uint32_t JRAI_SetSDCardPath(const char* folder);
/* 0 once the last folder set has been applied, else JRAI_RESULT_BUSY. */
uint32_t JRAI_IsSDCardPathSettingDone(uint32_t reserved);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(JRAI_NOTICE_BLOCK) == 256);
static_assert(offsetof(JRAI_NOTICE_BLOCK, jnbCommon.jncVal1) == 0);
static_assert(offsetof(JRAI_NOTICE_BLOCK, jnbCommon.jncVal2) == 4);
static_assert(offsetof(JRAI_NOTICE_BLOCK, jnbEmulatorError.jneeCause) == 0);
static_assert(offsetof(JRAI_NOTICE_BLOCK, jnbEmulatorError.jneeError) == 4);
static_assert(offsetof(JRAI_NOTICE_BLOCK, jnbEmulatorError.jneeInfo) == 8);
static_assert(sizeof(JRAI_DISPLAY_REQUEST) == 256);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, command) == 0);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, x) == 4);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, y) == 8);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, width) == 12);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, height) == 16);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, window) == 20);
static_assert(offsetof(JRAI_DISPLAY_REQUEST, dc) == 24);
static_assert(sizeof(JRAI_KEY_REQUEST) == 256);
static_assert(offsetof(JRAI_KEY_REQUEST, command) == 0);
static_assert(offsetof(JRAI_KEY_REQUEST, row) == 4);
static_assert(offsetof(JRAI_KEY_REQUEST, column) == 5);
static_assert(offsetof(JRAI_KEY_REQUEST, press) == 6);
#endif
