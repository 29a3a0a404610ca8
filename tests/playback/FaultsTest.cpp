// Situations where the play used to lose or repeat keys, hang, or leave the calculator
// update's hidden run alive: each scenario fails the way it used to without its mend.
#include "PlaybackFixture.h"

#include "AppMessage.h"
#include "RZMessages.h"
#include "base/CommandIds.h"

#include <QPointer>

namespace playback {
namespace {

// A Stop or Pause that waits for a busy calculator no longer replaces the request of the
// next task message: the recorded key and the finished key are kept.
TEST_F(PlaybackTest, PendingStopKeepsTheRecordedKey)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    Command(Cmd::Stop);
    ASSERT_EQ(m_frame->Player().PendingCommand(), STATE_STOP);
    ClickKey(shell::kKeyOne);
    EXPECT_EQ(Edit().GetText(), QStringLiteral("1"));
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    EXPECT_EQ(State(), STATE_STOP);
    EXPECT_EQ(m_frame->Player().PendingCommand(), STATE_NONE);
}

TEST_F(PlaybackTest, PendingPauseKeepsTheFinishedKey)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 2;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_EQ(PlayedKeys().size(), 1u);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    Command(Cmd::Pause);
    ASSERT_EQ(m_frame->Player().PendingCommand(), STATE_PAUSE);
    // "+" is played and reported done while the Pause waits.
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerNextKey));
    ASSERT_EQ(PlayedKeys().size(), 2u);
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    ASSERT_EQ(State(), STATE_PAUSE);
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
    EXPECT_EQ(ScreenAnswer(), QStringLiteral("3"));
}

TEST_F(PlaybackTest, PendingCommandNotAllowedIsDropped)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    // A Pause cannot run in Record; it must not stand in for the recorded keys.
    m_frame->Player().SetPendingCommand(STATE_PAUSE);
    ClickKey(shell::kKeyOne);
    ClickKey(shell::kKeyTwo);
    EXPECT_EQ(Edit().GetText(), QStringLiteral("12"));
    EXPECT_EQ(m_frame->Player().PendingCommand(), STATE_NONE);
    Command(Cmd::Stop);
    Settle();
}

// A pause key at the end of the log ends the play instead of pausing for ever.
TEST_F(PlaybackTest, TrailingPauseKeyEndsThePlay)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPauseAutoRelease = 1;
    NewKeyLog();
    AppendKeys({kOne, kPause});
    CaretToStart();
    m_spy->states.clear();
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop(true, 10000));
    EXPECT_EQ(PlayedKeys(), std::vector<uint8_t>{kOne});
    EXPECT_EQ(std::count(m_spy->states.begin(), m_spy->states.end(), WPARAM(8)), 0);
}

// The calculator update's hidden run ends once, after the play is over and the
// calculator idle, whatever ended the play.
struct UpdateCase {
    const char* name;
    std::vector<uint8_t> keys; // 0: a line break
    bool refuseStart;
    bool busyAtStart;
    bool busyAtEnd;
};

class UpdateRunTest : public PlaybackTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateRunTest, EndsOnceWhenThePlayIsOver)
{
    const UpdateCase& c = GetParam();
    StartBench();
    NewKeyLog();
    AppendKeys(c.keys);
    if (c.keys.empty())
        AppendText(QStringLiteral("no keys"));
    CaretToStart();
    QPointer<CMainFrame> frame(m_frame.get());
    m_frame->SetUpdateMode(true);
    m_frame->Player().SetSavedPlayingInterval(3);
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 0;
    m_boxes.QueueAnswer(IDOK);
    if (c.refuseStart)
        jorn::control::RefuseModeChange(1, JRAI_RESULT_BUSY);
    if (c.busyAtStart) {
        ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
        Settle();
    }
    const auto ends = [&] {
        int n = 0;
        for (const std::string& line : LogLines())
            n += line.find("CMainFrame::EndUpdateRun()") != std::string::npos;
        return n;
    };

    m_frame->OnFunction47();
    if (c.busyAtStart) {
        Settle();
        EXPECT_EQ(ends(), 0);
        ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    }
    if (c.busyAtEnd) {
        ASSERT_TRUE(PumpUntil([&] {
            FireIfActive(KeyLogPlayer::kTimerNextKey);
            return m_timers->IsTimerActive(KeyLogPlayer::kTimerAutoStop);
        }));
        ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
        Settle();
        ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerAutoStop));
        // The Stop itself waits for the calculator, and so does the end of the run.
        EXPECT_EQ(m_frame->Player().PendingCommand(), STATE_STOP);
        EXPECT_EQ(ends(), 0) << "ended while the calculator computes";
        ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    }
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (frame && !frame->IsDestroyed()) {
                FireIfActive(KeyLogPlayer::kTimerNextKey);
                FireIfActive(KeyLogPlayer::kTimerAutoStop);
            }
            return !frame || frame->IsDestroyed();
        },
        20000));
    Settle();
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nPlayingInterval, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Update, UpdateRunTest,
    ::testing::Values(UpdateCase{"NormalEnd", {kOne, kPlus, kTwo, kExe}, false, false, false},
                      UpdateCase{"NoKeys", {}, false, false, false},
                      UpdateCase{"TrailingPause", {kOne, kPause}, false, false, false},
                      UpdateCase{"RefusedModeChange", {kOne}, true, false, false},
                      UpdateCase{"BusyAtStart", {kOne, kExe}, false, true, false},
                      UpdateCase{"BusyAtEnd", {kOne, kPlus, kTwo, kExe}, false, false, true}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// A task message naming a task that is gone is only logged.
TEST_F(PlaybackTest, StaleTaskMessageIsOnlyLogged)
{
    StartBench();
    NewKeyLog();
    int dummy = 0;
    const int lastState = m_frame->Player().LastTaskState();
    m_frame->DispatchAppMessage(WM_APP_TASK_KEYLOGSETUP, 0, LPARAM(&dummy));
    Settle();
    EXPECT_EQ(State(), STATE_STOP);
    EXPECT_EQ(m_frame->Player().LastTaskState(), lastState);
    EXPECT_TRUE(LogContains("CJRAI_Task::FromMessage( 0x000080c9"));
}

// The auto-release meets a busy calculator: the countdown starts again.
TEST_F(PlaybackTest, AutoReleaseRearmsOnABusyCalculator)
{
    StartBench();
    CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
    saved.m_nPauseAutoRelease = 1;
    saved.m_nPauseAutoReleaseTime = 20;
    saved.m_crEditBackReleaseWait = 0x123456;
    NewKeyLog();
    Command(Cmd::Editor);
    AppendKeys({kOne, kPause, kTwo});
    CaretToStart();
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PumpUntil([&] {
        FireIfActive(KeyLogPlayer::kTimerNextKey);
        return State() == STATE_PAUSE && m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease);
    }));
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerPauseRelease));
    EXPECT_EQ(State(), STATE_PAUSE);
    EXPECT_TRUE(m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease));
    EXPECT_EQ(m_timers->Interval(KeyLogPlayer::kTimerPauseRelease), 10000u);
    EXPECT_EQ(m_frame->Player().PauseReleaseTime(), 10000);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    ASSERT_TRUE(FireIfActive(KeyLogPlayer::kTimerPauseRelease));
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kTwo}));
}

// A recorded code without a key top leaves the text alone, in overwrite mode too.
TEST_F(PlaybackTest, RecordedCodeWithoutKeyTopIsDropped)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    AppendKeys({kOne, kTwo});
    uint8_t unknown = 0;
    for (int code = 0xFF; code > 0; --code) {
        uint8_t c = uint8_t(code);
        CKeyTop probe(m_frame->GetDevice(), 0);
        if (!probe.SetCode(&c)) {
            unknown = c;
            break;
        }
    }
    ASSERT_NE(unknown, 0);
    Edit().SetOverwriteMode(true);
    View()->m_bInsertMode = false;
    Edit().SetSel(0, 0);
    // The main window drops the code itself: no record message reaches the view.
    struct RecordMessages : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (const AppMessageEvent* message = AppMessageEvent::From(event);
                message && message->Id() == WM_APP_KEY_LOG_RECORD)
                ++count;
            return false;
        }
    } records;
    QCoreApplication::instance()->installEventFilter(&records);
    // As the state machine asks once the engine has recorded a key.
    m_frame->Player().OnStateRequest(StateReq{REQ_RECORD_KEY, unknown});
    EXPECT_EQ(records.count, 0);
    EXPECT_EQ(Edit().GetText(), QStringLiteral("12"));
    m_frame->Player().OnStateRequest(StateReq{REQ_RECORD_KEY, kPlus});
    EXPECT_EQ(records.count, 1);
    EXPECT_EQ(Edit().GetText(), QStringLiteral("+2"));
    QCoreApplication::instance()->removeEventFilter(&records);
}

// A Pause the engine took stops the interval at once: no key slips through before the
// engine confirms.
TEST_F(PlaybackTest, PauseStopsTheIntervalAtOnce)
{
    StartBench();
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 2;
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_TRUE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    jorn::control::HoldModeConfirmation(true);
    Command(Cmd::Pause);
    Settle();
    EXPECT_EQ(State(), STATE_PLAY);
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    jorn::control::HoldModeConfirmation(false);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSE);
    Command(Cmd::AutoPlay);
    ASSERT_TRUE(PlayToStop());
    EXPECT_EQ(PlayedKeys(), (std::vector<uint8_t>{kOne, kPlus, kTwo, kExe}));
}

} // namespace
} // namespace playback
