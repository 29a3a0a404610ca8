// The six key-log states: what each allows, the mode each change sends, what the
// engine's notices turn into, the AC/ON window of a play, and the keyboard paths.
#include "EngineHostSupport.h"

namespace {

using namespace enginehost;

// A short name for the refusal result, so the tables below fit on one row per state.
constexpr uint32_t NA = STATE_E_NOT_ALLOWED;
// The code that FakeDevice's acOnKeys holds by default, so IsACOnKey accepts it.
constexpr uint8_t kAcOn = 0x11;
// A key code that is not AC/ON. KeyboardCharactersAndPressesPerState also maps PC key 0x41 to it.
constexpr uint8_t kFive = 0x64;

// Every test in this fixture starts with the emulator running and the state machine in Stop.
class enginehost_States : public EngineHostTest {
protected:
    void SetUp() override
    {
        EngineHostTest::SetUp();
        ASSERT_EQ(StartDiagram(), 0u);
    }

    // Enters a state directly by requesting it and deciding, without any confirmation from the
    // engine, and asserts that the state took.
    void Enter(int state)
    {
        m_diagram->SetRequestedState(state);
        m_diagram->DecisionState();
        ASSERT_EQ(m_diagram->GetStateID(), state);
    }

    // The engine's confirmation of a key-log mode change, as its message brings it.
    int Confirm(StateReq& req, uint32_t notice = JRAI_NOTICE_DONE)
    {
        // Calls the state machine the way the receiver would for a setup-task message, passing the
        // current setup task.
        return m_diagram->Callback(req, WM_APP_TASK_KEYLOGSETUP, notice, m_diagram->GetKeylogSetupTask());
    }
    int Input(StateReq& req, uint32_t notice)
    {
        // Does the same for a message of the key-log input task.
        return m_diagram->Callback(req, WM_APP_TASK_KEYLOGDATAIN, notice, m_diagram->GetKeylogDataInTask());
    }

    // The number of requests sent to the key task so far; tests compare this count before and
    // after an action.
    size_t KeyCalls() const { return CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEY).size(); }
};

// A result of 0 means the change is allowed. Rows and columns start at STATE_STOP = 1, so state -
// 1 and target - 1 pick the cell. On the diagonal, only PauseStep allows its own state.
TEST_F(enginehost_States, WhatEachStateAllows)
{
    // Rows: current state 1..6; columns: target 1..6.
    // clang-format off
    const uint32_t allowed[6][6] = {
        {NA, 0, 0, NA, 0, NA},  // Stop
        {0, NA, NA, 0, NA, NA}, // Play
        {0, NA, NA, NA, NA, 0}, // Step
        {0, 0, NA, NA, NA, NA}, // Pause
        {0, NA, NA, NA, NA, NA}, // Record
        {0, 0, 0, NA, NA, 0},   // PauseStep
    };
    // clang-format on
    for (int state = STATE_STOP; state <= STATE_PAUSESTEP; ++state) {
        Enter(state);
        for (int target = STATE_STOP; target <= STATE_PAUSESTEP; ++target)
            EXPECT_EQ(m_diagram->CanDoAction(target), allowed[state - 1][target - 1])
                << state << " -> " << target;
    }
}

// Each case lists the current state, the target, DoAction's result, and the mode in block[0] of
// the setup request sent, or -1 when none is sent. Result 1 means a request went out and the
// change waits for confirmation. Result 0 means nothing was sent; only Pause to Stop among those
// cases changes the state.
TEST_F(enginehost_States, EachChangeSendsItsModeAndWaitsForTheEngine)
{
    m_receiver->SetAskStateMachine(false); // the confirmations are not taken up here
    struct Case {
        int state;
        int target;
        uint32_t result;
        int mode; // -1: nothing sent
    };
    // clang-format off
    const Case cases[] = {
        {1, 1, 0, -1},  {1, 2, 1, 2},   {1, 3, 1, 2},   {1, 5, 1, 1},  {1, 4, NA, -1}, {1, 6, NA, -1},
        {2, 2, 0, -1},  {2, 1, 1, 0},   {2, 4, 1, 0},   {2, 3, NA, -1}, {2, 5, NA, -1}, {2, 6, NA, -1},
        {3, 3, 0, -1},  {3, 1, 1, 0},   {3, 6, 1, 0},   {3, 2, NA, -1}, {3, 4, NA, -1}, {3, 5, NA, -1},
        {4, 4, 0, -1},  {4, 2, 1, 2},   {4, 1, 0, -1},  {4, 3, NA, -1}, {4, 5, NA, -1}, {4, 6, NA, -1},
        {5, 5, 0, -1},  {5, 1, 1, 0},   {5, 2, NA, -1}, {5, 3, NA, -1}, {5, 4, NA, -1}, {5, 6, NA, -1},
        {6, 6, 0, -1},  {6, 1, 1, 0},   {6, 2, 1, 2},   {6, 3, 1, 2},   {6, 4, NA, -1}, {6, 5, NA, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " -> " << c.target);
        Enter(c.state);
        const size_t sent = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP).size();

        EXPECT_EQ(m_diagram->DoAction(c.target), c.result);

        const auto calls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP);
        ASSERT_EQ(calls.size(), sent + (c.mode >= 0 ? 1 : 0));
        if (c.mode >= 0)
            EXPECT_EQ(calls.back().block[0], c.mode);
        // Worked example: {4, 1, 0, -1} is Pause to Stop, which sends nothing yet makes both the
        // requested and the current state Stop. {1, 2, 1, 2} keeps Stop as the current state with
        // Play requested.
        const bool changes = c.result == 1 || (c.state == STATE_PAUSE && c.target == STATE_STOP);
        EXPECT_EQ(m_diagram->GetRequestedState(), changes ? c.target : c.state);
        // Only Pause to Stop happens at once; the others wait for the engine.
        EXPECT_EQ(m_diagram->GetStateID(), c.result == 0 && changes ? STATE_STOP : c.state);
    }
    // Each of these lines comes from exactly one case in the table: PauseStep to Play and Step to
    // PauseStep.
    EXPECT_EQ(LogCount("CStatePauseStep::DoAction 0x00000002\n"), 1u);
    EXPECT_EQ(LogCount("CStateStep::DoAction 0x00000006\n"), 1u);
}

// A refused request gives REQUEST_FAILED, and a busy calculator gives BUSY with nothing sent. In
// both cases the requested state stays Stop, and once idle is reported the same change goes
// through.
TEST_F(enginehost_States, ARefusedOrBusyChangeLeavesEverythingAsItWas)
{
    Enter(STATE_STOP);
    jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP, JRAI_RESULT_BAD_PARAMETER);
    EXPECT_EQ(m_diagram->DoAction(STATE_PLAY), STATE_E_REQUEST_FAILED);
    EXPECT_EQ(m_diagram->GetRequestedState(), STATE_STOP);

    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_BUSY));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(m_diagram->IsEmulatorBusy());
    const size_t sent = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP).size();
    EXPECT_EQ(m_diagram->DoAction(STATE_RECORD), STATE_E_BUSY);
    EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP).size(), sent);
    EXPECT_EQ(m_diagram->GetRequestedState(), STATE_STOP);

    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_IDLE));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_diagram->DoAction(STATE_RECORD), 1u);
}

TEST_F(enginehost_States, ConfirmedChangesAskTheMainWindowForTheNextStep)
{
    struct Case {
        int state;
        int requested;
        int now;
        uint32_t type;
    };
    const Case cases[] = {
        {STATE_STOP, STATE_PLAY, STATE_PLAY, REQ_NEXT_KEY},
        {STATE_STOP, STATE_STEP, STATE_STEP, REQ_NEXT_KEY},
        {STATE_STOP, STATE_RECORD, STATE_RECORD, REQ_NONE},
        {STATE_PLAY, STATE_PAUSE, STATE_PAUSE, REQ_PAUSE_WAIT},
        {STATE_PLAY, STATE_STOP, STATE_STOP, REQ_NONE},
        {STATE_STEP, STATE_PAUSESTEP, STATE_PAUSESTEP, REQ_NONE},
        {STATE_STEP, STATE_STOP, STATE_STOP, REQ_NONE},
        {STATE_PAUSE, STATE_PLAY, STATE_PLAY, REQ_NEXT_KEY},
        {STATE_RECORD, STATE_STOP, STATE_STOP, REQ_NONE},
        {STATE_PAUSESTEP, STATE_PLAY, STATE_PLAY, REQ_NEXT_KEY_NOW},
        {STATE_PAUSESTEP, STATE_STEP, STATE_STEP, REQ_NEXT_KEY_NOW},
        {STATE_PAUSESTEP, STATE_STOP, STATE_STOP, REQ_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " -> " << c.requested);
        Enter(c.state);
        m_diagram->SetRequestedState(c.requested);
        StateReq req;
        // Any other notice of the setup task changes nothing.
        EXPECT_EQ(Confirm(req, 1), c.state);
        EXPECT_EQ(req.type, REQ_NONE);
        // Only JRAI_NOTICE_DONE moves to the requested state. It also sets what the main window
        // should do next: fetch the next key (at once after PauseStep), wait on the pause, or
        // nothing.
        EXPECT_EQ(Confirm(req), c.now);
        EXPECT_EQ(req.type, c.type);
    }
    // Counted over the whole loop: three PauseStep cases with two Callback calls each give six
    // calls. Two of them, the confirmed changes to Play and Step, log the request they set.
    EXPECT_EQ(LogCount("CStatePauseStep::Callback MsgID = 000080c9\n"), 6u);
    EXPECT_EQ(LogCount("CStatePauseStep::Callback req.type = 00000008\n"), 2u);
    EXPECT_NE(LogText().find("DecisionState OldState(6) -> "), std::string::npos);
}

TEST_F(enginehost_States, RecordTurnsEachRecordedKeyIntoARequest)
{
    Enter(STATE_RECORD);
    m_receiver->SetAskStateMachine(true);
    // The recorded key is read from the shared area, so it is written there before the done notice
    // is injected.
    InfoRam()[INFORAM_Keylog_OUT_code] = 0x35;
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE));
    // Any other notice of the output task gives no request, as the second record shows.
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAOUT, 5));
    ASSERT_TRUE(Settle());
    const auto records = m_receiver->RecordsOf(WM_APP_TASK_KEYLOGDATAOUT);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].req.type, REQ_RECORD_KEY);
    EXPECT_EQ(records[0].req.value, 0x35);
    EXPECT_EQ(records[0].state, STATE_RECORD);
    EXPECT_EQ(records[1].req.type, REQ_NONE);

    // In Record the key pad reaches the engine.
    const size_t keys = KeyCalls();
    // The press returns 0, and exactly one key request reaches the engine.
    EXPECT_EQ(m_diagram->MouseOperation(true, kFive), 0u);
    EXPECT_EQ(KeyCalls(), keys + 1);
}

TEST_F(enginehost_States, AcOnIsTakenOnlyWhileAPlayedKeyIsWithTheEngine)
{
    // For both Play and Step, AC/ON is refused until PlayData hands a key to the engine, and taken
    // while the engine holds that key. It is refused again once the key is done, taken again after
    // a busy input notice, and refused after the play ends.
    for (const int play : {STATE_PLAY, STATE_STEP}) {
        SCOPED_TRACE(play);
        Enter(STATE_STOP);
        ASSERT_EQ(m_diagram->DoAction(play), 1u);
        ASSERT_TRUE(PumpUntil([&] { return m_diagram->GetStateID() == play; }));
        ASSERT_TRUE(m_receiver->SawRequest(REQ_NEXT_KEY));
        const size_t keys = KeyCalls();

        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), STATE_E_KEY_REFUSED);
        EXPECT_EQ(KeyCalls(), keys);

        m_receiver->SetHold(true); // the engine holds the played key until its message is handled
        ASSERT_EQ(m_diagram->PlayData(kFive), 0u);
        EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGDATAIN).back().block[0], kFive);
        EXPECT_EQ(m_diagram->MouseOperation(true, kFive), STATE_E_KEY_REFUSED);
        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), 0u);
        EXPECT_EQ(m_diagram->MouseOperation(false, kAcOn), 0u);
        // The AC/ON press and release each send a key request. The press carries 1 in block[4],
        // block[5] and block[6]; the release carries 0 in block[6].
        const auto calls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEY);
        ASSERT_EQ(calls.size(), keys + 2);
        EXPECT_EQ(calls[keys].block[4], 1);
        EXPECT_EQ(calls[keys].block[5], 1);
        EXPECT_EQ(calls[keys].block[6], 1);
        EXPECT_EQ(calls[keys + 1].block[6], 0);

        m_receiver->ReleaseHeld();
        ASSERT_TRUE(PumpUntil([&] { return m_receiver->SawRequest(REQ_KEY_DONE); }));
        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), STATE_E_KEY_REFUSED);

        StateReq req;
        EXPECT_EQ(Input(req, JRAI_NOTICE_BUSY), play);
        EXPECT_EQ(req.type, REQ_NONE);
        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), 0u);
        EXPECT_EQ(Input(req, JRAI_NOTICE_PLAY_END), play);
        EXPECT_EQ(req.type, REQ_AUTO_STOP);
        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), STATE_E_KEY_REFUSED);

        // Without a device AC/ON is not known: refused, never a crash.
        EXPECT_EQ(Input(req, JRAI_NOTICE_BUSY), play);
        // Without a device, the state cannot ask IsACOnKey, so AC/ON is refused even in the window
        // that the busy notice opened.
        m_diagram->SetDevice(nullptr);
        EXPECT_EQ(m_diagram->MouseOperation(true, kAcOn), STATE_E_KEY_REFUSED);
        m_diagram->SetDevice(&m_device);
        // Drains the messages left by the play, so the next loop case starts with no stale
        // records.
        ASSERT_TRUE(Settle());
        m_receiver->Clear();
    }
    EXPECT_GE(LogCount("CStatePlay::MouseOperation (1)\n"), 2u);
    EXPECT_GE(LogCount("CStateStep::MouseOperation (0)\n"), 1u);
}

TEST_F(enginehost_States, KeyboardCharactersAndPressesPerState)
{
    // PC key 0x41 maps to kFive. Key 0x42 has no entry, so it never translates.
    m_device.virtualKeys[0x41] = kFive;
    struct Case {
        int state;
        int enter;         // TranslateChar(13): the state Enter resumes to
        uint32_t direct;   // DirectKey
        int keyInput;      // KeyInput of a mapped PC key
        bool pressAlways0; // a refused press still gives 0
    };
    const Case cases[] = {
        {STATE_STOP, STATE_NONE, 0, 1, false},    {STATE_PLAY, STATE_NONE, NA, 0, false},
        {STATE_STEP, STATE_NONE, NA, 0, false},   {STATE_PAUSE, STATE_PLAY, 0, 1, true},
        {STATE_RECORD, STATE_NONE, NA, 0, false}, {STATE_PAUSESTEP, STATE_STEP, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Enter(c.state);
        EXPECT_EQ(m_diagram->TranslateChar(13), c.enter);
        EXPECT_EQ(m_diagram->TranslateChar('a'), STATE_NONE);
        EXPECT_EQ(m_diagram->DirectKey('5'), c.direct);
        ASSERT_TRUE(Settle()); // the direct-key task's callback clears its busy flag
        uint8_t code = 0;
        EXPECT_EQ(m_diagram->KeyInput(0x41, 0, &code), c.keyInput);
        EXPECT_EQ(code, c.keyInput ? kFive : 0);
        EXPECT_EQ(m_diagram->KeyInput(0x42, 0, &code), 0);
        // Play and Step refuse pad presses anyway. For the other states, a key request the engine
        // refuses as busy gives KEY_REFUSED in Stop and Record but 0 in Pause and PauseStep.
        if (c.state != STATE_PLAY && c.state != STATE_STEP) {
            jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_KEY, JRAI_RESULT_BUSY);
            EXPECT_EQ(m_diagram->MouseOperation(true, kFive), c.pressAlways0 ? 0u : STATE_E_KEY_REFUSED);
        }
    }

    // While a direct character is with the engine, the keyboard waits.
    Enter(STATE_STOP);
    // The direct-key task receives no notice for one request, so it stays active: the next
    // DirectKey returns BUSY, and keyboard input gives 0.
    jorn::control::WithholdNotices(JRAI_TASK_DIRECTKEY, 1);
    EXPECT_EQ(m_diagram->DirectKey('5'), 0u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_diagram->DirectKey('6'), STATE_E_BUSY);
    uint8_t code = 0;
    EXPECT_EQ(m_diagram->KeyInput(0x41, 0, &code), 0);

    // Without a device no PC key gives a key code.
    m_diagram->SetDevice(nullptr);
    // Clears the task's busy flag by hand, so that only the missing device can make KeyInput
    // return 0.
    m_diagram->GetDirectKeyTask()->SetActive(false);
    EXPECT_EQ(m_diagram->KeyInput(0x41, 0, &code), 0);
}

} // namespace
