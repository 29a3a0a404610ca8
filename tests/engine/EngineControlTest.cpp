// The control additions the key-log playback tests drive the engine with: injected busy
// and play notices, refused or held-back mode changes, the keys the engine received, the
// callback the worker waits in, and the screen's text rows.
#include "EngineTestSupport.h"

#include "HandleTable.h"
#include "PumpUntil.h"

#include <QWidget>
#include <algorithm>
#include <future>

namespace {

using namespace enginetest;
using jorn::control::KeySource;
using jorn::control::ReceivedKey;
using jorn::control::WaitIdle;
using P = std::pair<int32_t, uint32_t>;

// Exercises the control interface's test hooks on a running emulator: injected check-busy and play
// notices, refused and held-back mode-change confirmations, the log of keys the engine received,
// the screen's text rows, the callback the worker is waiting in, the switch that turns the logs on
// and off, and a refused create that must still end its worker thread. Tests issue requests, wait
// for idle, and compare the (task id, notice) pairs recorded since a mark against the expected
// order. After Reset nothing can be injected any more, so a test that resets must Start again
// before it makes requests.
class engine_Control : public EngineFixture {
protected:
    // Returns the recorded notices from index from onward as (task id, notice) pairs; a mark taken
    // before a step isolates what that step produced, and a from at or past the end gives an empty
    // list.
    std::vector<P> Sequence(size_t from = 0) const
    {
        std::vector<P> out;
        const auto notices = m_recorder.Notices();
        for (size_t i = from; i < notices.size(); ++i)
            out.emplace_back(notices[i].taskId, notices[i].notice);
        return out;
    }
};

TEST_F(engine_Control, InjectedBusyAndPlayNoticesReachTheirTasksInOrder)
{
    Start();
    // The mark is taken after boot, so only the injected notices are compared.
    const size_t mark = m_recorder.Notices().size();
    EXPECT_TRUE(jorn::control::InjectCheckBusy(true));
    EXPECT_TRUE(jorn::control::InjectPlayNotice(JRAI_NOTICE_BUSY));
    EXPECT_TRUE(jorn::control::InjectCheckBusy(false));
    EXPECT_TRUE(jorn::control::InjectPlayNotice(JRAI_NOTICE_PLAY_END));
    EXPECT_FALSE(jorn::control::InjectPlayNotice(JRAI_NOTICE_DONE)) << "only 9 and 10 are play notices";
    ASSERT_TRUE(WaitIdle(5000));
    // Check-busy reports land on task 14 as 10 and then 11, and play notices land on task 7 with
    // their own codes, all interleaved in injection order.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{14, 10}, {7, 10}, {14, 11}, {7, 9}}));
    EXPECT_FALSE(jorn::control::IsComputing()) << "an injected report does not make the calculator compute";

    jorn::control::Reset();
    EXPECT_FALSE(jorn::control::InjectCheckBusy(true)) << "nothing to inject into without an emulator";
}

TEST_F(engine_Control, ARefusedModeChangeChangesNothingAndTheNextOneIsConfirmed)
{
    Start();
    // Only the next mode change is refused, and BUSY is its result.
    jorn::control::RefuseModeChange(1, JRAI_RESULT_BUSY);
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), uint32_t(JRAI_RESULT_BUSY));
    ASSERT_TRUE(WaitIdle(5000));
    // A refused change sends no confirmation notice.
    EXPECT_TRUE(m_recorder.NoticesOf(JRAI_TASK_KEYLOGSETUP).empty());
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), uint32_t(JRAI_RESULT_TASK_NOT_ACTIVE))
        << "the refused play mode was not taken";

    // The identical request now goes through and is confirmed with notice 0.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_KEYLOGSETUP), (std::vector<uint32_t>{0}));
}

TEST_F(engine_Control, AHeldConfirmationComesAfterTheRequestsQueuedMeanwhile)
{
    Start();
    // Confirmations are held back, but the mode changes themselves still take effect.
    jorn::control::HoldModeConfirmation(true);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_END}), 0u);
    ASSERT_TRUE(WaitIdle(5000)) << "a held confirmation does not keep the engine busy";
    EXPECT_TRUE(m_recorder.NoticesOf(JRAI_TASK_KEYLOGSETUP).empty());
    // Both confirmations are kept and neither has been delivered.
    EXPECT_EQ(jorn::control::HeldModeConfirmations(), 2);
    EXPECT_EQ(InfoRam()[INFORAM_bootinfo_KEYLOGMODE], JRAI_KEYLOG_END) << "the modes themselves were applied";

    // A third held confirmation, then a key-log input that is accepted because play mode is active
    // again.
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // The mark comes after the input's own notices, so only the released confirmations are
    // compared.
    const size_t mark = m_recorder.Notices().size();
    jorn::control::HoldModeConfirmation(false);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(jorn::control::HeldModeConfirmations(), 0);
    // Releasing the hold delivers all three kept confirmations on task 5, after the input that was
    // queued meanwhile.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{5, 0}, {5, 0}, {5, 0}}));

    // Without the hold a confirmation comes at once again.
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_END}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // The three released confirmations plus this immediate one make four in all.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_KEYLOGSETUP).size(), 4u);
}

TEST_F(engine_Control, ResetDropsTheHoldAndWhatItKept)
{
    Start();
    jorn::control::HoldModeConfirmation(true);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_RECORD}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // Reset while a confirmation is held; Clear and Start then give a fresh recorder and emulator.
    jorn::control::Reset();
    m_recorder.Clear();
    Start();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_RECORD}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // The new emulator confirms at once, so neither the hold nor the kept confirmation survived
    // Reset.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_KEYLOGSETUP), (std::vector<uint32_t>{0}));
    EXPECT_EQ(jorn::control::HeldModeConfirmations(), 0);
}

TEST_F(engine_Control, ReceivedKeysListPressesAndPlayedKeysInRequestOrder)
{
    Start();
    // Empties the logs so that only this test's keys are listed.
    jorn::control::ClearLogs();
    Keys({k::D1, k::Plus});
    // Refused because play mode is not on yet, so this D2 must not appear among the received keys.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D2}), uint32_t(JRAI_RESULT_TASK_NOT_ACTIVE));
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D2}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::Exe}), 0u);
    ASSERT_TRUE(WaitIdle(5000));

    // Releases and refused requests are not keys the engine received.
    EXPECT_EQ(jorn::control::ReceivedKeys(), (std::vector<ReceivedKey>{{KeySource::KeyTask, k::D1},
                                                                       {KeySource::KeyTask, k::Plus},
                                                                       {KeySource::KeyLogInput, k::D2},
                                                                       {KeySource::KeyLogInput, k::Exe}}));
    // Filtering by source keeps the request order within each source.
    EXPECT_EQ(jorn::control::ReceivedKeyCodes(KeySource::KeyLogInput), (std::vector<uint8_t>{k::D2, k::Exe}));
    EXPECT_EQ(jorn::control::ReceivedKeyCodes(KeySource::KeyTask), (std::vector<uint8_t>{k::D1, k::Plus}));

    // The rows are the screen text's first seven lines.
    const QStringList rows = jorn::control::TextRows();
    ASSERT_EQ(rows.size(), 7);
    // The joined rows, each followed by a newline, form a prefix of the screen text.
    EXPECT_TRUE(Screen().startsWith(rows.join(u'\n') + u'\n'));
    // The result 3 of 1+2 stands on a row of its own with only spaces around it.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& row) {
        return row.trimmed() == "3";
    })) << Screen().toStdString();

    jorn::control::ClearLogs();
    EXPECT_TRUE(jorn::control::ReceivedKeys().empty());
    jorn::control::Reset();
    // After Reset there is no screen, so there are no rows.
    EXPECT_TRUE(jorn::control::TextRows().isEmpty());
}

TEST_F(engine_Control, RequestsWhileACallbackWaitsAreHandledInOrderAfterIt)
{
    Start();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // No callback is waiting yet.
    EXPECT_FALSE(jorn::control::WaitingCallback());
    EXPECT_FALSE(jorn::control::WorkerWaitsOnTask());

    // The first played key's callback waits, like a host task waiting for its event.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // first makes only the first DONE notice wait; later notices return at once.
    bool first = true;
    m_recorder.SetHandler(JRAI_TASK_KEYLOGDATAIN,
                          [&, released](uint32_t notice, JRAI_NOTICE_BLOCK*) -> uint32_t {
                              if (notice == JRAI_NOTICE_DONE && first) {
                                  first = false;
                                  entered.set_value();
                                  // The wait is bounded at ten seconds so that a failing test
                                  // cannot hang.
                                  released.wait_for(std::chrono::seconds(10));
                              }
                              return 0;
                          });
    const size_t mark = m_recorder.Notices().size();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), 0u);
    // Blocks the test until the worker has entered the handler.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    const auto wait = jorn::control::WaitingCallback();
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->taskId, JRAI_TASK_KEYLOGDATAIN);
    EXPECT_EQ(wait->notice, uint32_t(JRAI_NOTICE_DONE));
    EXPECT_TRUE(jorn::control::WorkerWaitsOnTask());
    // The engine does not count as idle while the worker waits in a callback.
    EXPECT_FALSE(WaitIdle(0));

    // These three requests arrive while the worker is held; they must run only after the callback
    // returns, and in this order.
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::Plus}), 0u);
    EXPECT_TRUE(jorn::control::InjectPlayNotice(JRAI_NOTICE_PLAY_END));
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_END}), 0u);
    release.set_value();
    ASSERT_TRUE(WaitIdle(5000));

    // D1's notice, then Plus, the injected play end and the setup confirmation, in request order.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{7, 0}, {7, 0}, {7, 9}, {5, 0}}));
    EXPECT_FALSE(jorn::control::WaitingCallback());
    EXPECT_FALSE(jorn::control::WorkerWaitsOnTask());
}

// The log is the control interface's: with recording off (as in the program) calls,
// callbacks, keys and invalidations leave nothing behind; switched on they are kept.
TEST_F(engine_Control, TheLogsKeepNothingWhileRecordingIsOff)
{
    // Recording is turned off before Start, so even the boot leaves nothing in the logs.
    jorn::control::Record(false);
    Start();
    // A live screen window, so that every change invalidates it.
    QWidget screen;
    screen.resize(128, 64);
    // Registers the widget so that the display task can find it by id.
    const uint32_t window = HandleTable::Instance().RegisterWindow(&screen);
    ASSERT_EQ(Display(JRAI_DISPLAY_GEOMETRY, window), 0u);
    ASSERT_EQ(Display(JRAI_DISPLAY_RUN), 0u);
    Keys({k::D1, k::Plus, k::D2, k::Exe});
    EXPECT_TRUE(jorn::control::Calls().empty());
    EXPECT_TRUE(jorn::control::Callbacks().empty());
    EXPECT_TRUE(jorn::control::ReceivedKeys().empty());
    EXPECT_TRUE(jorn::control::Invalidations().empty());

    jorn::control::Record(true);
    Keys({k::D1});
    EXPECT_FALSE(jorn::control::Calls().empty());
    EXPECT_EQ(jorn::control::ReceivedKeyCodes(KeySource::KeyTask), std::vector<uint8_t>{k::D1});
    // Invalidations do not arrive at once, so the test pumps events until one is logged and gives
    // up after 5000.
    EXPECT_TRUE(PumpUntil([] { return !jorn::control::Invalidations().empty(); }, 5000))
        << "the window is invalidated once the log records";
    // Stops the live display before the window id is released and the widget goes out of scope.
    ASSERT_EQ(Display(JRAI_DISPLAY_STOP), 0u);
    HandleTable::Instance().UnregisterWindow(window);
}

// Counts this process's threads by listing the directories under /proc/self/task, which holds one
// per thread on Linux.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A create refused after the load asks the worker to stop while the worker may be just
// about to wait: the worker still sees the request, ends, and is joined.
TEST_F(engine_Control, ACreateRefusedAfterTheLoadEndsItsWorker)
{
    // The baseline is taken before the create, so a worker that was never joined would show up as
    // one extra thread.
    const int threads = ThreadCount();
    jorn::control::FailNext(jorn::control::Operation::CreateEmulator, -1, JRAI_RESULT_BUSY);
    // Delays the worker just before its idle wait, widening the window in which the stop request
    // could be missed.
    jorn::control::StallBeforeIdleWait(300);
    EXPECT_EQ(Create(), uint32_t(JRAI_RESULT_BUSY));
    // The count is back to the baseline, so the worker ended and was joined.
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(Create(), 0u) << "a new emulator can be made";
}

} // namespace
