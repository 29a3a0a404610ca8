// The state machine, the stand-in engine and the receiver together, as the main window
// will use them: a recording and a play with a pause.
#include "EngineHostSupport.h"

namespace {

using namespace enginehost;

constexpr uint8_t kFive = 0x64; // a key of the stand-in's key pad

class enginehost_EndToEnd : public EngineHostTest {};

TEST_F(enginehost_EndToEnd, RecordAKeyThenPlayItPauseAndStop)
{
    ASSERT_EQ(StartDiagram(), 0u);
    CStateDiagram& diagram = *m_diagram;

    // Each action here returns 1 and the new state is awaited by pumping events.
    ASSERT_EQ(diagram.DoAction(STATE_RECORD), 1u);
    ASSERT_TRUE(PumpUntil([&] { return diagram.GetStateID() == STATE_RECORD; }));
    EXPECT_EQ(diagram.MouseOperation(true, kFive), 0u);
    EXPECT_EQ(diagram.MouseOperation(false, kFive), 0u);
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->SawRequest(REQ_RECORD_KEY, kFive); }));
    ASSERT_EQ(diagram.DoAction(STATE_STOP), 1u);
    ASSERT_TRUE(PumpUntil([&] { return diagram.GetStateID() == STATE_STOP; }));
    // The recorded key reached the screen once.
    EXPECT_EQ(jorn::control::ScreenText().count('5'), 1);

    m_receiver->Clear();
    ASSERT_EQ(diagram.DoAction(STATE_PLAY), 1u);
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->SawRequest(REQ_NEXT_KEY); }));
    EXPECT_EQ(diagram.GetStateID(), STATE_PLAY);
    // Feeds the recorded key in answer to the next-key request; the screen count at 706 shows it
    // was pressed again.
    ASSERT_EQ(diagram.PlayData(kFive), 0u);
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->SawRequest(REQ_KEY_DONE); }));
    ASSERT_EQ(diagram.DoAction(STATE_PAUSE), 1u);
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->SawRequest(REQ_PAUSE_WAIT); }));
    EXPECT_EQ(diagram.GetStateID(), STATE_PAUSE);
    // From pause the stop returns 0 and the state is already STOP on return.
    EXPECT_EQ(diagram.DoAction(STATE_STOP), 0u);
    EXPECT_EQ(diagram.GetStateID(), STATE_STOP);
    EXPECT_EQ(jorn::control::ScreenText().count('5'), 2);

    // Settles first so every message is handled before the records are checked for drops.
    ASSERT_TRUE(Settle());
    for (const auto& record : m_receiver->Records())
        EXPECT_FALSE(record.dropped);
    EXPECT_EQ(diagram.Stop(), 0u);
    // Stopping the diagram ends the emulator with a save.
    EXPECT_EQ(jorn::control::LastTerminateMode(), uint32_t(JRAI_TERMINATE_SAVE));
}

} // namespace
