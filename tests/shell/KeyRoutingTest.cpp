// Key routing: key events of the main window reach the calculator, the document window
// or nobody, by mode, document window and state; the key event and character handlers.
#include "JornControl.h"
#include "KeyControlId.h"
#include "ModifierState.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "ShellTestSupport.h"
#include "VirtualKeys.h"
#include "base/CommandIds.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/KeyData.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/KeyLogStatusBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

using namespace shell;
using jorn::control::Operation;

// A focusable widget that keeps what reached it.
class Recorder : public QWidget {
public:
    // Strong focus lets setFocus give it the keyboard, so QTest key clicks and sent events land on
    // it.
    Recorder() { setFocusPolicy(Qt::StrongFocus); }
    QString text;
    int presses = 0;

protected:
    // Counts every press that reaches it and keeps its text; accepting stops the event at this
    // widget, so nothing above it also handles the key.
    void keyPressEvent(QKeyEvent* event) override
    {
        ++presses;
        text += event->text();
        event->accept();
    }
};

// Each test gets a fresh frame and engine through ShellTest; the Recorders belong to their Qt
// parents once added, so the fixture keeps plain pointers.
class shell_KeyRouting : public ShellTest {
protected:
    // The status-bar Recorder is a focusable widget outside any document window; waiting for the
    // frame to be active lets focus and key events reach it.
    void SetUp() override
    {
        ShellTest::SetUp();
        CMainFrame& frame = MakeFrame();
        ASSERT_EQ(StartEngine(), 0u);
        m_outside = new Recorder;
        frame.StatusBar()->addWidget(m_outside);
        frame.show();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }

    // Two Recorders share one MDI child, the second 40 pixels lower so they don't overlap; the
    // tests focus m_document, and making the child active gives the frame a document window.
    void OpenDocumentWindow()
    {
        m_document = new Recorder;
        m_other = new Recorder;
        auto* holder = new QWidget;
        m_document->setParent(holder);
        m_other->setParent(holder);
        m_other->move(0, 40);
        QMdiSubWindow* child = m_frame->GetMdiArea()->addSubWindow(holder);
        child->show();
        m_frame->GetMdiArea()->setActiveSubWindow(child);
    }

    // STATE_STOP returns at once, leaving the case in whatever state StartEngine left; any other
    // state is requested, decided, asserted, and then left to settle.
    void EnterState(int state)
    {
        // The state is set on the state machine itself: a play the engine confirmed
        // would end at once, since no key log is open here.
        CStateDiagram& diagram = m_app->GetStateDiagram();
        if (state == STATE_STOP)
            return;
        diagram.SetRequestedState(state);
        diagram.DecisionState();
        ASSERT_EQ(diagram.GetStateID(), state);
        ASSERT_TRUE(Settle());
    }

    // The number of control calls so far; InputSince(mark) reads only the calls made after it, so
    // input from setup is not counted.
    size_t Mark() const { return jorn::control::Calls().size(); }

    Recorder* m_outside = nullptr;
    Recorder* m_document = nullptr;
    Recorder* m_other = nullptr;
};

// editor runs Cmd::Editor before the key; document opens the MDI window and focuses m_document
// instead of the status-bar Recorder; state is entered before the key; key and modifiers go to
// QTest::keyClick.
struct RouteCase {
    const char* name;
    bool editor;
    bool document;
    int state;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // What the calculator got, whether the window saw the press, and what it typed.
    std::vector<std::pair<int, int>> presses;
    std::vector<uint16_t> characters;
    bool windowGotPress;
    QString windowText;
};

// Lets gtest name a failing case by its name string instead of dumping its bytes.
void PrintTo(const RouteCase& c, std::ostream* out)
{
    *out << c.name;
}

// Presses in the form EngineInput::presses records them, compared as whole vectors with the cases'
// expected presses.
constexpr std::pair<int, int> kAcOn{1, 1};
constexpr std::pair<int, int> kExe{3, 2};

class shell_KeyRoutingMatrix : public shell_KeyRouting, public ::testing::WithParamInterface<RouteCase> {};

// Setup runs in a fixed order: window, focus, editor mode, state, then the mark. Taking the mark
// last keeps the input those steps cause out of the result. For example, "Tab is AC/ON" focuses
// m_document in Stop, and it expects presses {kAcOn}, no characters, and no press or text at the
// window.
TEST_P(shell_KeyRoutingMatrix, KeyReachesItsTarget)
{
    const RouteCase& c = GetParam();
    if (c.document)
        OpenDocumentWindow();
    // Without a document window the key goes to the Recorder in the status bar.
    Recorder* target = c.document ? m_document : m_outside;
    target->setFocus();
    if (c.editor)
        ASSERT_TRUE(m_frame->Router().Execute(Cmd::Editor));
    EnterState(c.state);
    const size_t mark = Mark();

    // keyClick sends both the press and the release.
    QTest::keyClick(target, Qt::Key(c.key), c.modifiers);
    ASSERT_TRUE(Settle());

    const EngineInput input = InputSince(mark);
    EXPECT_EQ(input.presses, c.presses) << c.name;
    EXPECT_EQ(input.characters, c.characters) << c.name;
    // The window counts as reached if it saw at least one press, whatever its text.
    EXPECT_EQ(target->presses > 0, c.windowGotPress) << c.name;
    EXPECT_EQ(target->text, c.windowText) << c.name;
    // Tab taken as AC/ON moves no focus.
    if (c.key == Qt::Key_Tab && !c.presses.empty())
        EXPECT_TRUE(target->hasFocus()) << c.name;
}

// The table shows how keys are routed. A digit in Stop, in emulator mode or with no document, goes
// to the calculator as one character, for example 0x31 for '1', and is still typed into the
// focused window. In Play, Record or Step it reaches only the window. A key the calculator takes
// as a press, such as Tab or Enter in Stop, never reaches the window. Case names contain spaces,
// so the suite names each case "Case" plus its index.
INSTANTIATE_TEST_SUITE_P(
    shell, shell_KeyRoutingMatrix,
    ::testing::Values(
        RouteCase{
            "digit in emulator mode", false, false, STATE_STOP, Qt::Key_1, {}, "1", {}, {0x31}, true, "1"},
        RouteCase{"digit in emulator mode with a document",
                  false,
                  true,
                  STATE_STOP,
                  Qt::Key_5,
                  {},
                  "5",
                  {},
                  {0x35},
                  true,
                  "5"},
        RouteCase{"Tab is AC/ON", false, true, STATE_STOP, Qt::Key_Tab, {}, "", {kAcOn}, {}, false, ""},
        RouteCase{
            "Enter is EXE in Stop", false, false, STATE_STOP, Qt::Key_Return, {}, "", {kExe}, {}, false, ""},
        RouteCase{"arrow in Play passes", false, true, STATE_PLAY, Qt::Key_Left, {}, "", {}, {}, true, ""},
        RouteCase{
            "digit in Play goes nowhere", false, false, STATE_PLAY, Qt::Key_7, {}, "7", {}, {}, true, "7"},
        // What the manual says of a key log that records or plays: the PC keyboard does
        // not reach the calculator; while a play waits it does, Enter being EXE.
        RouteCase{"digit in Record goes nowhere",
                  false,
                  false,
                  STATE_RECORD,
                  Qt::Key_7,
                  {},
                  "7",
                  {},
                  {},
                  true,
                  "7"},
        RouteCase{"Enter in Step goes nowhere",
                  false,
                  false,
                  STATE_STEP,
                  Qt::Key_Return,
                  {},
                  "\r",
                  {},
                  {},
                  true,
                  "\r"},
        RouteCase{"Enter is EXE while a step waits",
                  false,
                  true,
                  STATE_PAUSESTEP,
                  Qt::Key_Return,
                  {},
                  "",
                  {kExe},
                  {},
                  false,
                  ""},
        RouteCase{"digit in editor mode without a document",
                  true,
                  false,
                  STATE_STOP,
                  Qt::Key_3,
                  {},
                  "3",
                  {},
                  {0x33},
                  true,
                  "3"},
        RouteCase{"digit in editor mode with a document",
                  true,
                  true,
                  STATE_STOP,
                  Qt::Key_3,
                  {},
                  "3",
                  {},
                  {},
                  true,
                  "3"},
        RouteCase{"Enter in editor mode in Stop goes to the document",
                  true,
                  true,
                  STATE_STOP,
                  Qt::Key_Return,
                  {},
                  "",
                  {},
                  {},
                  true,
                  "\r"},
        RouteCase{"Enter in editor mode in Pause resumes",
                  true,
                  true,
                  STATE_PAUSE,
                  Qt::Key_Return,
                  {},
                  "",
                  {},
                  {},
                  false,
                  ""},
        RouteCase{"Enter in editor mode while a step waits steps",
                  true,
                  true,
                  STATE_PAUSESTEP,
                  Qt::Key_Return,
                  {},
                  "",
                  {},
                  {},
                  false,
                  ""},
        RouteCase{"Alt held is a system key",
                  false,
                  false,
                  STATE_STOP,
                  Qt::Key_Tab,
                  Qt::AltModifier,
                  "",
                  {},
                  {},
                  true,
                  "\t"},
        RouteCase{"Ctrl+A types no calculator character",
                  false,
                  false,
                  STATE_STOP,
                  Qt::Key_A,
                  Qt::ControlModifier,
                  "",
                  {},
                  {},
                  true,
                  "a"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(shell_KeyRouting, AutoRepeatRepeatsPressesAndOnlyTheLastReleaseCounts)
{
    m_outside->setFocus();
    const size_t mark = Mark();
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    // The auto-repeated release comes between the two presses. Expecting one release shows it is
    // ignored and only the final, non-repeated release counts. Both presses count, giving 2.
    QApplication::sendEvent(m_outside, &first);
    QApplication::sendEvent(m_outside, &repeatedRelease);
    QApplication::sendEvent(m_outside, &repeated);
    QApplication::sendEvent(m_outside, &release);
    ASSERT_TRUE(Settle());
    const EngineInput input = InputSince(mark);
    EXPECT_EQ(input.presses.size(), 2u);
    EXPECT_EQ(input.releases, 1);
    // The calculator takes Tab here, so the focused widget sees none of the presses.
    EXPECT_EQ(m_outside->presses, 0);

    // BuildKeyData starts from 1; a repeat sets bit 30, so VK_TAB repeated gives 0x40000001, and
    // VK_LEFT sets bit 24, giving 0x01000001.
    EXPECT_EQ(BuildKeyData(VK_TAB, false), 1);
    EXPECT_EQ(BuildKeyData(VK_TAB, true), 1 | (1 << 30));
    EXPECT_EQ(BuildKeyData(VK_LEFT, false), 1 | (1 << 24));
}

TEST_F(shell_KeyRouting, ACalculatorKeyNeverAlsoRunsAShortcut)
{
    // F1 is a calculator key; a menu shortcut on it would fire too if the decision came
    // only with the key press, after Qt matched the shortcuts.
    QAction* action = m_frame->Router().Action(Cmd::Editor);
    // Triggering the Editor action would put the frame in editor mode, so IsEditorMode staying
    // false shows the shortcut never fired.
    action->setShortcut(QKeySequence(Qt::Key_F1));
    m_outside->setFocus();
    const size_t mark = Mark();
    QTest::keyClick(m_outside, Qt::Key_F1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(InputSince(mark).presses.size(), 1u);
    EXPECT_FALSE(m_frame->IsEditorMode());
}

TEST_F(shell_KeyRouting, KeyEventsHighlightWhatTheStateMachineTook)
{
    CRZKey* one = KeyButton(kKeyOne);
    ASSERT_NE(one, nullptr);
    // OnKeyEvent returns 1 when the key is accepted and 0 when it is refused; the press shows the
    // key pressed, and the release with key 0 clears it.
    EXPECT_EQ(m_frame->OnKeyEvent(CRZKey::kEventPress, kKeyOne), 1);
    EXPECT_EQ(one->GetCurrentLook(), CRZKey::kLookPressed);
    EXPECT_EQ(m_frame->OnKeyEvent(CRZKey::kEventRelease, 0), 1);
    EXPECT_EQ(one->GetCurrentLook(), CRZKey::kLookNone);
    // A call of the window's own (no window bit) shows nothing.
    EXPECT_EQ(m_frame->OnKeyEvent(1, kKeyOne), 1);
    EXPECT_EQ(one->GetCurrentLook(), CRZKey::kLookNone);
    m_frame->OnKeyEvent(0, 0);

    // With a pause release time, an accepted key starts timer 3 again.
    m_frame->Player().SetPauseReleaseTime(1500);
    m_frame->OnKeyEvent(CRZKey::kEventPress, kKeyOne);
    // The pause release time of 1500 becomes the timer's interval in milliseconds.
    EXPECT_EQ(m_timers->Interval(KeyLogPlayer::kTimerPauseRelease), 1500u);
    m_frame->OnKeyEvent(CRZKey::kEventRelease, 0);
    // Reset to 0 before the refused-press checks below, so an accepted press there would not
    // restart the timer.
    m_frame->Player().SetPauseReleaseTime(0);

    // Only a key pad's id names a key: a press from a control without an id (0), or with
    // an id beside the pad's range, presses nothing.
    for (const uint32_t id : {0u, KeyControlId::kKeyIdBase - 1, KeyControlId::kKeyIdBase + 256}) {
        const size_t mark = Mark();
        EXPECT_EQ(m_frame->OnKeyEvent(CRZKey::kEventPress, LPARAM(id)), 0) << id;
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(InputSince(mark).presses.empty()) << id;
        // A release after each try so no press stays open into the next id.
        m_frame->OnKeyEvent(CRZKey::kEventRelease, 0);
    }

    // Play takes only AC/ON: a refused press shows nothing pressed.
    EnterState(STATE_PLAY);
    // The timer is killed first, so its being inactive afterwards shows the refused press did not
    // start it again.
    m_timers->KillTimer(KeyLogPlayer::kTimerPauseRelease);
    EXPECT_EQ(m_frame->OnKeyEvent(CRZKey::kEventPress, kKeyOne), 0);
    EXPECT_EQ(one->GetCurrentLook(), CRZKey::kLookNone);
    EXPECT_FALSE(m_timers->IsTimerActive(KeyLogPlayer::kTimerPauseRelease));
}

TEST_F(shell_KeyRouting, CharactersGoThroughTheDevice)
{
    // Each case gives the character passed to OnChar, the 16-bit codes expected at the calculator
    // (empty when the character is dropped), and the key expected to show pressed. '+' both sends
    // a code and lights kKeyPlus, while 'A' is sent unchanged and lights nothing.
    struct Case {
        uint32_t character;
        std::vector<uint16_t> sent;
        int flashKey; // 0: no key shown
    };
    const Case cases[] = {
        {'+', {0x89}, kKeyPlus},
        {'A', {0x41}, 0},
        {'`', {}, 0},
        {0xE9, {0xE60A}, 0},
    };
    for (const Case& c : cases) {
        const size_t mark = Mark();
        m_frame->OnChar(c.character, 1, 1);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(InputSince(mark).characters, c.sent) << c.character;
        if (c.flashKey)
            EXPECT_EQ(KeyButton(c.flashKey)->GetCurrentLook(), CRZKey::kLookPressed) << c.character;
        // Releasing clears the flashed key before the next case checks its own.
        m_frame->OnKeyEvent(CRZKey::kEventRelease, 0);
    }
    // Typed on the keyboard, the character arrives the same way.
    m_outside->setFocus();
    const size_t mark = Mark();
    // The event carries é as text and gives the same single code as OnChar(0xE9) above.
    QTest::sendKeyEvent(QTest::Click, m_outside, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(InputSince(mark).characters, std::vector<uint16_t>{0xE60A});

    // A refused direct key highlights nothing.
    EnterState(STATE_PLAY);
    const size_t refused = Mark();
    m_frame->OnChar('+', 1, 1);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(InputSince(refused).characters.empty());
    EXPECT_EQ(KeyButton(kKeyPlus)->GetCurrentLook(), CRZKey::kLookNone);
}

TEST_F(shell_KeyRouting, InsertOverwritePaneSendsInsertToTheFocusedWindow)
{
    m_outside->setFocus();
    QLabel* pane = m_frame->StatusBar()->InsertPane();
    // The centre is read again at each click, so it follows the pane if the status bar is laid out
    // anew after the document window opens.
    const auto inside = [&] { return pane->geometry().center(); };
    const size_t mark = Mark();
    QTest::mouseDClick(m_frame->StatusBar(), Qt::LeftButton, {}, inside());
    ASSERT_TRUE(Settle());
    // In emulator mode the calculator takes Insert: its SHIFT key.
    const EngineInput input = InputSince(mark);
    ASSERT_EQ(input.presses.size(), 1u);
    EXPECT_EQ(input.presses[0], std::make_pair(7, 9));
    // The pane sends a full press and release, and exactly one of each reaches the calculator.
    EXPECT_EQ(input.releases, 1);

    // In editor mode with a document window the focused window gets the keys.
    OpenDocumentWindow();
    m_document->setFocus();
    // The pane sends to the focused widget, so focus is checked before editor mode is entered.
    ASSERT_EQ(QApplication::focusWidget(), m_document);
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::Editor));
    QTest::mouseDClick(m_frame->StatusBar(), Qt::LeftButton, {}, inside());
    // Flushing posted events lets whatever the double-click queued reach the window before the
    // count is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_document->presses, 1);
    // A double-click beside the pane sends nothing.
    QTest::mouseDClick(m_frame->StatusBar(), Qt::LeftButton, {}, QPoint(2, 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_document->presses, 1);
}

} // namespace
