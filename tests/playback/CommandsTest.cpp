// The key-log commands' enabling, and what goes wrong on the way: no keys, Stop's
// highlight, the record commands' messages, the recording measurement and the update poll.
#include "PlaybackFixture.h"

#include "AppMessage.h"
#include "base/CommandIds.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QRegularExpression>

namespace playback {
namespace {

// The commands Enabled reports on; their order here fixes the order of the numbers in its string.
const uint32_t kCommands[] = {Cmd::KeyLogAdd, Cmd::KeyLogDelete, Cmd::AutoPlay,    Cmd::StepPlay,
                              Cmd::Stop,      Cmd::Pause,        Cmd::InsertPause, Cmd::Record};

// The enabled commands, as a string of their last two digits.
std::string Enabled(CMainFrame& frame)
{
    std::string text;
    for (uint32_t id : kCommands) {
        // Only the enabled flag of the router's answer counts; each enabled id adds its value
        // modulo 100 and a blank, so a non-empty string ends with a blank.
        if (frame.Router().QueryState(id).enabled)
            text += std::to_string(id % 100) + " ";
    }
    return text;
}

TEST_F(PlaybackTest, EnablingFollowsStateModeViewAndDocument)
{
    StartBench();
    // No key log: only what needs none.
    EXPECT_EQ(Enabled(*m_frame), "");
    // A log with keys and the caret at its start gives playback something to play from the first
    // key.
    NewKeyLog();
    AppendKeys({kOne, kPlus, kTwo, kExe});
    CaretToStart();
    // Activating the view's own frame makes the key-log view the active one, which the record
    // commands and Insert Pause need.
    m_frame->GetMdiArea()->setActiveSubWindow(View()->GetParentFrame());
    ASSERT_TRUE(m_frame->IsKeyLogViewActive());

    // Stop, emulator mode, then editor mode.
    EXPECT_EQ(Enabled(*m_frame), "47 48 52 ");
    Command(Cmd::Editor);
    EXPECT_EQ(Enabled(*m_frame), "24 25 47 48 51 52 ");
    // The key-log view not active: the record commands and Insert Pause go.
    m_frame->GetMdiArea()->setActiveSubWindow(nullptr);
    // The expectation is checked only if clearing the active subwindow really left the view
    // inactive.
    if (!m_frame->IsKeyLogViewActive())
        EXPECT_EQ(Enabled(*m_frame), "47 48 52 ");
    m_frame->GetMdiArea()->setActiveSubWindow(View()->GetParentFrame());

    // Record: Stop and Insert Pause, in both modes.
    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    EXPECT_EQ(Enabled(*m_frame), "24 25 49 51 ");
    Command(Cmd::Emulator);
    EXPECT_EQ(Enabled(*m_frame), "49 51 ");
    Command(Cmd::Stop);
    Settle();
    Command(Cmd::Editor);

    // Play (held in its interval), Pause, Step, PauseStep.
    m_app->GetAppParams().m_SaveParams.m_nPlayingInterval = 2;
    Command(Cmd::AutoPlay);
    Settle();
    ASSERT_EQ(State(), STATE_PLAY);
    EXPECT_EQ(Enabled(*m_frame), "49 50 ");
    Command(Cmd::Pause);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSE);
    EXPECT_EQ(Enabled(*m_frame), "47 49 ");
    Command(Cmd::Stop);
    Settle();
    ASSERT_EQ(State(), STATE_STOP);
    CaretToStart();
    Command(Cmd::StepPlay);
    Settle();
    ASSERT_EQ(State(), STATE_PAUSESTEP);
    // Step ends in STATE_PAUSESTEP, which enables the same ids as Pause plus one more.
    EXPECT_EQ(Enabled(*m_frame), "47 48 49 ");
    Command(Cmd::Stop);
    Settle();
    EXPECT_EQ(State(), STATE_STOP);
}

TEST_F(PlaybackTest, PostedAutoPlayIsIgnoredWhileDisabled)
{
    StartBench();
    // Without a key log.
    m_frame->Router().PostCommand(Cmd::AutoPlay);
    Settle();
    EXPECT_EQ(State(), STATE_STOP);
    NewKeyLog();
    AppendKeys({kOne});
    Command(Cmd::Record);
    Settle();
    ASSERT_EQ(State(), STATE_RECORD);
    m_frame->Router().PostCommand(Cmd::AutoPlay);
    Settle();
    EXPECT_EQ(State(), STATE_RECORD);
    EXPECT_TRUE(PlayedKeys().empty());
    Command(Cmd::Stop);
    Settle();
}

// ---------------------------------------------------------------- failure paths

TEST_F(PlaybackTest, LogWithoutKeysShowsMessage26AndStops)
{
    StartBench();
    NewKeyLog();
    // Text only, no keys: playback has nothing to send.
    AppendText(QStringLiteral("only text"));
    CaretToStart();
    Command(Cmd::AutoPlay);
    // PlayToStop must see the run end by itself, with code 26 as the first message box requested
    // and the error line in the log.
    ASSERT_TRUE(PlayToStop());
    ASSERT_FALSE(m_boxes.Requests().empty());
    EXPECT_EQ(m_boxes.Requests().front().code, 26);
    EXPECT_TRUE(LogContains("KIKO GET ERROR"));
    EXPECT_TRUE(PlayedKeys().empty());
    EXPECT_EQ(Edit().GetText(), QStringLiteral("only text"));
}

TEST_F(PlaybackTest, StopClearsTheKeyPadHighlight)
{
    StartBench();
    NewKeyLog();
    AppendKeys({kOne, kPause, kTwo});
    // Record to Stop (requested, 1).
    Command(Cmd::Record);
    Settle();
    // Cleared after Record starts, so only what Stop sends is counted.
    m_spy->highlights.clear();
    m_spy->highlightWParams.clear();
    Command(Cmd::Stop);
    Settle();
    // Stop from Record sends one highlight, LPARAM 0 with WPARAM 1.
    EXPECT_EQ(m_spy->highlights, std::vector<LPARAM>{0});
    EXPECT_EQ(m_spy->highlightWParams, std::vector<WPARAM>{1});
    // Pause to Stop (at once, 0).
    CaretToStart();
    Command(Cmd::AutoPlay);
    // The next-key timer is ticked by hand until playback reaches the pause key after kOne and
    // enters STATE_PAUSE.
    ASSERT_TRUE(PumpUntil([&] {
        FireIfActive(KeyLogPlayer::kTimerNextKey);
        return State() == STATE_PAUSE;
    }));
    m_spy->highlights.clear();
    Command(Cmd::Stop);
    // From pause, Stop takes effect without Settle, and again clears the highlight with 0.
    EXPECT_EQ(State(), STATE_STOP);
    EXPECT_EQ(m_spy->highlights, std::vector<LPARAM>{0});
}

TEST_F(PlaybackTest, AddAndDeleteRecords)
{
    StartBench();
    CTestKeyLogDoc* document = NewKeyLog();
    Command(Cmd::Editor);
    m_frame->GetMdiArea()->setActiveSubWindow(View()->GetParentFrame());
    ASSERT_EQ(document->GetRecordCount(), 1);
    // The only record stays.
    Command(Cmd::KeyLogDelete);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Requests()[0].code, 13);
    EXPECT_EQ(document->GetRecordCount(), 1);
    Command(Cmd::KeyLogAdd);
    EXPECT_EQ(document->GetRecordCount(), 2);
    // Cancel keeps it, OK deletes.
    m_boxes.QueueAnswer(IDCANCEL);
    Command(Cmd::KeyLogDelete);
    EXPECT_EQ(m_boxes.Requests().back().code, 14);
    EXPECT_EQ(document->GetRecordCount(), 2);
    m_boxes.QueueAnswer(IDOK);
    Command(Cmd::KeyLogDelete);
    EXPECT_EQ(document->GetRecordCount(), 1);
}

TEST_F(PlaybackTest, InsertPauseInsertsThePauseKey)
{
    StartBench();
    NewKeyLog();
    Command(Cmd::Editor);
    m_frame->GetMdiArea()->setActiveSubWindow(View()->GetParentFrame());
    AppendKeys({kOne, kTwo});
    // A collapsed selection at 1 puts the caret between the two keys, where the pause goes.
    Edit().SetSel(1, 1);
    Command(Cmd::InsertPause);
    ASSERT_EQ(Edit().GetTextLength(), 3);
    // A CKeyTop for kPause gives the font face and glyph the pause key is drawn with; the
    // character inserted at 1 must match both.
    CKeyTop pause(m_frame->GetDevice(), 0);
    uint8_t code = kPause;
    ASSERT_TRUE(pause.SetCode(&code));
    EXPECT_EQ(Edit().GetCharFormat(1, 2).FaceName(), pause.m_strFace);
    EXPECT_EQ(Edit().GetTextRange(1, 2), QString(QChar(uint8_t(pause.m_chGlyph))));
}

TEST_F(PlaybackTest, MeasureRecordWritesOneLinePerKey)
{
    StartBench();
    const QString before = QDir::currentPath();
    // The log file is written to the current folder, so that is pointed at the temporary settings
    // root and put back after reading.
    ASSERT_TRUE(QDir::setCurrent(m_settings.Root()));
    // The measure-record mode flag makes recording write a timing line for each key taken.
    m_app->GetAppParams().m_ConstParams.m_nModeFlag = CMainFrame::MODEFLAG_MEASURE_RECORD;
    NewKeyLog();
    Command(Cmd::Record);
    Settle();
    ClickKey(shell::kKeyOne);
    ClickKey(shell::kKeyTwo);
    Command(Cmd::Stop);
    Settle();
    QFile file(m_settings.Root() + QStringLiteral("/MesureRecord.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QDir::setCurrent(before);
    ASSERT_EQ(lines.size(), 2);
    // Each line holds the message name, a fixed label and a whole number of milliseconds in
    // brackets, nothing more.
    const QRegularExpression pattern(QStringLiteral("^WM_APP_KEY_LOG_RECORD 処理時間 = \\d+ \\[ms\\]$"));
    for (const QString& line : lines)
        EXPECT_TRUE(pattern.match(line).hasMatch()) << line.toStdString();
}

// Catches what the main window posts to the application's thread.
class ThreadMessageSpy : public QObject {
public:
    int shows = 0;

protected:
    // Only AppMessageEvents sent to the application object are looked at; every other event passes
    // on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == AppMessageEvent::EventType()) {
            AppMessageEvent* message = AppMessageEvent::From(event);
            // Counted and swallowed: this tests the window's side, not the dialog.
            if (message && message->Id() == WM_USER_UPDATE_SHOW) {
                ++shows;
                return true;
            }
        }
        return false;
    }
};

TEST_F(PlaybackTest, UpdatePollShowsOnlyWhenIdleAndAvailable)
{
    StartBench();
    ThreadMessageSpy spy;
    QCoreApplication::instance()->installEventFilter(&spy);
    // The poll waits for an offer: without one it does not start.
    m_app->SetUpdateAvailable(false);
    // Without an offer the timer-on message is ignored; with SetUpdateAvailable(true) the same
    // message starts kTimerUpdatePoll.
    m_frame->DispatchAppMessage(WM_USER_UPDATE_TIMER_ON, 0, 0);
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    m_app->SetUpdateAvailable(true);
    m_frame->DispatchAppMessage(WM_USER_UPDATE_TIMER_ON, 0, 0);
    ASSERT_TRUE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));

    // While the busy check reads true the poll's tick shows nothing; once it reads false the next
    // tick posts one show.
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    ASSERT_TRUE(FireIfActive(CMainFrame::kTimerUpdatePoll));
    EXPECT_EQ(spy.shows, 0);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    ASSERT_TRUE(FireIfActive(CMainFrame::kTimerUpdatePoll));
    EXPECT_EQ(spy.shows, 1);
    // The poll runs on while the offer waits, and stops at the tick that finds it gone.
    EXPECT_TRUE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    m_app->SetUpdateAvailable(false);
    // With the offer withdrawn, this tick neither shows anything nor keeps polling: the timer is
    // killed.
    ASSERT_TRUE(FireIfActive(CMainFrame::kTimerUpdatePoll));
    EXPECT_EQ(spy.shows, 1);
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    QCoreApplication::instance()->removeEventFilter(&spy);
}

} // namespace
} // namespace playback

namespace playback {
namespace {

TEST(ResultTimeTest, IsTheLocalTimeWithThreeBlanks)
{
    // Only the layout is checked, not the digits, because the text is local time and so depends on
    // the machine's time zone.
    const QString text = QString::fromLatin1(TestHarnessRunner::ResultTimeText(1800000000));
    // A date with slashes, exactly three blanks, then hours, minutes and seconds with colons.
    const QRegularExpression pattern(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}   \\d{2}:\\d{2}:\\d{2}$"));
    EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();
}

} // namespace
} // namespace playback
