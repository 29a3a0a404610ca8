// The play's timers as the manual timer host sees them, step play, and the key-pad
// highlight words.
#include "PlaybackFixture.h"

#include "base/CommandIds.h"

#include <QTest>

namespace playback {
namespace {

using Call = FakeTimerHost::Call;

// The sets of the play timers 2, 4 and 5, in order.
std::vector<Call> PlayTimerSets(const std::vector<Call>& calls)
{
    std::vector<Call> sets;
    for (const Call& call : calls) {
        if (call.kind == Call::Kind::Set &&
            (call.id == KeyLogPlayer::kTimerNextKey || call.id == KeyLogPlayer::kTimerAutoStop ||
             call.id == TestHarnessRunner::kTimerTestBatch))
            sets.push_back(call);
    }
    return sets;
}

struct TimingCase {
    const char* name;
    int interval;
    int changedInterval; // set once the first key is done; -1 keeps it
    bool testMode;
    std::vector<Call> expected;
};

class TimingTest : public PlaybackTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimingTest, ArmsThePlayTimers)
{
    const TimingCase& c = GetParam();
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = c.interval;
    if (c.testMode)
        m_app->GetAppParams().m_ConstParams.m_nModeFlag = CMainFrame::MODEFLAG_AUTOTEST;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo});
    CaretToStart();
    m_timers->ClearCalls();

    Command(Cmd::AutoPlay);
    Settle();
    // The first key goes at once; in test mode every key follows the one before.
    if (!c.testMode)
        ASSERT_EQ(PlayedKeys(), std::vector<uint8_t>{kOne});
    if (c.changedInterval >= 0)
        m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = c.changedInterval;
    if (!c.testMode) {
        // Each later key waits for timer 2.
        for (size_t played = 2; played <= 3; ++played) {
            ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerNextKey));
            ASSERT_EQ(PlayedKeys().size(), played);
        }
    }
    Settle();
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo}));
    EXPECT_EQ(PlayTimerSets(m_timers->Calls()), c.expected);
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerAutoStop));
    EXPECT_EQ(State(), STATE_STOP);
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
}

INSTANTIATE_TEST_SUITE_P(
    Play, TimingTest,
    ::testing::Values(
        TimingCase{"IntervalFour",
                   4,
                   -1,
                   false,
                   {FakeTimerHost::Set(2, 2000), FakeTimerHost::Set(2, 2000), FakeTimerHost::Set(4, 2000)}},
        TimingCase{"IntervalZero",
                   0,
                   -1,
                   false,
                   {FakeTimerHost::Set(2, 100), FakeTimerHost::Set(2, 100), FakeTimerHost::Set(4, 100)}},
        // The timer already armed keeps its time; the new interval counts from the key
        // it plays.
        TimingCase{"ChangedInterval",
                   4,
                   1,
                   false,
                   {FakeTimerHost::Set(2, 2000), FakeTimerHost::Set(2, 500), FakeTimerHost::Set(4, 500)}},
        TimingCase{"TestMode", 4, -1, true, {FakeTimerHost::Set(4, 0), FakeTimerHost::Set(5, 1000)}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, TestModePlaysOnAtTheEnginesEndOfPlay)
{
    StartBench();
    m_app->GetAppParams().m_ConstParams.m_nModeFlag = CMainFrame::MODEFLAG_AUTOTEST;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_EQ(PlayedKeys().size(), 3u);
    m_timers->ClearCalls();
    // The engine's end of play after the last key: no key is handed over again, and the
    // harness does not stop after one millisecond; the end of the list brings Stop.
    ASSERT_TRUE(jorn::control::InjectPlayNotice(9));
    Settle();
    EXPECT_EQ(PlayedKeys().size(), 3u);
    EXPECT_TRUE(PlayTimerSets(m_timers->Calls()).empty());
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo}));
    m_timers->KillTimer(TestHarnessRunner::kTimerTestBatch);
}

TEST_F(PlaybackTest, EnginesEndOfPlayStopsAfterOneMillisecond)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 4;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    m_timers->ClearCalls();
    ASSERT_TRUE(jorn::control::InjectPlayNotice(9));
    Settle();
    EXPECT_EQ(PlayTimerSets(m_timers->Calls()), std::vector<Call>{FakeTimerHost::Set(4, 1)});
    ASSERT_TRUE(PlayToStop());
}

// ---------------------------------------------------------------- step play

TEST_F(PlaybackTest, StepPlayHandsOverOneKeyPerStep)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    m_timers->ClearCalls();
    m_spy->states.clear();

    for (size_t step = 1; step <= 4; ++step) {
        // The first step by command, the others alternately by command and by Enter.
        if (step % 2 == 1) {
            Command(Cmd::StepPlay);
        } else {
            ASSERT_EQ(State(), STATE_PAUSESTEP);
            QTest::keyClick(View()->viewport(), Qt::Key_Return);
        }
        Settle();
        EXPECT_EQ(PlayedKeys().size(), step);
        if (step < 4) {
            EXPECT_EQ(State(), STATE_PAUSESTEP) << step;
            EXPECT_EQ(m_frame->Player().StateText(), QStringLiteral("Paused"));
        }
        // Keys after the first come at once, never through the interval timer.
        EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    }
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
    for (const Call& call : m_timers->Calls())
        EXPECT_NE(call.id, KeyLogPlayer::kTimerNextKey);
    // Step shows bit 4, PauseStep bit 8.
    EXPECT_NE(std::find(m_spy->states.begin(), m_spy->states.end(), WPARAM(4)), m_spy->states.end());
    EXPECT_NE(std::find(m_spy->states.begin(), m_spy->states.end(), WPARAM(8)), m_spy->states.end());
    // Past the fourth key timer 4 brings Stop.
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerAutoStop));
    EXPECT_TRUE(PlayToStop());
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));
}

// ---------------------------------------------------------------- highlight words

struct WordCase {
    const char* name;
    uint8_t current;
    uint8_t next;
    bool showCurrent;
    bool showNext;
    bool hasNext;
    LPARAM expected;
};

TEST(HighlightWordTest, CarriesTheControlIdsOfTheShownKeys)
{
    const WordCase cases[] = {
        {"both", kOne, kPlus, true, true, true, 0x27832753},
        {"current only", kOne, kPlus, true, false, true, 0x27832710},
        {"next only", kOne, kPlus, false, true, true, 0x27102753},
        {"neither", kOne, kPlus, false, false, true, 0x27102710},
        {"last key", kExe, 0, true, true, false, 0x27422710},
        {"last key, next only", kExe, 0, false, true, false, 0x27102710},
        {"equal keys", kTwo, kTwo, true, true, true, 0x27732773},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(KeyLogPlayer::HighlightWord(c.current, c.next, c.showCurrent, c.showNext, c.hasNext),
                  c.expected)
            << c.name;
}

TEST_F(PlaybackTest, HighlightFollowsTheDisplaySettings)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nDisplayCurrentKey = 0;
    NewKeyLog();
    AppendKeys({kTwo, kTwo, kExe});
    CaretToStart();
    std::vector<std::vector<COLORREF>> colors;
    m_spy->highlights.clear();
    m_spy->onHighlight = [&](LPARAM word) {
        if (word != 0)
            colors.push_back(ShownColors());
    };
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(m_spy->highlights, (std::vector<LPARAM>{0x27102773, 0x27102742, 0x27102710, 0}));
    for (WPARAM w : m_spy->highlightWParams)
        EXPECT_EQ(w, 1u);
    ASSERT_EQ(colors.size(), 3u);
    // The current key keeps the normal colour; only the next key is marked.
    EXPECT_EQ(colors[0], (std::vector<COLORREF>{kNormalColor, kNextColor, kNormalColor}));
    EXPECT_EQ(colors[1], (std::vector<COLORREF>{kNormalColor, kNormalColor, kNextColor}));
    EXPECT_EQ(colors[2], (std::vector<COLORREF>{kNormalColor, kNormalColor, kNormalColor}));
}

} // namespace
} // namespace playback
