// The ten operations: argument checks, the fault plan, the call log, then the emulator.
#include "JornAppIF.h"

#include "src/CallLog.h"
#include "src/Engine.h"
#include "src/FaultPlan.h"

#include <cstring>

using jorn::CallLog;
using jorn::Engine;
using jorn::FaultPlan;
using jorn::control::Operation;

namespace {

// Adds one record to the call log when recording is on and returns result unchanged, so each
// operation can end with return Logged(...). When text is given, it is copied into the record.
uint32_t Logged(Operation operation, int32_t taskId, const void* block, uint32_t flag, uint32_t result,
                const char* text = nullptr)
{
    if (!CallLog::Instance().Recording())
        return result;
    jorn::control::CallRecord record;
    record.operation = operation;
    record.taskId = taskId;
    if (block) {
        const auto* bytes = static_cast<const uint8_t*>(block);
        // This copies exactly 256 bytes, the request-block size. A non-null block must therefore
        // be at least that long.
        record.block.assign(bytes, bytes + 256);
    }
    record.flag = flag;
    record.result = result;
    record.thread = std::this_thread::get_id();
    if (text)
        record.text = text;
    CallLog::Instance().AddCall(std::move(record));
    return result;
}

// Asks the fault plan for a planned failure code. When one comes back, it replaces the real work.
// taskId defaults to -1 for operations that have no task.
std::optional<uint32_t> Injected(Operation operation, int32_t taskId = -1)
{
    return FaultPlan::Instance().TakeFailure(operation, taskId);
}

} // namespace

extern "C" {

uint32_t JRAI_CreateEmulator(const char* programFolder, const char* projectFile, JRAI_CALLBACK callback,
                             void* context, JRAI_HANDLE* handle, uint32_t engineConstant, uint32_t reserved)
{
    (void)programFolder; // the project file names everything the engine reads
    (void)reserved;
    uint32_t result;
    // The constant and the project file are checked before the engine is touched. Create takes no
    // planned failure, and even a rejected call is logged with the constant as flag.
    if (engineConstant != JRAI_ENGINE_CONSTANT || !projectFile)
        result = JRAI_RESULT_BAD_PARAMETER;
    else
        result = Engine::Create(projectFile, callback, context, handle);
    return Logged(Operation::CreateEmulator, -1, nullptr, engineConstant, result, projectFile);
}

uint32_t JRAI_TerminateEmulatorEx(JRAI_HANDLE handle, uint32_t mode)
{
    uint32_t result;
    auto engine = Engine::Current();
    // The handle must equal the current engine's handle, and mode must be 0 or 1. Argument errors
    // are decided first, so a bad call never reaches the fault plan.
    if (!engine || !handle || handle != engine->Handle() || mode > JRAI_TERMINATE_SAVE)
        result = JRAI_RESULT_BAD_PARAMETER;
    else if (auto code = Injected(Operation::TerminateEmulatorEx))
        result = *code;
    else
        result = engine->Terminate(mode);
    return Logged(Operation::TerminateEmulatorEx, -1, nullptr, mode, result);
}

uint32_t JRAI_TerminateEmulator(JRAI_HANDLE handle)
{
    uint32_t result;
    auto engine = Engine::Current();
    if (!engine || !handle || handle != engine->Handle())
        result = JRAI_RESULT_BAD_PARAMETER;
    else if (auto code = Injected(Operation::TerminateEmulator))
        result = *code;
    else
        result = engine->Terminate(JRAI_TERMINATE_DIRECT_NO_SAVE);
    return Logged(Operation::TerminateEmulator, -1, nullptr, 0, result);
}

uint32_t JRAI_CreateResidentTask(uint32_t taskId, JRAI_CALLBACK callback, void* context)
{
    uint32_t result;
    auto engine = Engine::Current();
    // This layer checks only that an engine exists. The fault plan is asked with the task id, so a
    // planned failure can target one task.
    if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::CreateResidentTask, int32_t(taskId)))
        result = *code;
    else
        result = engine->CreateTask(taskId, callback, context);
    return Logged(Operation::CreateResidentTask, int32_t(taskId), nullptr, 0, result);
}

uint32_t JRAI_RequestResidentTask(uint32_t taskId, const void* requestBlock, uint32_t flag)
{
    uint32_t result;
    auto engine = Engine::Current();
    if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::RequestResidentTask, int32_t(taskId)))
        result = *code;
    else
        result = engine->RequestTask(taskId, static_cast<const uint8_t*>(requestBlock), flag);
    // The request block is logged as the caller passed it. A null block is logged with no bytes.
    return Logged(Operation::RequestResidentTask, int32_t(taskId), requestBlock, flag, result);
}

uint32_t JRAI_TerminateResidentTask(uint32_t taskId)
{
    uint32_t result;
    auto engine = Engine::Current();
    if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::TerminateResidentTask, int32_t(taskId)))
        result = *code;
    else
        result = engine->TerminateTask(taskId);
    return Logged(Operation::TerminateResidentTask, int32_t(taskId), nullptr, 0, result);
}

uint32_t JRAI_RequestTask(uint32_t taskId, const void* requestBlock, JRAI_CALLBACK callback, void* context,
                          uint32_t flag)
{
    (void)callback;
    (void)context;
    // Every task of this engine is resident.
    return Logged(Operation::RequestTask, int32_t(taskId), requestBlock, flag, JRAI_RESULT_BAD_PARAMETER);
}

uint32_t JRAI_LockInfoRamAccess(uint32_t lock)
{
    uint32_t result;
    auto engine = Engine::Current();
    if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::LockInfoRamAccess))
        result = *code;
    else
        result = engine->LockInfoRam(lock);
    return Logged(Operation::LockInfoRamAccess, -1, nullptr, lock, result);
}

uint32_t JRAI_SetSDCardPath(const char* folder)
{
    uint32_t result;
    auto engine = Engine::Current();
    // A null folder is rejected before the engine check, so it gives BAD_PARAMETER even when no
    // emulator exists.
    if (!folder)
        result = JRAI_RESULT_BAD_PARAMETER;
    else if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::SetSDCardPath))
        result = *code;
    else
        result = engine->SetSDCardPath(QString::fromUtf8(folder));
    return Logged(Operation::SetSDCardPath, -1, nullptr, 0, result, folder);
}

uint32_t JRAI_IsSDCardPathSettingDone(uint32_t reserved)
{
    uint32_t result;
    auto engine = Engine::Current();
    if (!engine)
        result = JRAI_RESULT_PROJECT_NOT_OPENED;
    else if (auto code = Injected(Operation::IsSDCardPathSettingDone))
        result = *code;
    else
        result = engine->IsSDCardPathSettingDone();
    // reserved has no effect beyond being logged as the flag.
    return Logged(Operation::IsSDCardPathSettingDone, -1, nullptr, reserved, result);
}

} // extern "C"
