/*
 * Sets up the playback bench and the helpers that drive a play by hand. SetUp puts quick, fixed
 * play settings over the base window fixture, StartBench opens the window and attaches the screen
 * window, and the log helpers write keys into the view's edit control the way recording does. The
 * play itself moves only when a test pumps events and fires the fake timers, so FireIfActive and
 * PlayToStop settle events before and after each firing. TearDown checks that the engine worker is
 * left with nothing to wait for.
 */
#include "PlaybackFixture.h"

#include "AppMessage.h"
#include "PaintedText.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "RichEdit.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTest>
#include <cstdio>

namespace playback {

// Each test starts with: interval 0, current- and next-key highlights on in the colours the tests
// compare against, and auto-release off with a time of 20. Tests that need other values change
// them after StartBench.
void PlaybackTest::SetUp()
{
    KeyLogWindowTest::SetUp();
    CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
    saved.m_nPlayingInterval = 0;
    saved.m_nDisplayCurrentKey = 1;
    saved.m_nDisplayNextKey = 1;
    saved.m_nPauseAutoRelease = 0;
    saved.m_nPauseAutoReleaseTime = 20;
    saved.m_crCurrentKey = kCurrentColor;
    saved.m_crNextKey = kNextColor;
    saved.m_crNormalKey = kNormalColor;
}

void PlaybackTest::TearDown()
{
    // On a failure with B1_DUMP set in the environment, every log line goes to stderr.
    if (HasFailure() && qEnvironmentVariableIsSet("B1_DUMP"))
        for (const std::string& line : LogLines())
            std::fprintf(stderr, "LOG %s", line.c_str());
    // Checked only when the window exists; the wait is bounded at 5000 ms in NoWorkerWaits.
    if (m_frame) {
        // Every scenario leaves the engine with nothing to wait for.
        EXPECT_TRUE(NoWorkerWaits());
    }
    KeyLogWindowTest::TearDown();
}

void PlaybackTest::StartBench()
{
    StartWindow();
    // A fatal assertion in StartWindow leaves no frame to attach the screen window to.
    if (HasFatalFailure())
        return;
    m_frame->AttachLCDFrame();
    // Cleared after the start, so the engine logs the tests search hold only what the test itself
    // causes.
    jorn::control::ClearLogs();
}

void PlaybackTest::AppendKeys(const std::vector<uint8_t>& codes)
{
    for (uint8_t code : codes) {
        // The caret is put at the end before each code, so the codes land in the order given even
        // if a record moves it.
        const int end = Edit().GetTextLength();
        Edit().SetSel(end, end);
        if (code == 0) {
            AppendText(QStringLiteral("\r\n"));
            continue;
        }
        // A code with no key top fails SetCode. The ASSERT then returns from this helper only, and
        // the rest of the codes are not written.
        CKeyTop key(m_frame->GetDevice(), 0);
        ASSERT_TRUE(key.SetCode(&code)) << int(code);
        // Goes through the view's record handler, as a recorded key does, so the key-top character
        // and its format match recording.
        View()->OnKeyLogRecord(&key);
    }
}

void PlaybackTest::AppendText(const QString& text)
{
    const int end = Edit().GetTextLength();
    Edit().SetSel(end, end);
    Edit().ReplaceSel(text);
}

// The first Settle lets pending events start or stop the timer before it is checked. The second
// lets the firing's results play out before the caller looks.
bool PlaybackTest::FireIfActive(uint32_t id)
{
    Settle();
    if (!m_timers->IsTimerActive(id))
        return false;
    m_timers->Fire(id);
    Settle();
    return true;
}

bool PlaybackTest::PlayToStop(bool fireReleaseTimer, int boundMs)
{
    // Each round fires at most one timer and returns false, so the pump takes another round after
    // that timer's effects. The pause-release timer is fired only when asked, so a pause without
    // release does not end by itself. boundMs bounds the whole wait.
    return PumpUntil(
        [&] {
            Settle();
            for (uint32_t id : {KeyLogPlayer::kTimerNextKey, KeyLogPlayer::kTimerAutoStop}) {
                if (m_timers->IsTimerActive(id)) {
                    m_timers->Fire(id);
                    return false;
                }
            }
            if (fireReleaseTimer && m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease)) {
                m_timers->Fire(KeyLogPlayer::kTimerPauseRelease);
                return false;
            }
            // Done only when the state is Stop, the diagram asks for no other state (a Stop still
            // waiting would show here), and the engine reports idle.
            return State() == STATE_STOP && m_app->GetStateDiagram().GetRequestedState() == STATE_STOP &&
                   jorn::control::WaitIdle(0);
        },
        boundMs);
}

std::vector<uint8_t> PlaybackTest::PlayedKeys() const
{
    return jorn::control::ReceivedKeyCodes(jorn::control::KeySource::KeyLogInput);
}

// One colour per character, read from the view rather than from the screen.
std::vector<COLORREF> PlaybackTest::ShownColors() const
{
    std::vector<COLORREF> colors;
    const int length = Edit().GetTextLength();
    for (int i = 0; i < length; ++i)
        colors.push_back(View()->ShownColorAt(i));
    return colors;
}

std::vector<COLORREF> PlaybackTest::PaintedColors() const
{
    // Measured over the view's painted viewport, for every character of the text.
    return ::PaintedColors(*View(), PaintedViewport(*View()), Edit().GetTextLength());
}

bool PlaybackTest::NoWorkerWaits()
{
    // Settles first so queued task messages reach the worker, then waits at most 5000 ms for it to
    // stop waiting.
    Settle();
    return PumpUntil([] { return !jorn::control::WorkerWaitsOnTask(); }, 5000);
}

} // namespace playback
