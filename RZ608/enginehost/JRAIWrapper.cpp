/*
 * The wrapper connects the program to the engine's C interface: it creates and ends the emulator,
 * sends key and task requests, locks the engine's information area, and receives the engine's
 * callbacks. The emulator handle is kept in an atomic integer where zero means no emulator;
 * CreateEmulator sets it and a successful Terminate clears it. EmulCallback passes only
 * emulator-error notices on to EmulErrorDispatch, which logs them and sets the save error.
 * StartRequest clears the save error and IsValid reads it, both under m_SaveErrorLock.
 * TaskCallback hands each task notice to the CJRAI_Task that was registered as its context.
 */
#include "enginehost/JRAIWrapper.h"

#include "base/AppDebugLog.h"
#include "enginehost/JRAITask.h"

#include <cstring>
#include <string>

namespace {

// Terminate asks the engine this many times before it reports failure and keeps the handle.
constexpr int kTerminateAttempts = 3;

// The debug lines print addresses with 0x%08x, so only the low 32 bits of a pointer are logged. On
// a 64-bit build two contexts can therefore log the same value.
uint32_t Low32(const void* pointer)
{
    return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

struct CodeText {
    int32_t code;
    const char* text;
};

// Both code-to-text tables are searched only by Lookup, so their order matters only when a code
// appears twice.
constexpr CodeText kCauseTexts[] = {
    {1, "Error loading the project file!"},    {2, "Error loading the model file!"},
    {257, "Error loading the model file!"},    {3, "Error loading the model setup!"},
    {4, "Error updating the model settings!"}, {5, "Error saving the runspace file!"},
    {6, "Error saving the workspace file!"},   {258, "Error saving the model file!"},
};
constexpr const char* kOtherCause = "Error in emulator!";

// Codes missing from this table (for example 8, 18 or 33) get kOtherError.
constexpr CodeText kErrorTexts[] = {
    {0, "OK"},
    {1, "This device driver file cannot be found!"},
    {2, "This device driver file cannot be used in this emulator!"},
    {3, "This device driver is not designed to be used with the processor being emulated!"},
    {4, "There is no processor device driver in the model setup!"},
    {5, "Out of memory!"},
    {6, "The memory needed for this device is already occupied!"},
    {7, "The special device driver type is found more than once!"},
    {10, "This model entry cannot be found!"},
    {11, "This model entry already exists!"},
    {12, "Information is missing in the model entry!"},
    {13, "The name of this model entry is not available in the device drivers loaded!"},
    {14, "Base address setting in model is not correct for this device!"},
    {15, "Base address or size setting in model is not correct for this address!"},
    {16, "The type of this input is not allowed to be connected to the specified output or value!"},
    {17, "The value is not allowed to be assigned to the type of this entry!"},
    {20, "The file cannot be found!"},
    {21, "The drive or folder for the file cannot be found!"},
    {22, "The file is already in use by another program!"},
    {23, "Access to the file or folder is denied!"},
    {24, "Error occurred while writing to the file!"},
    {25, "Error occurred while reading from the file!"},
    {26, "Other file error!"},
    {27, "The drive, folder, or file name is not correct!"},
    {28, "The file already exists!"},
    {29, "The file is write protected!"},
    {30, "The numeric value is incorrect!"},
    {31, "The clock frequency or divider is incorrect!"},
    {32, "The chip select address or size is incorrect!"},
    {40, "The format of the file is incorrect!"},
    {41, "The following keyword in the file is incorrect!"},
    {42, "The first line in the file is not the expected signature line!"},
    {43, "This file is empty!"},
    {50, "This function cannot be used now!"},
    {51, "Program execution mode must be set for this function to work!"},
    {52, "There is no memory assigned for the address where data is to be loaded!"},
    {53, "Cannot assign a value to this type of variable!"},
};
constexpr const char* kOtherError = "Unknown error!";

// Scans the table in order and returns the first entry whose code matches, or other when none
// does. For example, cause 257 gives "Error loading the model file!" and cause 7 gives
// kOtherCause.
template <size_t N> const char* Lookup(const CodeText (&table)[N], int32_t code, const char* other)
{
    for (const CodeText& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    return other;
}

} // namespace

// ---------------------------------------------------------------- RamAccess

CJRAIWrapper::RamAccess::RamAccess(CJRAIWrapper* wrapper) : m_pWrapper(wrapper)
{
    // A null wrapper neither locks nor, in the destructor, unlocks, so every lock has a matching
    // unlock.
    if (m_pWrapper)
        m_pWrapper->LockInfoRamAccess(true);
}

CJRAIWrapper::RamAccess::~RamAccess()
{
    if (m_pWrapper)
        m_pWrapper->LockInfoRamAccess(false);
}

// ---------------------------------------------------------------- lifetime

CJRAIWrapper::CJRAIWrapper() = default;

// Any type other than 2 ends the emulator without saving. With no emulator, Terminate returns at
// once.
CJRAIWrapper::~CJRAIWrapper()
{
    Terminate(1);
}

bool CJRAIWrapper::CreateEmulator(uint32_t windowId, const QString& programFolder, const QString& projectFile)
{
    (void)windowId;
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALL);
    // A wrapper holds at most one emulator, and a second create fails without calling the engine.
    // windowId is not used.
    if (m_hEmulator.load() != 0)
        return false;
    const QByteArray folder = programFolder.toUtf8();
    const QByteArray project = projectFile.toUtf8();
    AppDebugLog().Log("JRAI_CreateEmulator( %s , %s , ...)\n", folder.constData(), project.constData());
    JRAI_HANDLE handle = nullptr;
    const uint32_t result =
        JRAI_CreateEmulator(folder.constData(), project.constData(), &CJRAIWrapper::EmulCallback, this,
                            &handle, JRAI_ENGINE_CONSTANT, 0);
    // A null handle is refused even when the engine reports success, because a stored zero would
    // mean "no emulator".
    if (result != JRAI_RESULT_SUCCESS || !handle)
        return false;
    m_hEmulator.store(reinterpret_cast<uintptr_t>(handle));
    return true;
}

// Sends the start command to the key task. Only on success is the save error cleared, so IsValid
// then reports only errors raised after this start.
bool CJRAIWrapper::StartRequest()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALL);
    JRAI_KEY_REQUEST block{};
    block.command = JRAI_KEY_START;
    if (JRAI_RequestResidentTask(JRAI_TASK_KEY, &block, 0) != JRAI_RESULT_SUCCESS)
        return false;
    SetSaveError(false);
    return true;
}

bool CJRAIWrapper::Key(int press, uint8_t row, uint8_t column)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALL | LOGFLAG_KEYREQUEST);
    AppDebugLog().Log("CJRAIWrapper::Key(%d , 0x%02x, 0x%02x)->", press, row, column);
    JRAI_KEY_REQUEST block{};
    block.command = JRAI_KEY_PRESS;
    block.row = row;
    block.column = column;
    // press is cut to a byte, so 1 stays 1 but 256 would be sent as 0.
    block.press = uint8_t(press);
    const uint32_t result = JRAI_RequestResidentTask(JRAI_TASK_KEY, &block, 0);
    if (result == JRAI_RESULT_SUCCESS) {
        AppDebugLog().Log("(TRUE)\n");
        return true;
    }
    AppDebugLog().Log("(FALSE)[0x%08x]\n", result);
    return false;
}

// The task itself becomes the callback context, and TaskCallback casts it back to CJRAI_Task. The
// engine may call it on its own thread for as long as the task stays registered.
bool CJRAIWrapper::CreateResidentTask(CJRAI_Task* task)
{
    if (!task)
        return false;
    const int32_t id = task->GetTaskID();
    if (JRAI_CreateResidentTask(uint32_t(id), &CJRAIWrapper::TaskCallback, task) != JRAI_RESULT_SUCCESS)
        return false;
    AppDebugLog().Log("JRAI_CreateResidentTask (0x%08x) success \n", uint32_t(id));
    return true;
}

bool CJRAIWrapper::RequestTask(CJRAI_Task* task, bool flag)
{
    if (!task)
        return false;
    // The task lock stays held during the engine call, so the request block cannot change while
    // the engine reads it. Resident tasks use the callback given at registration, while other
    // tasks pass TaskCallback and the context with each request.
    std::lock_guard lock(task->m_Lock);
    const auto id = uint32_t(task->GetTaskID());
    uint32_t result;
    if (task->m_bResident)
        result = JRAI_RequestResidentTask(id, task->RequestBlockData(), flag ? 1 : 0);
    else
        result =
            JRAI_RequestTask(id, task->RequestBlockData(), &CJRAIWrapper::TaskCallback, task, flag ? 1 : 0);
    return result == JRAI_RESULT_SUCCESS;
}

// The engine's result is ignored; callers such as RamAccess cannot tell whether the lock was
// taken.
void CJRAIWrapper::LockInfoRamAccess(bool lock)
{
    (void)JRAI_LockInfoRamAccess(lock ? 1 : 0);
}

// The stored handle value is used directly as the address of the information area, so the result
// is nullptr when no emulator exists.
uint8_t* CJRAIWrapper::GetInfoRam() const
{
    return reinterpret_cast<uint8_t*>(m_hEmulator.load());
}

bool CJRAIWrapper::SetSDCardPath(const QString& folder)
{
    return JRAI_SetSDCardPath(folder.toUtf8().constData()) == JRAI_RESULT_SUCCESS;
}

bool CJRAIWrapper::IsSDCardPathSettingDone()
{
    return JRAI_IsSDCardPathSettingDone(0) == JRAI_RESULT_SUCCESS;
}

// Only type 2 saves. Without an emulator the result is true. After a successful end the handle is
// zeroed and IsValid decides the result, so an error notice raised while ending, for example cause
// 258, makes the result false even though the emulator has ended. After three failed attempts the
// handle is kept, so the call can be repeated.
bool CJRAIWrapper::Terminate(int type)
{
    const uintptr_t handle = m_hEmulator.load();
    if (handle == 0)
        return true;
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALL);
    const bool save = type == 2;
    const uint32_t mode = save ? JRAI_TERMINATE_SAVE : JRAI_TERMINATE_DIRECT_NO_SAVE;
    for (int attempt = 0; attempt < kTerminateAttempts; ++attempt) {
        const uint32_t result = JRAI_TerminateEmulatorEx(reinterpret_cast<JRAI_HANDLE>(handle), mode);
        AppDebugLog().Log(save ? "JRAI_TerminateEmulatorEx(JRAI_TERMINATE_SAVE) <- 0x%08x\n"
                               : "JRAI_TerminateEmulatorEx(JRAI_TERMINATE_DIRECT_NO_SAVE) <- 0x%08x\n",
                          result);
        if (result == JRAI_RESULT_SUCCESS) {
            m_hEmulator.store(0);
            return IsValid();
        }
    }
    return false;
}

bool CJRAIWrapper::IsValid()
{
    // Read under the same lock that SetSaveError uses, because error notices set the flag from the
    // engine's callback.
    std::lock_guard lock(m_SaveErrorLock);
    AppLog(LOGFLAG_WRAPPER, "CJRAIWrapper::IsValid()<-> m_fSaveError = %d\n", m_fSaveError ? 1 : 0);
    return !m_fSaveError;
}

void CJRAIWrapper::SetSaveError(bool error)
{
    std::lock_guard lock(m_SaveErrorLock);
    m_fSaveError = error;
    AppLog(LOGFLAG_WRAPPER, "CJRAIWrapper::SetSaveError()<-> %d\n", error ? 1 : 0);
}

// ---------------------------------------------------------------- callbacks

uint32_t CJRAIWrapper::EmulCallback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context)
{
    // Every notice except an emulator error that has both a context and a block is answered with
    // 0. The context is the wrapper given to JRAI_CreateEmulator.
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    AppDebugLog().Log("CJRAIWrapper::EmulCallback()-> Notice  = 0x%08x\n", notice);
    uint32_t answer = 0;
    if (notice == JRAI_NOTICE_EMULATOR_ERROR && context && block)
        answer = static_cast<CJRAIWrapper*>(context)->EmulErrorDispatch(block);
    AppDebugLog().Log("CJRAIWrapper::EmulCallback()<- retVal  = 0x%08x\n", answer);
    return answer;
}

uint32_t CJRAIWrapper::TaskCallback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context)
{
    // A missing context, or an exception thrown by the task, gives the answer 0.
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    AppDebugLog().Log("CJRAIWrapper::TaskCallback() -> Notice = 0x%08x / pContext = 0x%08x\n", notice,
                      Low32(context));
    uint32_t answer = 0;
    if (context) {
        // No exception may cross into the engine; a task that failed this way answers 0.
        try {
            answer = static_cast<CJRAI_Task*>(context)->Callback(notice, block);
        } catch (...) {
            answer = 0;
        }
    }
    AppDebugLog().Log("CJRAIWrapper::TaskCallback() <- 0x%08x\n", answer);
    return answer;
}

// Logs the cause, error and info texts and sets the save error before answering, so a later
// IsValid or Terminate sees the failure. Cause 258 is answered JRAI_RESULT_SKIP and every other
// cause JRAI_RESULT_SUCCESS.
uint32_t CJRAIWrapper::EmulErrorDispatch(const JRAI_NOTICE_BLOCK* block)
{
    if (!block)
        return 0;
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_WRAPPER);
    const int32_t cause = block->jnbEmulatorError.jneeCause;
    const int32_t error = block->jnbEmulatorError.jneeError;
    // The engine's text need not end within its field: read at most the field.
    const char* info = block->jnbEmulatorError.jneeInfo;
    const std::string infoText(info, strnlen(info, sizeof block->jnbEmulatorError.jneeInfo));
    AppDebugLog().Log("CJRAIWrapper::EmulErrorDispatch()->\n");
    AppDebugLog().Log("  %s\n", CauseText(cause));
    AppDebugLog().Log("  %s\n", ErrorText(error));
    AppDebugLog().Log("  %s\n", infoText.c_str());
    SetSaveError(true);
    return cause == 258 ? JRAI_RESULT_SKIP : JRAI_RESULT_SUCCESS;
}

// Unknown causes give kOtherCause, so the result is never null.
const char* CJRAIWrapper::CauseText(int32_t cause)
{
    return Lookup(kCauseTexts, cause, kOtherCause);
}

// Unknown error codes give kOtherError, so the result is never null.
const char* CJRAIWrapper::ErrorText(int32_t error)
{
    return Lookup(kErrorTexts, error, kOtherError);
}
