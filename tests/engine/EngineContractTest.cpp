// The threading contract the host builds on.
#include "EngineTestSupport.h"

#include <condition_variable>

namespace {

using namespace enginetest;
using jorn::control::WaitIdle;

// Checks the threading rules the engine promises a host: every notice callback runs on one worker
// thread that is not the caller's, request blocks are copied before the request returns, any call
// may be made from inside a callback, and termination keeps queued callbacks from starting. Each
// test starts an emulator through the fixture, drives it with keys and requests, waits with
// WaitIdle for the worker to go idle, and then inspects the recorder's notices and the control
// interface's logs. Handlers set on the recorder run on the worker, so tests that block inside
// them pass state back through a mutex and a condition variable.
class engine_Contract : public EngineFixture {};

TEST_F(engine_Contract, CallbacksRunOnOneWorkerThreadNeverTheCallers)
{
    Start();
    Keys({k::D2, k::Plus, k::D3, k::Exe});
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'5'}, 1), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    const auto notices = m_recorder.Notices();
    ASSERT_GE(notices.size(), 4u); // boot 10, 11, EXE 10, 11, direct key 0
    // The worker id comes from the control interface; it must differ from the test thread, which
    // made every request.
    const auto worker = jorn::control::WorkerThread();
    EXPECT_NE(worker, std::this_thread::get_id());
    for (const Notice& n : notices)
        EXPECT_EQ(n.thread, worker);
    // Exactly two pairs, so the direct-key request adds no check notices of its own.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_CHECK), (std::vector<uint32_t>{10, 11, 10, 11}));
    EXPECT_EQ(jorn::control::AnsText(), "5");
}

TEST_F(engine_Contract, RequestBlocksAreCopiedBeforeTheCallReturns)
{
    Start();
    jorn::control::HoldComputation(true); // keep the worker busy so the copy matters
    ASSERT_EQ(jorn::control::InjectComputation(), true);
    // Only the first byte is set; the request passes length 1, so the rest of the 256-byte block
    // is zero padding.
    uint8_t block[256] = {'7'};
    ASSERT_EQ(JRAI_RequestResidentTask(JRAI_TASK_DIRECTKEY, block, 1), 0u);
    // Overwritten after the call returned but before the held worker could read it; if the engine
    // had kept the pointer, the screen would start with 9 instead of 7.
    block[0] = '9';
    JRAI_KEY_REQUEST key{};
    key.command = JRAI_KEY_PRESS;
    // Key codes pack the row in the high nibble and the column in the low nibble.
    key.row = k::D1 >> 4;
    key.column = k::D1 & 0xF;
    key.press = 1;
    ASSERT_EQ(JRAI_RequestResidentTask(JRAI_TASK_KEY, &key, 0), 0u);
    // Moving the key to D8 after the call must not reach the engine either, since the key request
    // was copied too.
    key.row = k::D8 >> 4;
    key.column = k::D8 & 0xF;
    jorn::control::HoldComputation(false);
    ASSERT_TRUE(WaitIdle(5000));
    // "71" shows that the '7' and D1 were used as they were at request time.
    EXPECT_TRUE(Screen().startsWith("71")) << Screen().toStdString();
    const auto calls = jorn::control::Calls();
    ASSERT_FALSE(calls.empty());
    // The call log keeps its own copy: the byte compared still holds D1's row, not D8's.
    EXPECT_EQ(calls.back().block[4], k::D1 >> 4) << "the log keeps the block as it was";
}

TEST_F(engine_Contract, AnyOperationWorksInsideACallbackEvenReRequestingTheSameTask)
{
    Start();
    // again counts callbacks so that only the first one re-requests; a re-request in every
    // callback would never end.
    int again = 0;
    // 99 is a sentinel that shows whether the lock call ran at all.
    uint32_t lockResult = 99;
    m_recorder.SetHandler(JRAI_TASK_DIRECTKEY, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        if (again++ == 0) {
            EXPECT_EQ(Request(JRAI_TASK_DIRECTKEY, {'4'}, 1), 0u);
            lockResult = JRAI_LockInfoRamAccess(1);
            JRAI_LockInfoRamAccess(0);
            // The query is expected to answer BUSY from inside the callback rather than block the
            // worker.
            EXPECT_EQ(JRAI_IsSDCardPathSettingDone(0), uint32_t(JRAI_RESULT_BUSY));
        }
        return 0u;
    });
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'3'}, 1), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // Two notices: the one for the '3' request and the one for the '4' requested inside the first
    // callback.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).size(), 2u);
    EXPECT_EQ(lockResult, 0u);
    // Both digits arrived, 3 before 4.
    EXPECT_TRUE(Screen().startsWith("34"));
}

TEST_F(engine_Contract, NoCallbackOfATaskStartsAfterItsTermination)
{
    Start();
    jorn::control::HoldComputation(true);
    ASSERT_TRUE(jorn::control::InjectComputation());
    // Five requests queue behind the held computation, so none of their callbacks can run yet.
    for (char ch : std::string("12345"))
        ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {uint8_t(ch)}, 1), 0u);
    // Terminating the task while its requests are still queued must discard them.
    ASSERT_EQ(JRAI_TerminateResidentTask(JRAI_TASK_DIRECTKEY), 0u);
    const size_t before = m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).size();
    jorn::control::HoldComputation(false);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).size(), before);
    // Zero both before and after the release: not one of the five queued callbacks ran.
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(CreateTask(JRAI_TASK_DIRECTKEY), 0u) << "created again after its termination";

    // After terminate no callback runs at all, and the handle is gone.
    m_recorder.Clear();
    // The recorder was just cleared, so any notice seen afterwards would have come after the
    // emulator was terminated.
    ASSERT_EQ(Terminate(), 0u);
    EXPECT_TRUE(m_recorder.Notices().empty());
    // With the emulator gone, requests report that no project is open.
    EXPECT_EQ(Request(JRAI_TASK_CHECK), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED));
    // Terminate() without an argument is expected to end up in the direct no-save mode.
    EXPECT_EQ(jorn::control::LastTerminateMode(), uint32_t(JRAI_TERMINATE_DIRECT_NO_SAVE));
}

TEST_F(engine_Contract, AHeldCallbackMakesTerminateBusyThenALaterAttemptSucceeds)
{
    Start();
    std::mutex lock;
    std::condition_variable cv;
    // entered and release are guarded by lock: entered tells the test the worker is inside the
    // handler, and release lets the handler return.
    bool entered = false;
    bool release = false;
    // The host's paste handler waits for its user-interface thread, which is this one.
    m_recorder.SetHandler(JRAI_TASK_GETCOPYDATA, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        std::unique_lock l(lock);
        entered = true;
        cv.notify_all();
        // Blocks the worker inside the callback until the test sets release.
        cv.wait(l, [&] { return release; });
        return uint32_t(JRAI_RESULT_CANCEL);
    });
    Keys({k::Menu, k::D1}); // RUN
    Press(k::F2);
    {
        std::unique_lock l(lock);
        // Waits up to five seconds for the worker to enter the handler before terminate is probed.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return entered; }));
    }
    EXPECT_TRUE(jorn::control::CallbackInFlight());
    // While the callback is in flight, both the task and the emulator refuse to terminate with
    // BUSY.
    EXPECT_EQ(JRAI_TerminateResidentTask(JRAI_TASK_GETCOPYDATA), uint32_t(JRAI_RESULT_BUSY));
    EXPECT_EQ(Terminate(JRAI_TERMINATE_SAVE), uint32_t(JRAI_RESULT_BUSY));
    // Everything kept: the emulator still answers.
    EXPECT_EQ(JRAI_IsSDCardPathSettingDone(0), uint32_t(JRAI_RESULT_BUSY));
    // No RAM file yet: the refused save-terminate wrote nothing.
    EXPECT_FALSE(QFile::exists(m_data + "/Qelvo2RAM.mem"));
    {
        std::lock_guard l(lock);
        release = true;
    }
    // Released: the handler returns CANCEL and the worker can leave the callback.
    cv.notify_all();
    // The same save-terminate is now expected to succeed and to write the RAM file.
    EXPECT_EQ(Terminate(JRAI_TERMINATE_SAVE), 0u);
    EXPECT_TRUE(QFile::exists(m_data + "/Qelvo2RAM.mem"));
}

TEST_F(engine_Contract, TerminateFromInsideACallbackEndsTheEmulatorWhenItReturns)
{
    Start();
    std::mutex lock;
    std::condition_variable cv;
    // 99 is a sentinel; the handler stores the terminate result under the lock and signals the
    // test.
    uint32_t result = 99;
    m_recorder.SetHandler(JRAI_TASK_DIRECTKEY, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        // Terminates the whole emulator from the worker, inside the first direct-key callback.
        const uint32_t r = JRAI_TerminateEmulatorEx(m_handle, JRAI_TERMINATE_DIRECT_NO_SAVE);
        std::lock_guard l(lock);
        result = r;
        cv.notify_all();
        return 0u;
    });
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'1'}, 1), 0u);
    // Whether this second request is queued before or after the terminate, its callback must never
    // run.
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'2'}, 1), 0u);
    {
        std::unique_lock l(lock);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return result != 99; }));
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Request(JRAI_TASK_CHECK), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED));
    EXPECT_EQ(Create(), 0u) << "a new emulator can start";
    // Only the first direct-key callback ran, and the new emulator added none.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).size(), 1u);
}

} // namespace
