// Pauses in a play: pause keys in the log, the Pause command, the auto-release, and a
// Pause that meets a busy calculator.
#include "PlaybackFixture.h"

#include "base/CommandIds.h"

#include <QTest>

namespace playback {
namespace {

// The two ways to leave the pause a pause key made: the AutoPlay command again, or Return on the
// view.
enum class Resume { AutoPlay, Enter };

class PauseKeyTest : public PlaybackTest, public ::testing::WithParamInterface<Resume> {};

// With auto-release off, the play stops at the pause key after 1 and +. No release timer and no
// next-key timer then runs. Either resume must go on from 2, and the pause key never reaches the
// engine.
TEST_P(PauseKeyTest, PausesAfterThePauseKeyAndResumes)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    AppendKeys({kOne, kPlus, kPause, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PumpUntil([&] {
        FireIfActive(KeyLogPlayer::kTimerNextKey);
        return State() == STATE_PAUSE;
    }));
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus}));
    EXPECT_EQ(m_frame->Player().StateText(), QStringLiteral("Paused"));
    // Without the auto-release nothing more happens by itself.
    Settle();
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease));
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));

    if (GetParam() == Resume::AutoPlay)
        Command(Cmd::AutoPlay);
    else
        QTest::keyClick(View()->viewport(), Qt::Key_Return);
    ASSERT_TRUE(PlayToStop());
    // The pause key never reached the engine.
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(Play, PauseKeyTest, ::testing::Values(Resume::AutoPlay, Resume::Enter),
                         [](const ::testing::TestParamInfo<Resume>& info) {
                             // The names become the suffixes of the test names.
                             return info.param == Resume::AutoPlay ? "AutoPlay" : "Enter";
                         });

// Release time 20 gives a 10000 ms release timer. The edit shows the release-wait colour, not the
// pause colour. Distinct values make a mix-up show.
TEST_F(PlaybackTest, AutoReleaseResumesThePlay)
{
    StartBench();
    CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
    saved.m_nPauseAutoRelease = 1;
    saved.m_nPauseAutoReleaseTime = 20;
    saved.m_crEditBackReleaseWait = 0x123456;
    saved.m_crEditBackPause = 0x654321;
    NewKeyLog();
    Command(Cmd::Editor);
    AppendKeys({kOne, kPlus, kPause, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PumpUntil([&] {
        FireIfActive(KeyLogPlayer::kTimerNextKey);
        return State() == STATE_PAUSE;
    }));
    Settle();
    ASSERT_TRUE(m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease));
    EXPECT_EQ(m_timers->Interval(KeyLogPlayer::kTimerPauseRelease), 10000u);
    EXPECT_EQ(m_frame->Player().PauseReleaseTime(), 10000);
    EXPECT_EQ(Edit().GetBackgroundColor(), 0x123456u);

    // A key the calculator accepts meanwhile starts the countdown again.
    m_timers->ClearCalls();
    // A key clicked during the pause sets the release timer again at 10000 ms as its first timer
    // call, and the colour stays.
    ClickKey(shell::kKeyOne);
    EXPECT_EQ(m_timers->Calls().front(), FakeTimerHost::Set(KeyLogPlayer::kTimerPauseRelease, 10000));
    EXPECT_EQ(Edit().GetBackgroundColor(), 0x123456u);

    // Firing the release clears the remaining time to 0 and resumes the play.
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerPauseRelease));
    EXPECT_EQ(m_frame->Player().PauseReleaseTime(), 0);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
}

// With interval 2 the start plays 1, and the one firing plays +. A Pause in the next interval
// stops the next-key timer, so resuming sends 2 and EXE once each.
TEST_F(PlaybackTest, PauseCommandAndResumeSendNoKeyTwice)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 2;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerNextKey));
    ASSERT_EQ(PlayedKeys().size(), 2u);
    // In the interval after "+".
    Command(Cmd::Pause);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSE);
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));
}

// The first step plays 1 and stops in PauseStep. The second meets the pause key and plays nothing.
// The third plays 2.
TEST_F(PlaybackTest, PauseKeyInStepGivesPauseStep)
{
    StartBench();
    NewKeyLog();
    AppendKeys({kOne, kPause, kTwo});
    CaretToStart();
    Command(Cmd::StepPlay);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSESTEP);
    ASSERT_EQ(PlayedKeys().size(), 1u);
    // The next step meets the pause key: PauseStep again, nothing played.
    Command(Cmd::StepPlay);
    Settle();
    EXPECT_EQ(State(), STATE_PAUSESTEP);
    EXPECT_EQ(PlayedKeys().size(), 1u);
    Command(Cmd::StepPlay);
    Settle();
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kTwo}));
    ASSERT_TRUE(PlayToStop());
}

// While the calculator is busy, Pause is only held as pending and the state stays Play. Once it is
// free, the next task message runs it and clears the pending command.
TEST_F(PlaybackTest, PauseOnABusyCalculatorRunsAtTheNextTaskMessage)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 2;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_EQ(State(), STATE_PLAY);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    ASSERT_TRUE(m_app->GetStateDiagram().IsEmulatorBusy());
    Command(Cmd::Pause);
    EXPECT_EQ(m_frame->Player().PendingCommand(), STATE_PAUSE);
    EXPECT_EQ(State(), STATE_PLAY);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    EXPECT_EQ(m_frame->Player().PendingCommand(), STATE_NONE);
    EXPECT_EQ(State(), STATE_PAUSE);
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
}

} // namespace
} // namespace playback
