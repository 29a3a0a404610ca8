// The order of notices the host's state machine depends on.
#include "EngineTestSupport.h"

namespace {

using namespace enginetest;
using jorn::control::WaitIdle;

// Adds Sequence, a single (task, notice) list merged from every callback, for tests that check
// order across tasks.
class engine_Order : public EngineFixture {
protected:
    // One list of (task, notice) across all callbacks.
    std::vector<std::pair<int32_t, uint32_t>> Sequence(size_t from = 0) const
    {
        // Starts at index `from`, so a test can note the count before a request and see only what
        // follows it.
        std::vector<std::pair<int32_t, uint32_t>> out;
        const auto notices = m_recorder.Notices();
        for (size_t i = from; i < notices.size(); ++i)
            out.emplace_back(notices[i].taskId, notices[i].notice);
        return out;
    }
};

TEST_F(engine_Order, BootSaysBusyReadsTheStartValuesThenSaysIdle)
{
    // Create and the CHECK task come before the START key, since the boot waits on CHECK.
    ASSERT_EQ(Create(), 0u);
    ASSERT_EQ(CreateTask(JRAI_TASK_CHECK), 0u);
    // The host's CHECK callback writes the start-up values at the first busy notice.
    m_recorder.SetHandler(JRAI_TASK_CHECK, [this](uint32_t notice, JRAI_NOTICE_BLOCK* block) {
        EXPECT_EQ(block->jnbCommon.jncVal1, JRAI_TASK_CHECK);
        EXPECT_EQ(block->jnbCommon.jncVal2, 0);
        // The values are written only at a BUSY notice while BootFlag is still 0. Setting BootFlag
        // to 1 last marks the job done, so later BUSY notices write nothing.
        if (notice == JRAI_NOTICE_BUSY && InfoRam()[INFORAM_bootinfo_BootFlag] == 0) {
            // At the first BUSY the engine has not yet read the start values.
            EXPECT_FALSE(jorn::control::BootValuesRead().read);
            InfoRam()[INFORAM_FirstStart_flag] = 1;
            InfoRam()[INFORAM_ABSMark_value] = 7;
            // Eight characters are copied into the first add-in name slot.
            std::memcpy(InfoRam() + INFORAM_AddinLoad_names, "GAME.v1a", 8);
            InfoRam()[INFORAM_AddinLoad_ExecuteFlag] = 1;
            InfoRam()[INFORAM_bootinfo_BootFlag] = 1;
        }
        return 0u;
    });
    ASSERT_EQ(KeyRequest(JRAI_KEY_START), 0u);
    Press(k::D4); // queued behind the boot
    // The 100 ms wait must time out: nothing can finish before CHECK is requested.
    EXPECT_FALSE(WaitIdle(100)) << "the key waits behind the boot, which waits for CHECK";
    // CHECK sends no notice before it is requested.
    EXPECT_TRUE(m_recorder.NoticesOf(JRAI_TASK_CHECK).empty());
    ASSERT_EQ(Request(JRAI_TASK_CHECK), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // One boot gives BUSY (10) then IDLE (11) on CHECK.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_CHECK), (std::vector<uint32_t>{10, 11}));
    const auto boot = jorn::control::BootValuesRead();
    EXPECT_TRUE(boot.read);
    EXPECT_EQ(boot.bootFlag, 1);
    EXPECT_EQ(boot.firstStart, 1);
    EXPECT_EQ(boot.absMark, 7);
    // Only the one written name is read back.
    EXPECT_EQ(boot.addinNames, std::vector<std::string>{"GAME.v1a"});
    EXPECT_TRUE(Screen().startsWith("4")) << "the earlier key waited for the boot";
    ASSERT_EQ(KeyRequest(JRAI_KEY_START), 0u); // a second START changes nothing
    ASSERT_TRUE(WaitIdle(5000));
    // Still two CHECK notices: the second START gave no new boot.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_CHECK).size(), 2u);
}

TEST_F(engine_Order, APlayedComputingKeyIsBracketedAndAnErrorEndsThePlay)
{
    Start();
    // Play mode: keys now arrive as KEYLOGDATAIN requests.
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    for (uint8_t key : {k::D2, k::Plus, k::D3})
        ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {key}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // Keys that compute nothing get only DONE (0), with no BUSY bracket.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_KEYLOGDATAIN), (std::vector<uint32_t>{0, 0, 0}));

    size_t mark = m_recorder.Notices().size();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::Exe}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    using P = std::pair<int32_t, uint32_t>;
    // EXE computes 2+3: CHECK BUSY, KEYLOGDATAIN BUSY, CHECK IDLE, then KEYLOGDATAIN DONE.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{14, 10}, {7, 10}, {14, 11}, {7, 0}}));
    EXPECT_EQ(jorn::control::AnsText(), "5");

    for (uint8_t key : {k::D1, k::Divide, k::D0})
        ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {key}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    mark = m_recorder.Notices().size();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::Exe}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // 1÷0 gives the same bracket followed by PLAY_END (9) on KEYLOGDATAIN.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{14, 10}, {7, 10}, {14, 11}, {7, 0}, {7, 9}}));
    // The request is taken; outside play mode it would be refused with TASK_NOT_ACTIVE.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::Exit}), 0u) << "the mode stays play";
}

TEST_F(engine_Order, CheckDataIsInPlaceBeforeThePlayedKeysNotice)
{
    Start();
    // 6×7 puts 42 into Ans before play starts.
    Keys({k::D6, k::Times, k::D7, k::Exe});
    std::string answer;
    uint8_t type = 99;
    bool dot = false;
    // The check data is read only at the DONE notice, and under the INFORAM lock so the engine
    // does not change it meanwhile.
    m_recorder.SetHandler(JRAI_TASK_KEYLOGDATAIN, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
        if (notice != 0)
            return 0u;
        JRAI_LockInfoRamAccess(1);
        // TYPE 1 means answer data, 2 screen data, 0 none.
        type = InfoRam()[INFORAM_Keylog_TYPE_code];
        // Joins the CODE character and the R and C texts with ':'; R and C are read as
        // NUL-terminated strings inside their 32-byte fields.
        if (type == 1)
            answer = std::string(1, char(InfoRam()[INFORAM_KeylogAns_CODE_code])) + ":" +
                     reinterpret_cast<const char*>(InfoRam() + INFORAM_KeylogAns_R_code) + ":" +
                     reinterpret_cast<const char*>(InfoRam() + INFORAM_KeylogAns_C_code);
        // The 1024-byte KEYLOG display holds 16 bands of 64 bytes, so band 15 starts at 64 × 15 =
        // 960 and y is the row.
        if (type == 2) {
            // Column band 0 holds pixel columns 0..7; the result "42" ends at the right edge,
            // so band 15 has dots on the result row.
            for (int y = 8; y < 16; ++y)
                dot = dot || InfoRam()[INFORAM_Display_KEYLOG_raw + 64 * 15 + y] != 0;
        }
        JRAI_LockInfoRamAccess(0);
        return 0u;
    });
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::CapAns}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(type, 1);
    // Code 'R', R text "42", empty C text.
    EXPECT_EQ(answer, "R:42:");
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::CapScreen}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(dot);
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    // An ordinary digit carries no check data.
    EXPECT_EQ(type, 0);
    // Injected data replaces what the next CapAns would report, giving "C::done".
    jorn::control::SetNextCheckData({1, 'C', "", "done"});
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::CapAns}), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(answer, "C::done");
}

TEST_F(engine_Order, RecordingEchoesEachPressOnceWithItsCodeHeldAndConfirmsAfterEarlierKeys)
{
    Start();
    std::vector<uint8_t> echoed;
    // The OUT code is read while the echo notice is being delivered, so each notice must hold its
    // own key.
    m_recorder.SetHandler(JRAI_TASK_KEYLOGDATAOUT, [&](uint32_t, JRAI_NOTICE_BLOCK* block) {
        EXPECT_EQ(block->jnbCommon.jncVal1, JRAI_TASK_KEYLOGDATAOUT);
        echoed.push_back(InfoRam()[INFORAM_Keylog_OUT_code]);
        return 0u;
    });
    // Marked before the request: its notice may arrive before the request returns.
    const size_t mark = m_recorder.Notices().size();
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_RECORD}), 0u);
    Press(k::D1);
    Press(k::Plus);
    ASSERT_EQ(KeyRequest(JRAI_KEY_PRESS, 0x0F, 0x0F, 1), 0u); // no such key: ignored, not echoed
    Press(k::D2);
    // Ends recording; the D3 pressed next must not be echoed.
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_END}), 0u);
    Press(k::D3); // after the end: not echoed
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(echoed, (std::vector<uint8_t>{k::D1, k::Plus, k::D2}));
    using P = std::pair<int32_t, uint32_t>;
    // KEYLOGSETUP DONE for RECORD, three echoes, then KEYLOGSETUP DONE for END, which arrives
    // after the echo of the last key before it.
    EXPECT_EQ(Sequence(mark), (std::vector<P>{{5, 0}, {6, 0}, {6, 0}, {6, 0}, {5, 0}}));
}

TEST_F(engine_Order, AcOnBreaksAComputationAndEchoesStayInKeyOrder)
{
    // The project makes a computation take 60000 ms, far longer than the 5000 ms wait below.
    WriteProject({{"ComputeMs", "60000"}});
    Start();
    std::vector<uint8_t> echoed;
    m_recorder.SetHandler(JRAI_TASK_KEYLOGDATAOUT, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        echoed.push_back(InfoRam()[INFORAM_Keylog_OUT_code]);
        return 0u;
    });
    ASSERT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_RECORD}), 0u);
    Keys({k::D8});
    Press(k::Exe);
    Press(k::D5); // waits in the queue
    // AC/ON arrives while EXE is still computing and the 5 is still queued.
    Press(k::AcOn);
    ASSERT_TRUE(WaitIdle(5000)) << "AC/ON ends the long computation at once";
    // Echoes follow key order, with the queued 5 before AC/ON.
    EXPECT_EQ(echoed, (std::vector<uint8_t>{k::D8, k::Exe, k::D5, k::AcOn}));
    // Two BUSY/IDLE pairs on CHECK.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_CHECK), (std::vector<uint32_t>{10, 11, 10, 11}));
    // The break leaves Ans at "0" rather than a result.
    EXPECT_EQ(jorn::control::AnsText(), "0");
    EXPECT_TRUE(Screen().startsWith("85")) << "keys queued behind the break still arrive";
}

TEST_F(engine_Order, OneDirectKeyNoticePerCharacterAlsoAfterABusyPeriod)
{
    Start();
    // Holding the injected computation keeps the engine busy until it is released.
    jorn::control::HoldComputation(true);
    ASSERT_TRUE(jorn::control::InjectComputation());
    for (char ch : std::string("2*3"))
        ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {uint8_t(ch == '*' ? 0xA9 : ch)}, 1), 0u);
    // While busy, the engine neither goes idle nor answers a DIRECTKEY.
    EXPECT_FALSE(WaitIdle(50));
    EXPECT_TRUE(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).empty());
    jorn::control::HoldComputation(false);
    ASSERT_TRUE(WaitIdle(5000));
    // After the busy period, exactly one DONE per character.
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY), (std::vector<uint32_t>{0, 0, 0}));
    Keys({k::Exe});
    // All three characters reached the input line, so 2*3 EXE gives 6.
    EXPECT_EQ(jorn::control::AnsText(), "6");
}

TEST_F(engine_Order, WithheldNoticesAreNotDelivered)
{
    Start();
    // One DIRECTKEY notice is held back, so two requests give only one notice.
    jorn::control::WithholdNotices(JRAI_TASK_DIRECTKEY, 1);
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'1'}, 1), 0u);
    ASSERT_EQ(Request(JRAI_TASK_DIRECTKEY, {'2'}, 1), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DIRECTKEY).size(), 1u);
    // A notice injected for DISPLAY, value 42, arrives as given.
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_DISPLAY, 42, 5));
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(m_recorder.NoticesOf(JRAI_TASK_DISPLAY), std::vector<uint32_t>{42});
}

} // namespace
