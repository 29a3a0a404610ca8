// The state machine as owner of the emulator: start with its waits, stop, the shared
// area's accessors, and what happens to task messages that outlive their tasks.
#include "EngineHostSupport.h"

#include "FakeMessageBoxes.h"

#include <cstring>

namespace {

using namespace enginehost;

// Fixture for tests that build their own CStateDiagram, either lazily through Diagram() or by
// replacing m_diagram in each loop case. Each case calls jorn::control::Reset first, so calls,
// failures and boot values recorded by the previous case do not leak into its counts.
class enginehost_Diagram : public EngineHostTest {
protected:
    // Start's waits, counted; a look waits (bounded) for the calculator to become idle
    // unless the test decides otherwise.
    struct Waits {
        // Counts CheckRetry waits. In the cases below, four refusals give four retries and five
        // refusals also give four, so a retry wait comes only between two check attempts.
        int retries = 0;
        // Counts every other kind of wait. In the test where the calculator never becomes idle,
        // this count reaches 499 before Start gives up.
        int looks = 0;
    };
    // Installs a default StartTiming plus a wait hook, so m_diagram must exist before this call.
    // The lambda copies onLook but holds waits by reference, so waits must outlive the Start that
    // runs the hook. Without onLook, a look blocks up to 5000 ms for the check task to go idle, so
    // a normal start ends on an early look.
    void CountWaits(Waits& waits, std::function<void(int look, CJRAI_Task_CHECK*)> onLook = {})
    {
        m_diagram->SetStartTiming(StartTiming{},
                                  [&waits, onLook](StartWait what, int, CJRAI_Task_CHECK* check) {
                                      // A retry is only counted; returning at once without
                                      // sleeping makes the check attempts run back to back.
                                      if (what == StartWait::CheckRetry) {
                                          ++waits.retries;
                                          return;
                                      }
                                      // The count is raised before onLook sees it, so looks are
                                      // numbered from 1; idleAt = 300 therefore means the 300th
                                      // look.
                                      ++waits.looks;
                                      if (onLook)
                                          onLook(waits.looks, check);
                                      else
                                          check->WaitIdle(5000);
                                  });
    }

    // Creates the state machine on first use without starting it, for tests that probe it before
    // Start or without Start.
    CStateDiagram& Diagram()
    {
        if (!m_diagram)
            m_diagram = std::make_unique<CStateDiagram>();
        return *m_diagram;
    }
};

// Returns the recorded engine calls as (operation, task id) pairs, with every LockInfoRamAccess
// removed, so the exact-order comparison below covers only the setup calls.
std::vector<std::pair<Operation, int32_t>> EngineCallsWithoutLocks()
{
    std::vector<std::pair<Operation, int32_t>> out;
    for (const auto& call : jorn::control::Calls()) {
        if (call.operation != Operation::LockInfoRamAccess)
            out.emplace_back(call.operation, call.taskId);
    }
    return out;
}

TEST_F(enginehost_Diagram, StartCallsTheEngineInOrderHandsOverTheStartUpValuesAndEndsInStop)
{
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QString("AD%1.v1a").arg(i);
    // These values are set before Start so that they reach the engine as its boot values, which
    // BootValuesRead checks below.
    Diagram().SetFirstStart(1);
    Diagram().SetABSMark(0x42);
    Diagram().SetAddinLoad(true);
    Diagram().SetAddinNames(eleven);
    // Of the eleven names given, only ten are kept; the log line and boot.addinNames.size() both
    // show 10.
    EXPECT_EQ(LogCount("CStateDiagram::SetAddinNames( 11 ) -> 10\n"), 1u);

    ASSERT_EQ(StartDiagram(), 0u);

    // The expected order is: the emulator (recorded with task id -1), the start key request, the
    // check task created and then requested, then six resident tasks, each created before it is
    // requested.
    std::vector<std::pair<Operation, int32_t>> expected{
        {Operation::CreateEmulator, -1},
        {Operation::RequestResidentTask, JRAI_TASK_KEY},
        {Operation::CreateResidentTask, JRAI_TASK_CHECK},
        {Operation::RequestResidentTask, JRAI_TASK_CHECK},
    };
    for (int32_t id : {JRAI_TASK_KEYLOGDATAOUT, JRAI_TASK_GETCOPYDATA, JRAI_TASK_SETCOPYDATA,
                       JRAI_TASK_GETSPREADSDATA, JRAI_TASK_SETSPREADSDATA, JRAI_TASK_GETSDCARDPATH}) {
        expected.emplace_back(Operation::CreateResidentTask, id);
        expected.emplace_back(Operation::RequestResidentTask, id);
    }
    EXPECT_EQ(EngineCallsWithoutLocks(), expected);
    EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEY).at(0).block[0], JRAI_KEY_START);
    EXPECT_EQ(m_diagram->GetStateID(), STATE_STOP);
    EXPECT_TRUE(m_diagram->IsReady());
    EXPECT_FALSE(m_diagram->IsEmulatorBusy());

    const std::string log = LogText();
    EXPECT_NE(log.find("JRAI_CreateEmulator( " + m_settings.ProgramFolderPath().toStdString() + " , "),
              std::string::npos);
    // The program folder passed to CreateEmulator ends with a slash, so the log prefix above is
    // the folder followed directly by " , ".
    EXPECT_EQ(m_settings.ProgramFolderPath().back(), '/');
    EXPECT_NE(log.find("エミュレータセットアップOK\n"), std::string::npos);
    // Written in two pieces; an engine thread's line may come between them.
    EXPECT_NE(log.find("DecisionState OldState(0) -> "), std::string::npos);
    EXPECT_NE(log.find("DecisionState NewState(1)\n"), std::string::npos);

    const auto boot = jorn::control::BootValuesRead();
    EXPECT_TRUE(boot.read);
    EXPECT_EQ(boot.firstStart, 1);
    EXPECT_EQ(boot.absMark, 0x42);
    EXPECT_EQ(boot.executeFlag, 1);
    EXPECT_EQ(boot.addinNames.size(), 10u);
    // The busy and idle reports of the start waited in the queue and were handled after it.
    const auto checks = m_receiver->RecordsOf(WM_APP_TASK_CHECK);
    // There are exactly two reports, busy then idle, and the idle one is handled when the state
    // machine is already in Stop.
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].notice, uint32_t(JRAI_NOTICE_BUSY));
    EXPECT_EQ(checks[1].notice, uint32_t(JRAI_NOTICE_IDLE));
    EXPECT_EQ(checks[1].state, STATE_STOP);
}

TEST_F(enginehost_Diagram, TheCheckRequestIsTriedFiveTimes)
{
    struct Case {
        int refusals;
        uint32_t result;
        int retries;
    };
    // Worked example: four refusals leave the fifth attempt to succeed with result 0; five
    // refusals use up every attempt, and Start returns STATE_E_START. Both cases wait four
    // retries.
    for (const Case& c : {Case{4, 0, 4}, Case{5, STATE_E_START, 4}}) {
        SCOPED_TRACE(c.refusals);
        jorn::control::Reset();
        m_diagram = std::make_unique<CStateDiagram>();
        Waits waits;
        CountWaits(waits);
        jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_CHECK, JRAI_RESULT_BUSY,
                                c.refusals);

        EXPECT_EQ(StartDiagram(), c.result);

        EXPECT_EQ(waits.retries, c.retries);
        const bool failed = c.result != 0;
        // The retry log line appears only when every attempt was refused.
        EXPECT_EQ(LogCount("リトライ m_p00->Request(0)\n"), failed ? 1u : 0u);
        EXPECT_EQ(m_diagram->IsReady(), !failed);
        EXPECT_EQ(m_diagram->GetStateID(), failed ? 0 : STATE_STOP);
        // A failed start ends the emulator without saving and clears its handle, and the state
        // stays 0 with the machine not ready.
        if (failed) {
            EXPECT_EQ(m_diagram->GetWrapper().m_hEmulator.load(), 0u);
            EXPECT_EQ(jorn::control::LastTerminateMode(), uint32_t(JRAI_TERMINATE_DIRECT_NO_SAVE));
        }
        m_diagram.reset();
    }
}

TEST_F(enginehost_Diagram, StartLooksUpTo499TimesForAnIdleCalculator)
{
    struct Case {
        int idleAt; // 0: never
        uint32_t result;
        int looks;
    };
    // Worked example: with idleAt 300, the 300th look delivers idle and Start succeeds after
    // exactly 300 looks; with 0, no look matches and Start fails after 499.
    for (const Case& c : {Case{300, 0, 300}, Case{0, STATE_E_START, 499}}) {
        SCOPED_TRACE(c.idleAt);
        jorn::control::Reset();
        // With this set, the engine never reports idle by itself, so only the idle report injected
        // by the hook can end the looking.
        jorn::control::SetBootNeverIdle(true);
        m_diagram = std::make_unique<CStateDiagram>();
        Waits waits;
        CountWaits(waits, [&](int look, CJRAI_Task_CHECK* check) {
            if (look == c.idleAt) {
                // The idle report, as the engine thread would give it.
                JRAI_NOTICE_BLOCK block{};
                check->Callback(JRAI_NOTICE_IDLE, &block);
            }
        });

        EXPECT_EQ(StartDiagram(false), c.result);

        EXPECT_EQ(waits.looks, c.looks);
        EXPECT_EQ(m_diagram->GetStateID(), c.result == 0 ? STATE_STOP : 0);
        if (c.result != 0)
            EXPECT_EQ(jorn::control::LastTerminateMode(), uint32_t(JRAI_TERMINATE_DIRECT_NO_SAVE));
        m_diagram.reset();
    }
}

TEST_F(enginehost_Diagram, AFailedStartEndsTheEmulatorSoThatRetryCanSucceed)
{
    // Refusing the request of a later resident task makes Start fail part way through, after most
    // of the tasks already exist.
    jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_GETSPREADSDATA, JRAI_RESULT_BUSY);
    ASSERT_EQ(StartDiagram(), STATE_E_START);
    EXPECT_FALSE(m_diagram->IsReady());
    EXPECT_EQ(m_diagram->GetStateID(), 0);
    EXPECT_EQ(m_diagram->GetWrapper().m_hEmulator.load(), 0u);
    EXPECT_EQ(jorn::control::LastTerminateMode(), uint32_t(JRAI_TERMINATE_DIRECT_NO_SAVE));

    // A change requested before must not be taken up by the new run.
    m_diagram->SetRequestedState(STATE_RECORD);
    ASSERT_EQ(StartDiagram(), 0u);
    EXPECT_EQ(m_diagram->GetStateID(), STATE_STOP);
    EXPECT_TRUE(m_diagram->IsReady());

    // With the emulator running, another Start touches nothing.
    const auto tasks = m_diagram->Tasks();
    const size_t creates = CallsOf(Operation::CreateEmulator).size();
    // Start on a running emulator returns STATE_E_START but does not terminate it, unlike a failed
    // start; the state stays Stop.
    EXPECT_EQ(StartDiagram(), STATE_E_START);
    EXPECT_EQ(CallsOf(Operation::CreateEmulator).size(), creates);
    EXPECT_EQ(m_diagram->Tasks(), tasks);
    EXPECT_EQ(m_diagram->GetStateID(), STATE_STOP);
}

TEST_F(enginehost_Diagram, StopSavesUnlessTheUserForcedTheStop)
{
    struct Case {
        const char* what;
        std::function<void()> before;
        uint32_t result;
        std::optional<uint32_t> mode;
    };
    // Each case starts a fresh run and checks which terminate mode Stop used: save by default, no
    // save after a confirmed forced stop, no mode recorded when termination keeps failing, and
    // save with an error result after an emulator error.
    const Case cases[] = {
        {"normal", [] {}, 0, JRAI_TERMINATE_SAVE},
        {"forced",
         [this] {
             // ConfirmStop asks only while the calculator is busy, so a busy report is injected
             // and settled first; the queued IDYES then answers the confirmation box.
             ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_BUSY));
             ASSERT_TRUE(Settle());
             ASSERT_TRUE(m_diagram->IsEmulatorBusy());
             FakeMessageBoxes boxes;
             boxes.QueueAnswer(IDYES);
             ASSERT_TRUE(m_diagram->ConfirmStop());
         },
         0, JRAI_TERMINATE_DIRECT_NO_SAVE},
        {"terminate fails",
         [] { jorn::control::FailNext(Operation::TerminateEmulatorEx, -1, JRAI_RESULT_BUSY, 3); },
         STATE_E_STOP, std::nullopt},
        {"save error",
         [this] {
             // An emulator error on the named file leaves the state machine invalid; Stop still
             // saves but reports STATE_E_STOP.
             ASSERT_TRUE(jorn::control::InjectEmulatorError(5, 24, "Qelvo2RAM.mem"));
             ASSERT_TRUE(Settle());
             ASSERT_FALSE(m_diagram->IsValid());
         },
         STATE_E_STOP, JRAI_TERMINATE_SAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jorn::control::Reset();
        m_diagram = std::make_unique<CStateDiagram>();
        ASSERT_EQ(StartDiagram(), 0u);
        c.before();
        EXPECT_EQ(m_diagram->Stop(), c.result);
        EXPECT_EQ(jorn::control::LastTerminateMode(), c.mode);
        m_diagram.reset();
    }
}

TEST_F(enginehost_Diagram, WithoutAStateEveryDispatchHasItsFixedResult)
{
    // This state machine was never started. Every call gives its fixed refusal or neutral value,
    // and the engine records no call at all.
    CStateDiagram& diagram = Diagram();
    StateReq req;
    req.type = REQ_AUTO_STOP;
    // Even without a state, Callback resets the request to REQ_NONE.
    EXPECT_EQ(diagram.Callback(req, WM_APP_TASK_KEYLOGSETUP, 0, nullptr), 0);
    EXPECT_EQ(req.type, REQ_NONE);
    EXPECT_EQ(diagram.CanDoAction(STATE_PLAY), STATE_E_NOT_ALLOWED);
    EXPECT_EQ(diagram.DoAction(STATE_PLAY), STATE_E_NOT_ALLOWED);
    EXPECT_EQ(diagram.MouseOperation(true, 0x64), STATE_E_NOT_ALLOWED);
    EXPECT_EQ(diagram.DirectKey(0x30), STATE_E_NOT_ALLOWED);
    uint8_t code = 0x99;
    // KeyInput returns 0 and leaves the key code untouched.
    EXPECT_EQ(diagram.KeyInput(0x41, 0, &code), 0);
    EXPECT_EQ(code, 0x99);
    EXPECT_EQ(diagram.TranslateChar(13), STATE_NONE);
    EXPECT_EQ(diagram.PlayData(0x64), STATE_E_NOT_ALLOWED);
    EXPECT_EQ(diagram.GetStateID(), 0);
    EXPECT_FALSE(diagram.IsReady());
    EXPECT_TRUE(diagram.ConfirmStop());
    EXPECT_FALSE(diagram.IsEmulatorBusy());
    EXPECT_EQ(diagram.GetAddinResult(), 1);
    char version[16];
    // The buffer is pre-filled with '#' so the check can show that all 16 bytes are zeroed even
    // with no emulator.
    std::memset(version, '#', sizeof version);
    diagram.GetOSVersion(version, sizeof version);
    EXPECT_EQ(QByteArray(version, sizeof version), QByteArray(16, '\0'));
    EXPECT_EQ(diagram.Stop(), 0u);
    EXPECT_TRUE(jorn::control::Calls().empty());
}

TEST_F(enginehost_Diagram, OsVersionTextAlwaysEndsWithinTheBuffer)
{
    WriteProject({{"OSVersion", "ABCDEFGHIJKL"}});
    ASSERT_EQ(StartDiagram(), 0u);
    struct Case {
        int length;
        QByteArray expected;
    };
    // The rows show that at most 11 of the 12 characters are ever returned, fewer when the buffer
    // is shorter, and that zeros always follow up to the buffer's end and never past it. Examples:
    // length 12 gives 11 characters plus one zero, length 1 gives a single zero, and length 0
    // writes nothing.
    const Case cases[] = {
        {16, QByteArray("ABCDEFGHIJK") + QByteArray(5, '\0')},
        {12, QByteArray("ABCDEFGHIJK") + QByteArray(1, '\0')},
        {11, QByteArray("ABCDEFGHIJ") + QByteArray(1, '\0')},
        {1, QByteArray(1, '\0')},
        {0, QByteArray()},
    };
    for (const Case& c : cases) {
        // Exactly the length on the heap: a byte more would be caught.
        std::vector<char> buffer(size_t(c.length), '#');
        m_diagram->GetOSVersion(buffer.data(), c.length);
        EXPECT_EQ(QByteArray(buffer.data(), c.length), c.expected) << c.length;
    }

    // The add-in result reads 0 after a normal start and then follows the injected value. A state
    // machine that was never started reads 1.
    EXPECT_EQ(m_diagram->GetAddinResult(), 0);
    ASSERT_TRUE(jorn::control::InjectAddinResult(2));
    EXPECT_EQ(m_diagram->GetAddinResult(), 2);
}

TEST_F(enginehost_Diagram, SdCardFolderIsAskedAfterOnlyWhenTaken)
{
    ASSERT_EQ(StartDiagram(), 0u);
    const QString folder = m_settings.Root();
    // Both paths are handed to the engine, and the missing folder fails with NOT_FOUND. Only the
    // path that was taken is followed by an IsSDCardPathSettingDone query, so there is one query
    // in all.
    m_diagram->SetSDCardPath(folder);
    m_diagram->SetSDCardPath(folder + "/missing");
    const auto sets = CallsOf(Operation::SetSDCardPath);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].text, folder.toStdString());
    EXPECT_EQ(sets[1].result, uint32_t(JRAI_RESULT_NOT_FOUND));
    EXPECT_EQ(CallsOf(Operation::IsSDCardPathSettingDone).size(), 1u);
}

TEST_F(enginehost_Diagram, MessagesOfAnEarlierRunAreDroppedAndItsTasksKeepTheirAddresses)
{
    ASSERT_EQ(StartDiagram(), 0u);
    // The next two notices of the first run are held unhandled across Stop and the following
    // Start, and are released only afterwards.
    m_receiver->SetHold(true);
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_BUSY));
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->HeldCount() == 2; }));
    const auto old = m_diagram->Tasks();

    EXPECT_EQ(m_diagram->Stop(), 0u);
    // Stop answers the held data request with CANCEL, so the engine thread waiting in that
    // callback can return.
    EXPECT_EQ(CallbacksOf(JRAI_TASK_GETCOPYDATA).back().answer, uint32_t(JRAI_RESULT_CANCEL));
    ASSERT_EQ(StartDiagram(), 0u);
    m_receiver->Clear();
    m_receiver->ReleaseHeld();

    // The two of the earlier run are dropped; the new run's start reports are handled.
    const auto& records = m_receiver->Records();
    // The four records are the two held messages of the first run, which are dropped, followed by
    // the new run's busy and idle check reports.
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].dropped, i < 2) << i;
    const auto fresh = m_diagram->Tasks();
    // The old task objects are neither live nor part of the new run, yet they stay allocated and
    // aborted. A stale message that still names one of them can therefore be recognised instead of
    // reaching freed memory.
    for (CJRAI_Task* task : old) {
        EXPECT_EQ(std::find(fresh.begin(), fresh.end(), task), fresh.end());
        EXPECT_FALSE(CJRAI_Task::IsLive(task));
        // Kept until the state machine goes, so that no new object takes the address.
        EXPECT_TRUE(task->IsAborted());
    }
    // The new tasks work as before.
    m_receiver->SetScript(WM_APP_TASK_GETCOPYDATA, [](CJRAI_Task* task, uint32_t) {
        // Setting a data size lets the new run's data request be answered with 0.
        static_cast<CJRAI_Task_GETCOPYDATA*>(task)->SetDataSize(3);
    });
    const size_t before = CallbacksOf(JRAI_TASK_GETCOPYDATA).size();
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
    EXPECT_EQ(WaitForAnswer(JRAI_TASK_GETCOPYDATA, before + 1), 0u);
}

TEST_F(enginehost_Diagram, StopOrDestructionWhileADataCallbackWaitsReturnsAndAnswersIt)
{
    // The same held data request is ended once by Stop and once by destroying the state machine.
    // InfoRamLock().held shows that the engine thread waits inside the callback while holding the
    // area lock, so Stop and destruction must return even though that thread is still waiting.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destruction" : "Stop");
        jorn::control::Reset();
        m_diagram = std::make_unique<CStateDiagram>();
        ASSERT_EQ(StartDiagram(), 0u);
        m_receiver->SetHold(true);
        ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
        ASSERT_TRUE(PumpUntil([&] { return m_receiver->HeldCount() == 1; }));
        ASSERT_TRUE(jorn::control::InfoRamLock().held);

        if (destroy)
            m_diagram.reset();
        else
            EXPECT_EQ(m_diagram->Stop(), 0u);

        EXPECT_EQ(CallbacksOf(JRAI_TASK_GETCOPYDATA).back().answer, uint32_t(JRAI_RESULT_CANCEL));
        const auto terminates = CallsOf(Operation::TerminateEmulatorEx);
        ASSERT_EQ(terminates.size(), 1u);
        EXPECT_EQ(terminates[0].result, 0u);
        m_receiver->Clear();
        m_receiver->ReleaseHeld();
        if (destroy) {
            // After destruction, the released message finds no task and is dropped.
            ASSERT_EQ(m_receiver->Records().size(), 1u);
            EXPECT_TRUE(m_receiver->Records()[0].dropped);
        }
        m_diagram.reset();
    }
}

// When the emulator will not end, the state machine goes but its tasks and the bridge
// they point at stay: a callback that comes later reaches live objects (the sanitizer
// fails the test on freed ones).
TEST_F(enginehost_Diagram, CallbacksAfterAnEmulatorThatWouldNotEndReachLiveObjects)
{
    ASSERT_EQ(StartDiagram(), 0u);
    // Ten refusals outlast the terminate attempts, so the destructor gives up while the engine
    // thread keeps running.
    jorn::control::FailNext(Operation::TerminateEmulatorEx, -1, JRAI_RESULT_BUSY, 10);
    m_diagram.reset();
    ASSERT_GE(CallsOf(Operation::TerminateEmulatorEx).size(), 3u);
    ASSERT_NE(jorn::control::WorkerThread(), std::thread::id()) << "the emulator still runs";

    // The injected emulator error must add exactly one callback under task id 0, delivered to
    // objects that are still allocated.
    const size_t before = CallbacksOf(0).size();
    ASSERT_TRUE(jorn::control::InjectEmulatorError(5, 24, "Qelvo2RAM.mem"));
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
    // Waits for the engine thread to finish both injected deliveries before counting.
    ASSERT_TRUE(jorn::control::WaitIdle(5000));
    EXPECT_EQ(CallbacksOf(0).size(), before + 1);
    jorn::control::Reset();
}

} // namespace
