// What UpdateStateDisplay shows for each state, the Stop transition, and the key-log
// view's colour over state and mode.
#include "StateDisplayFixture.h"

#include "settings/RZ608_Params.h"
#include "ResourceModule.h"
#include "RichEdit.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogStatusBar.h"

#include <QFile>
#include <QLabel>

namespace statedisplay {
namespace {

// The expected result of showing one state: its English and French text, the key-state bit sent to
// the spy, and whether the pause-release countdown is stopped.
struct StateRow {
    int state;
    const char* english;
    const char* french;
    // The bit sent to the spy; with 0, the spy must receive nothing.
    uint32_t keyStateBit; // 0: none sent
    // True when showing this state ends the pause-release countdown, both its timer and its stored
    // time.
    bool stopsRelease;
};

// Pause and step pause share the text "Paused" and bit 8, and only they keep the countdown. States
// 0 and 7 stand outside the known states: they show empty text, send no bit and keep the
// countdown.
const StateRow kStateRows[] = {
    {STATE_STOP, " ", " ", 1, true},
    {STATE_PLAY, "Playing...", "Lecture...", 2, true},
    {STATE_STEP, "Step Playing...", "Lecture pas à pas...", 4, true},
    {STATE_PAUSE, "Paused", "En pause", 8, false},
    {STATE_RECORD, "Recording...", "Enregistrement...", 16, true},
    {STATE_PAUSESTEP, "Paused", "En pause", 8, false},
    {0, "", "", 0, false},
    {7, "", "", 0, false},
};

using statedisplay_Display = StateDisplayTest;

// Every row is run in English, then again after the French module is loaded; the module is
// unloaded at the end.
TEST_F(statedisplay_Display, EachStateShowsItsTextKeyBitAndKeepsOrStopsThePauseRelease)
{
    StartWindow(false);
    for (const bool french : {false, true}) {
        if (french)
            ASSERT_TRUE(ResourceModule::LoadLanguageModule(QStringLiteral(RZ_VESSIL_PATH)));
        for (const StateRow& row : kStateRows) {
            SCOPED_TRACE(testing::Message() << "state " << row.state << (french ? " (French)" : ""));
            // Each row starts with a 10000 countdown and an active timer, and with no bits in the
            // spy, so only that row's effects are seen.
            m_frame->Player().SetPauseReleaseTime(10000);
            m_timers->SetTimer(KeyLogPlayer::kTimerPauseRelease, 10000);
            m_spy->states.clear();

            m_frame->UpdateStateDisplay(row.state);

            const QString text = QString::fromUtf8(french ? row.french : row.english);
            EXPECT_EQ(m_frame->Player().StateText(), text);
            EXPECT_EQ(m_frame->StatusBar()->StatePane()->text(), text);
            // For example, STATE_PLAY must send exactly one value to the spy: 2.
            if (row.keyStateBit != 0)
                EXPECT_EQ(m_spy->states, std::vector<WPARAM>{row.keyStateBit});
            else
                EXPECT_TRUE(m_spy->states.empty());
            // A stopping state leaves the timer inactive and the stored time 0; Pause leaves the
            // timer active and the time at 10000.
            EXPECT_EQ(m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease), !row.stopsRelease);
            EXPECT_EQ(m_frame->Player().PauseReleaseTime(), row.stopsRelease ? 0 : 10000);
            // The last shown state is recorded for unknown states too, such as 7.
            EXPECT_EQ(m_frame->Player().LastShownState(), row.state);
        }
    }
    ResourceModule::UnloadLanguageModule();
}

// LastShownState decides whether a Stop is a transition: a Stop counts only when the state shown
// before it differs, with 0 before any display.
TEST_F(statedisplay_Display, StopEndsThePlayDisplayOnceAndTheFirstStopAfterStartCounts)
{
    StartWindow(false);
    // No state has been shown yet, so the first Stop must differ from 0.
    EXPECT_EQ(m_frame->Player().LastShownState(), 0);
    ASSERT_TRUE(OpenKeyLog());
    WatchView();
    // A test's result file, as an imported test log has one.
    const QString results = m_settings.Root() + QStringLiteral("/results.txt");
    const auto resultText = [&] {
        QFile file(results);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        QFile file(results);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_frame->Harness().SetResultPath(results);
    // Timer 2 is armed before every Stop, so each call shows whether the Stop killed it.
    const auto stopWithTimer2 = [&] {
        m_timers->SetTimer(KeyLogPlayer::kTimerNextKey, 100);
        m_frame->UpdateStateDisplay(STATE_STOP);
    };

    // From 0 to STOP is a transition: the play display ends, the probe counts one end message, and
    // the timer is killed.
    stopWithTimer2();
    EXPECT_EQ(m_probe.keyLogEnds, 1) << "the first Stop after start is a transition";
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));

    // STOP after STOP is no transition, so the count stays at 1 and the timer stays active.
    stopWithTimer2();
    EXPECT_EQ(m_probe.keyLogEnds, 1) << "Stop twice ends the play display once";
    EXPECT_TRUE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));

    // PLAY then STOP is a transition again, so the count becomes 2.
    m_frame->UpdateStateDisplay(STATE_PLAY);
    stopWithTimer2();
    EXPECT_EQ(m_probe.keyLogEnds, 2);
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    // Outside test mode, nothing is written to the result file.
    EXPECT_EQ(resultText(), QString()) << "the end line belongs to test mode";

    // In test mode the end of a play also goes to the result file.
    m_app->GetAppParams().m_ConstParams.m_nModeFlag = CMainFrame::MODEFLAG_AUTOTEST;
    m_frame->UpdateStateDisplay(STATE_PAUSE);
    stopWithTimer2();
    EXPECT_EQ(m_probe.keyLogEnds, 3);
    EXPECT_TRUE(resultText().startsWith(QStringLiteral("再生終了日時："))) << resultText().toStdString();
    // The flag is reset, so the cases after it run outside test mode.
    m_app->GetAppParams().m_ConstParams.m_nModeFlag = 0;

    // Without a view the transition leaves timer 2 alone, and still counts as shown.
    CloseDocuments();
    ASSERT_FALSE(View());
    m_frame->UpdateStateDisplay(STATE_PLAY);
    stopWithTimer2();
    EXPECT_TRUE(m_timers->IsTimerActive(KeyLogPlayer::kTimerNextKey));
    EXPECT_EQ(m_frame->Player().LastShownState(), STATE_STOP);
}

// Fourteen distinct colours, one per setting.
struct ColorRow {
    // STATE_NONE marks the row that holds the ReleaseWait colours, which take precedence while a
    // pause-release time is set.
    int state; // 0: the ReleaseWait row
    // A pointer to the setting for emulator mode, so one loop can both fill and read the settings.
    COLORREF CRZ608_SaveParams::*emulator;
    COLORREF CRZ608_SaveParams::*editor;
};
using P = CRZ608_SaveParams;
// Seven rows of two settings each give the fourteen colours.
const ColorRow kColorRows[] = {
    {STATE_NONE, &P::m_crOprtBackReleaseWait, &P::m_crEditBackReleaseWait},
    {STATE_STOP, &P::m_crOprtBackStop, &P::m_crEditBackStop},
    {STATE_PLAY, &P::m_crOprtBackPlay, &P::m_crEditBackPlay},
    {STATE_STEP, &P::m_crOprtBackStep, &P::m_crEditBackStep},
    {STATE_PAUSE, &P::m_crOprtBackPause, &P::m_crEditBackPause},
    {STATE_RECORD, &P::m_crOprtBackRecord, &P::m_crEditBackRecord},
    {STATE_PAUSESTEP, &P::m_crOprtBackPauseStep, &P::m_crEditBackPauseStep},
};

// Every setting gets its own colour, so a wrong pick of state or mode shows up as a wrong value.
TEST_F(statedisplay_Display, BackColorFollowsStateAndModeAndReleaseWaitWinsInEveryState)
{
    CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
    // Colours step by 0x010101 from 0x102030: the first row gets 0x102030 for emulator mode and
    // 0x113141 for the editor.
    COLORREF next = 0x102030;
    for (const ColorRow& row : kColorRows) {
        saved.*row.emulator = next;
        next += 0x010101;
        saved.*row.editor = next;
        next += 0x010101;
    }
    // Without a state machine running there is no state.
    StartWindow(false);
    for (const bool editor : {false, true}) {
        m_frame->SetEditorMode(editor);
        for (const int release : {0, 5000}) {
            m_frame->Player().SetPauseReleaseTime(release);
            EXPECT_EQ(m_frame->GetKeyLogBackColor(), editor ? 0xFFFFFFu : 0xC8D0D4u) << editor << release;
        }
    }
    m_frame->Player().SetPauseReleaseTime(0);

    // StartEngine must return 0 before states can be forced.
    ASSERT_EQ(StartEngine(), 0u);
    ASSERT_TRUE(OpenKeyLog());
    const ColorRow& releaseWait = kColorRows[0];
    // The ReleaseWait row has no state of its own, so it is skipped.
    for (const ColorRow& row : kColorRows) {
        if (row.state == STATE_NONE)
            continue;
        ForceState(row.state);
        for (const bool editor : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << row.state << (editor ? " editor" : " emulator"));
            m_frame->SetEditorMode(editor);
            m_frame->Player().SetPauseReleaseTime(0);
            // With no release time, the colour is the state's setting for the current mode.
            const COLORREF expected = saved.*(editor ? row.editor : row.emulator);
            EXPECT_EQ(m_frame->GetKeyLogBackColor(), expected);

            // A release time of 5000 puts the ReleaseWait colour of the current mode in place of
            // the state's colour.
            m_frame->Player().SetPauseReleaseTime(5000);
            EXPECT_EQ(m_frame->GetKeyLogBackColor(),
                      saved.*(editor ? releaseWait.editor : releaseWait.emulator));

            // The display hands the colour to the view. Pause keeps the countdown and with
            // it the ReleaseWait colour; the others end it.
            m_frame->UpdateStateDisplay(row.state);
            // For example, STATE_PLAY ends the countdown, so the view gets the play colour;
            // STATE_PAUSE keeps it, so the view keeps the ReleaseWait colour.
            const bool keeps = row.state == STATE_PAUSE || row.state == STATE_PAUSESTEP;
            EXPECT_EQ(View()->GetRichEditCtrl().GetBackgroundColor(),
                      keeps ? saved.*(editor ? releaseWait.editor : releaseWait.emulator) : expected);
        }
    }
    // The release time is reset so that later tests start with no countdown.
    m_frame->Player().SetPauseReleaseTime(0);
}

} // namespace
} // namespace statedisplay
