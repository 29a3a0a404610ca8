/*
 * Gives engine tests a fresh copy of the installed emulator data in a temporary directory, a
 * recorder for every notice the engine sends, and a fixture whose helpers build request blocks and
 * call the JRAI entry points directly. Recorder::Callback is the function handed to the engine,
 * together with a Context from ContextFor, so each callback arrives tagged with the task id it was
 * registered under. SetUp and TearDown both reset the engine control, so no engine state crosses
 * from one test to the next. Start performs the host's start-up order: create the emulator, create
 * the tasks, send START, request CHECK, arm the data tasks, then wait for idle.
 */
#pragma once

// A private copy of the installed emulator data, a host stand-in that records every
// callback, and helpers that drive the engine the way the host does.
#include "CopyTree.h"
#include "InfoRam.h"
#include "JornAppIF.h"
#include "JornControl.h"
#include "KeyCodes.h"
#include "StandInProject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace enginetest {

// One callback as the recorder saw it; cause, error and info are filled only for an emulator-error
// notice on task 0 and stay 0 and empty for every other notice.
struct Notice {
    int32_t taskId; // 0: emulator callback
    uint32_t notice;
    // Id of the thread that ran the callback, taken inside On.
    std::thread::id thread;
    int32_t cause = 0;
    int32_t error = 0;
    std::string info;
};

// The host side of the callbacks. Handlers run on the engine worker.
class Recorder {
public:
    using Handler = std::function<uint32_t(uint32_t notice, JRAI_NOTICE_BLOCK* block)>;

    // Cookie passed to the engine as the callback context; Callback casts it back to reach On with
    // the task id it was made for.
    struct Context {
        Recorder* recorder;
        int32_t taskId;
    };

    // Has the plain C signature the engine calls; the context is cast without any check, so it
    // must be a pointer returned by ContextFor.
    static uint32_t Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context)
    {
        auto* c = static_cast<Context*>(context);
        return c->recorder->On(c->taskId, notice, block);
    }

    // Creates the context once per task id and returns the same pointer afterwards; the unique_ptr
    // keeps its address fixed while the map grows, which the engine relies on because it keeps the
    // raw pointer. Unlike the other members this takes no lock.
    Context* ContextFor(int32_t taskId)
    {
        auto& slot = m_contexts[taskId];
        if (!slot)
            slot = std::make_unique<Context>(Context{this, taskId});
        return slot.get();
    }

    // Replaces any earlier handler for the task; On copies the handler under the lock, so the
    // change applies from the next callback on.
    void SetHandler(int32_t taskId, Handler handler)
    {
        std::lock_guard lock(m_lock);
        m_handlers[taskId] = std::move(handler);
    }

    // Returns a copy taken under the lock, so callers can walk it while the worker keeps
    // appending.
    std::vector<Notice> Notices() const
    {
        std::lock_guard lock(m_lock);
        return m_notices;
    }
    // Filters one snapshot, so notices that arrive during the loop are not included.
    std::vector<uint32_t> NoticesOf(int32_t taskId) const
    {
        std::vector<uint32_t> out;
        for (const Notice& n : Notices())
            if (n.taskId == taskId)
                out.push_back(n.notice);
        return out;
    }
    // Clears only the recorded notices; handlers and contexts stay in place.
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_notices.clear();
    }

private:
    uint32_t On(int32_t taskId, uint32_t notice, JRAI_NOTICE_BLOCK* block)
    {
        Notice n{taskId, notice, std::this_thread::get_id(), 0, 0, {}};
        // The block is decoded only for an emulator error on task 0; for any other notice it is
        // never read.
        if (taskId == 0 && notice == JRAI_NOTICE_EMULATOR_ERROR) {
            n.cause = block->jnbEmulatorError.jneeCause;
            n.error = block->jnbEmulatorError.jneeError;
            // strnlen caps the read at 248 bytes, so an info field without a terminator is not
            // read past that length.
            n.info.assign(block->jnbEmulatorError.jneeInfo, strnlen(block->jnbEmulatorError.jneeInfo, 248));
        }
        // The handler is copied out under the lock and run after it is released, so a handler that
        // calls Notices does not deadlock and a concurrent SetHandler cannot destroy it mid-call.
        Handler handler;
        {
            std::lock_guard lock(m_lock);
            m_notices.push_back(n);
            auto it = m_handlers.find(taskId);
            if (it != m_handlers.end())
                handler = it->second;
        }
        // With no handler registered for the task, the engine is answered 0.
        return handler ? handler(notice, block) : 0;
    }

    // Mutable so the const readers can lock it.
    mutable std::mutex m_lock;
    std::vector<Notice> m_notices;
    std::map<int32_t, Handler> m_handlers;
    std::map<int32_t, std::unique_ptr<Context>> m_contexts;
};

class EngineFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // Reset comes before anything else so the copy and the project are used by a clean engine.
        jorn::control::Reset();
        ASSERT_TRUE(m_dir.isValid());
        m_data = m_dir.filePath("EmulatorData");
        // Clears any earlier copy so CopyTree writes into an empty tree.
        QDir(m_data).removeRecursively();
        ASSERT_TRUE(CopyTree(QString(RZ_PROGRAM_DIR) + "/Lumbra/EmulatorData", m_data));
        // A failed or partial copy stops the test here instead of at emulator creation.
        ASSERT_TRUE(QFile::exists(m_data + "/INIT/Qelvo2ROMInit.mem"));
        m_sd = m_dir.filePath("SDCard");
        QDir().mkpath(m_sd);
        // Writes the project with only the two defaults WriteProject adds.
        WriteProject({});
    }

    void TearDown() override { jorn::control::Reset(); }

    // The stand-in's project with a short grace to end and a watchdog on the engine's lock,
    // unless given.
    void WriteProject(std::map<std::string, std::string> values, const std::string& faults = {})
    {
        // try_emplace keeps a caller's value: WriteProject({{"TerminateGraceMs", "50"}}) keeps 50
        // and still adds LockWatchdogMs 10000.
        values.try_emplace("TerminateGraceMs", "300");
        values.try_emplace("LockWatchdogMs", "10000");
        ASSERT_TRUE(WriteStandInProject(ProjectFile(), values, faults));
    }

    QString ProjectFile() const { return m_data + "/TM214.dlp"; }

    uint32_t Create()
    {
        // The UTF-8 bytes are held in a local so constData stays valid for the whole call.
        const QByteArray project = ProjectFile().toUtf8();
        // The context for id 0 makes emulator-level notices record under task 0; the handle is
        // written into m_handle.
        return JRAI_CreateEmulator("/unused/", project.constData(), &Recorder::Callback,
                                   m_recorder.ContextFor(0), &m_handle, JRAI_ENGINE_CONSTANT, 0);
    }

    // Reads the handle as a pointer to the info RAM bytes; meaningful only after Create succeeded.
    uint8_t* InfoRam() const { return static_cast<uint8_t*>(m_handle); }

    uint32_t CreateTask(uint32_t id)
    {
        // The context is keyed by the task id, so this task's notices are recorded under that id.
        return JRAI_CreateResidentTask(id, &Recorder::Callback, m_recorder.ContextFor(int32_t(id)));
    }

    static uint32_t Request(uint32_t id, std::initializer_list<uint8_t> bytes = {}, uint32_t flag = 0)
    {
        // Bytes fill the block from offset 0 and every byte after them stays zero.
        uint8_t block[256] = {};
        size_t i = 0;
        for (uint8_t b : bytes)
            block[i++] = b;
        return JRAI_RequestResidentTask(id, block, flag);
    }

    static uint32_t KeyRequest(int32_t command, uint8_t row = 0, uint8_t column = 0, uint8_t press = 0)
    {
        // Value-initialised, so fields not set below are zero; the request goes with flag 0.
        JRAI_KEY_REQUEST block{};
        block.command = command;
        block.row = row;
        block.column = column;
        block.press = press;
        return JRAI_RequestResidentTask(JRAI_TASK_KEY, &block, 0);
    }

    static uint32_t Display(int32_t command, uint32_t window = 0, int w = 128, int h = 64, uint32_t dc = 0,
                            int x = 0, int y = 0)
    {
        // Defaults describe a 128 by 64 area at the origin with window and dc 0.
        JRAI_DISPLAY_REQUEST r{};
        r.command = command;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        r.window = window;
        r.dc = dc;
        return JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &r, 0);
    }

    // What the host does at start: every task created, START, CHECK and the data tasks armed.
    void Start()
    {
        ASSERT_EQ(Create(), 0u);
        for (uint32_t id : {2u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u})
            ASSERT_EQ(CreateTask(id), 0u) << id;
        ASSERT_EQ(KeyRequest(JRAI_KEY_START), 0u);
        ASSERT_EQ(Request(JRAI_TASK_CHECK), 0u);
        // Only these six tasks are armed with a request after CHECK.
        for (uint32_t id : {6u, 8u, 9u, 12u, 13u, 15u})
            ASSERT_EQ(Request(id), 0u);
        ASSERT_TRUE(jorn::control::WaitIdle(5000));
    }

    // A press and a release, as the key pad sends them.
    static void Press(uint8_t code)
    {
        // The code packs the row in its high nibble and the column in its low one: 0x23 gives row
        // 2, column 3; the second request, all zeros, is the release.
        ASSERT_EQ(KeyRequest(JRAI_KEY_PRESS, code >> 4, code & 0xF, 1), 0u);
        ASSERT_EQ(KeyRequest(JRAI_KEY_PRESS, 0, 0, 0), 0u);
    }

    // Waits for idle once, after all presses have been queued.
    static void Keys(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
            Press(code);
        ASSERT_TRUE(jorn::control::WaitIdle(5000));
    }

    static QString Screen() { return jorn::control::ScreenText(); }

    uint32_t Terminate(uint32_t mode = JRAI_TERMINATE_DIRECT_NO_SAVE)
    {
        // Returns the engine's result code unchanged; m_handle is not cleared here.
        return JRAI_TerminateEmulatorEx(m_handle, mode);
    }

    // The temporary directory and everything copied into it go when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_data;
    QString m_sd;
    Recorder m_recorder;
    JRAI_HANDLE m_handle = nullptr;
};

namespace k = jorn::key;

} // namespace enginetest
