// The key-log view's input filter: the decision over message, state, mode and Shift; the
// mapping of Qt events to messages; and real events through the filter on the view.
#include "StateDisplayFixture.h"

#include "base/CommandIds.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogInputFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace statedisplay {
namespace {

using KeyLogInput::Decide;
using KeyLogInput::MessageOf;
using KeyLogInput::Source;

// The message is outside every set the rules name, so its rows show what passes untouched in each
// mode.
constexpr uint32_t WM_PAINT_ = WM_PAINT;

// One case for Decide: the first four fields are its inputs, the last two the expected decision.
struct DecisionRow {
    uint32_t message;
    // A state id as the state machine reports it; 0 is used for a state none of the rules name.
    int state;
    // True for editor mode, false for emulator mode.
    bool editor;
    // Whether Shift is held; in the rows below it changes the answer only for the left button and
    // the wheel.
    bool shift;
    // True when the filter stops the message before the view gets it.
    bool swallow;
    // True when the decision closes the view's input method.
    bool closes;
};

// Rows that Rule 1 swallows carry closes false even in emulator mode, so its swallowing decides
// before the close does. A left release in play goes on to Rule 3, which closes the input method
// and swallows the release with Shift held. An input-method composition in play goes on the same
// way: the editor passes it, and emulator mode swallows it and closes. State 0 is not a play, so
// Rule 1 never applies to it.
const DecisionRow kDecisions[] = {
    // Rule 1: a playing log takes no mouse, non-client mouse or key input but the left
    // button going up; the rest goes on to the mode's rules.
    {WM_LBUTTONDOWN, STATE_PLAY, false, false, true, false},
    {WM_LBUTTONUP, STATE_PLAY, false, false, false, true},
    {WM_LBUTTONUP, STATE_PLAY, false, true, true, true},
    {WM_LBUTTONUP, STATE_PAUSE, true, true, false, false},
    {WM_MOUSEMOVE, STATE_STEP, true, false, true, false},
    {WM_MOUSEWHEEL, STATE_PAUSESTEP, true, false, true, false},
    {WM_RBUTTONDBLCLK, STATE_PAUSE, true, false, true, false},
    {WM_NCMOUSEMOVE, STATE_PLAY, true, false, true, false},
    {WM_NCLBUTTONDOWN, STATE_STEP, false, false, true, false},
    {WM_NCMBUTTONDBLCLK, STATE_PAUSE, true, false, true, false},
    {WM_KEYDOWN, STATE_PLAY, true, false, true, false},
    {WM_KEYUP, STATE_PAUSESTEP, true, false, true, false},
    {WM_CHAR, STATE_STEP, true, false, true, false},
    {WM_UNICHAR, STATE_PLAY, true, false, true, false},
    {WM_XBUTTONDOWN, STATE_PLAY, true, false, false, false},
    {WM_IME_COMPOSITION, STATE_PLAY, true, false, false, false},
    {WM_IME_COMPOSITION, STATE_PLAY, false, false, true, true},
    {WM_PAINT_, STATE_PLAY, true, false, false, false},
    // Rule 2: the editor outside a play takes everything.
    {WM_CHAR, STATE_STOP, true, false, false, false},
    {WM_LBUTTONDOWN, STATE_STOP, true, true, false, false},
    {WM_RBUTTONDOWN, STATE_RECORD, true, false, false, false},
    {WM_MOUSEMOVE, 0, true, false, false, false},
    {WM_IME_STARTCOMPOSITION, STATE_STOP, true, false, false, false},
    // Rule 3: emulator mode; the input method is closed for any message.
    {WM_KEYDOWN, STATE_STOP, false, false, false, true},
    {WM_KEYUP, STATE_STOP, false, true, false, true},
    {WM_SYSKEYDOWN, STATE_RECORD, false, false, false, true},
    {WM_SYSKEYUP, STATE_STOP, false, false, false, true},
    {WM_CHAR, STATE_STOP, false, false, true, true},
    {WM_CHAR, 0, false, false, true, true},
    {WM_DEADCHAR, STATE_RECORD, false, false, true, true},
    {WM_SYSCHAR, STATE_STOP, false, false, true, true},
    {WM_SYSDEADCHAR, STATE_STOP, false, false, true, true},
    {0x0108, STATE_STOP, false, false, true, true},
    {WM_UNICHAR, STATE_STOP, false, false, true, true},
    {WM_LBUTTONDOWN, STATE_STOP, false, false, false, true},
    {WM_LBUTTONDOWN, STATE_STOP, false, true, true, true},
    {WM_LBUTTONUP, STATE_RECORD, false, false, false, true},
    {WM_LBUTTONUP, STATE_STOP, false, true, true, true},
    {WM_MOUSEWHEEL, STATE_STOP, false, false, false, true},
    {WM_MOUSEWHEEL, STATE_STOP, false, true, true, true},
    {WM_MOUSEMOVE, STATE_STOP, false, false, true, true},
    {WM_LBUTTONDBLCLK, STATE_STOP, false, false, true, true},
    {WM_RBUTTONDOWN, STATE_STOP, false, false, true, true},
    {WM_RBUTTONUP, STATE_RECORD, false, false, true, true},
    {WM_MBUTTONDOWN, STATE_STOP, false, false, true, true},
    {WM_MBUTTONDBLCLK, STATE_STOP, false, false, true, true},
    {WM_XBUTTONDOWN, STATE_STOP, false, false, false, true},
    {WM_NCMOUSEMOVE, STATE_STOP, false, false, false, true},
    {WM_NCLBUTTONDOWN, STATE_STOP, false, true, false, true},
    {WM_NCRBUTTONUP, STATE_STOP, false, false, false, true},
    {WM_NCMBUTTONDBLCLK, STATE_RECORD, false, false, false, true},
    {WM_IME_STARTCOMPOSITION, STATE_STOP, false, false, true, true},
    {WM_IME_ENDCOMPOSITION, STATE_STOP, false, false, true, true},
    {WM_IME_COMPOSITION, STATE_STOP, false, false, true, true},
    {WM_IME_REPORT, STATE_STOP, false, false, true, true},
    {WM_IME_SETCONTEXT, STATE_STOP, false, false, true, true},
    {WM_IME_CHAR, STATE_STOP, false, false, true, true},
    {WM_IME_KEYUP, STATE_STOP, false, false, true, true},
    {WM_IME_KEYUP + 1, STATE_STOP, false, false, false, true},
    {0x010C, STATE_STOP, false, false, false, true},
    {WM_PAINT_, STATE_STOP, false, false, false, true},
};

// Each row is checked on its own, so one failing row leaves the rest still checked.
TEST(statedisplay_Filter, DecisionTable)
{
    for (const DecisionRow& row : kDecisions) {
        // Decide takes only plain values and needs no window, so the whole table runs without one.
        const KeyLogInput::Decision decision = Decide(row.message, row.state, row.editor, row.shift);
        EXPECT_EQ(decision.swallow, row.swallow)
            << std::hex << "message 0x" << row.message << std::dec << " state " << row.state << " editor "
            << row.editor << " shift " << row.shift;
        EXPECT_EQ(decision.closeInputMethod, row.closes)
            << std::hex << "message 0x" << row.message << std::dec << " state " << row.state << " editor "
            << row.editor;
    }
}

// Every event is placed at (5, 5) in both its local and its scene position. The event's own
// button, the buttons held and the modifiers are set separately, as a real event carries them.
QMouseEvent Mouse(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {})
{
    // A move names the buttons held, not a button of its own.
    const QPointF at(5, 5);
    // A release lists no buttons held, because its button has just gone up.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move has no button of its own, but the passed button still counts as held. So
    // Mouse(MouseMove, LeftButton) is a drag, which a widget gets even without mouse tracking.
    return QMouseEvent(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
}

TEST(statedisplay_Filter, EventsMapToMessagesByWhereTheyArrive)
{
    // The expected messages for one button, written as plain Windows message numbers. The nc
    // fields are for the same event arriving from a scroll bar.
    struct ButtonRow {
        Qt::MouseButton button;
        uint32_t down, up, doubleClick, ncDown, ncUp, ncDoubleClick;
    };
    // The extra button has no non-client message here, so from a scroll bar each of its events
    // must map to 0.
    const ButtonRow buttons[] = {
        {Qt::LeftButton, 0x201, 0x202, 0x203, 0xA1, 0xA2, 0xA3},
        {Qt::RightButton, 0x204, 0x205, 0x206, 0xA4, 0xA5, 0xA6},
        {Qt::MiddleButton, 0x207, 0x208, 0x209, 0xA7, 0xA8, 0xA9},
        {Qt::XButton1, 0x20B, 0x20C, 0x20D, 0, 0, 0},
    };
    for (const ButtonRow& row : buttons) {
        // Names the button in any failure, since all four rows run through the same expectations.
        SCOPED_TRACE(testing::Message() << "button " << int(row.button));
        // The viewport gives client-area messages: the left button maps to 0x201 when pressed,
        // 0x202 when released and 0x203 on a double click.
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonPress, row.button), Source::Viewport), row.down);
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonRelease, row.button), Source::Viewport), row.up);
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonDblClick, row.button), Source::Viewport),
                  row.doubleClick);
        // The same press from a scroll bar maps to the non-client range, 0xA1 for the left button.
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonPress, row.button), Source::ScrollBar), row.ncDown);
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonRelease, row.button), Source::ScrollBar), row.ncUp);
        EXPECT_EQ(MessageOf(Mouse(QEvent::MouseButtonDblClick, row.button), Source::ScrollBar),
                  row.ncDoubleClick);
    }
    // A move takes its message from the source alone, as no button enters the mapping.
    EXPECT_EQ(MessageOf(Mouse(QEvent::MouseMove, Qt::NoButton), Source::Viewport), WM_MOUSEMOVE);
    EXPECT_EQ(MessageOf(Mouse(QEvent::MouseMove, Qt::NoButton), Source::ScrollBar), WM_NCMOUSEMOVE);

    // A wheel event with a vertical step of 120 and Shift held, so both the message and the Shift
    // reading can be checked on one event.
    const QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                            Qt::NoScrollPhase, false);
    EXPECT_EQ(MessageOf(wheel, Source::Viewport), WM_MOUSEWHEEL);
    // Shift is read from the event's own modifiers, not from the keyboard's current state.
    EXPECT_TRUE(KeyLogInput::IsShiftDown(wheel));

    const QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    const QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    // A context menu opened with the mouse counts as the right button's release, in the client or
    // the non-client form by source.
    EXPECT_EQ(MessageOf(byMouse, Source::Viewport), WM_RBUTTONUP);
    EXPECT_EQ(MessageOf(byMouse, Source::ScrollBar), WM_NCRBUTTONUP);
    // A menu opened from the keyboard maps to 0, which stands for no message.
    EXPECT_EQ(MessageOf(byKeyboard, Source::Viewport), 0u);

    // The key, its modifiers and its text go into the event; the last field is the message it must
    // map to.
    struct KeyRow {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        uint32_t message;
    };
    // Text alone does not pick WM_CHAR. Return with "\r" gives WM_CHAR, but Escape with "\x1b" and
    // Ctrl+C with "\x03" give WM_KEYDOWN, as do keys with no text such as the arrows, Delete, F5
    // and Shift itself.
    const KeyRow keys[] = {
        {Qt::Key_A, {}, QStringLiteral("a"), WM_CHAR},
        {Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), WM_CHAR},
        {Qt::Key_1, {}, QStringLiteral("1"), WM_CHAR},
        {Qt::Key_Space, {}, QStringLiteral(" "), WM_CHAR},
        {Qt::Key_Backspace, {}, QStringLiteral("\b"), WM_CHAR},
        {Qt::Key_Return, {}, QStringLiteral("\r"), WM_CHAR},
        {Qt::Key_Enter, {}, QStringLiteral("\r"), WM_CHAR},
        {Qt::Key_Tab, {}, QStringLiteral("\t"), WM_CHAR},
        {Qt::Key_Left, {}, QString(), WM_KEYDOWN},
        {Qt::Key_Down, Qt::ShiftModifier, QString(), WM_KEYDOWN},
        {Qt::Key_Delete, {}, QString(), WM_KEYDOWN},
        {Qt::Key_F5, {}, QString(), WM_KEYDOWN},
        {Qt::Key_Escape, {}, QStringLiteral("\x1b"), WM_KEYDOWN},
        {Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), WM_KEYDOWN},
        {Qt::Key_Shift, Qt::ShiftModifier, QString(), WM_KEYDOWN},
    };
    // Every key is tried as a press, a shortcut override and a release.
    for (const KeyRow& row : keys) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << row.key);
        // The press and the shortcut override must map alike, so a key the filter swallows is
        // swallowed before Qt can use it as a shortcut.
        EXPECT_EQ(MessageOf(QKeyEvent(QEvent::KeyPress, row.key, row.modifiers, row.text), Source::View),
                  row.message);
        EXPECT_EQ(
            MessageOf(QKeyEvent(QEvent::ShortcutOverride, row.key, row.modifiers, row.text), Source::View),
            row.message);
        // A release gives WM_KEYUP whatever its key, text or modifiers.
        EXPECT_EQ(MessageOf(QKeyEvent(QEvent::KeyRelease, row.key, row.modifiers, row.text), Source::View),
                  WM_KEYUP);
    }

    // An input-method event with preedit text and no attributes maps to a composition message.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    EXPECT_EQ(MessageOf(composing, Source::View), WM_IME_COMPOSITION);
    // Events outside the mapping, such as paint and focus, map to 0.
    EXPECT_EQ(MessageOf(QEvent(QEvent::Paint), Source::Viewport), 0u);
    EXPECT_EQ(MessageOf(QEvent(QEvent::FocusIn), Source::View), 0u);
}

// ---------------------------------------------------------------- real events

class statedisplay_InputFilter : public StateDisplayTest {
protected:
    // A fatal assertion here returns from Open only, so after a failed open the test body still
    // runs. The mode is set before the log is opened, and the state is forced last, after the
    // probe is in place.
    void Open(bool editor, int state)
    {
        StartWindow();
        m_frame->SetEditorMode(editor);
        ASSERT_TRUE(OpenKeyLog());
        WatchView();
        ForceState(state);
    }

    // Sends the event to the target; true when it got past the filter.
    bool Passes(QObject* target, QEvent& event)
    {
        // The probe is cleared before sending, so what it holds afterwards comes from this event
        // alone.
        m_probe.Clear();
        // sendEvent delivers at once through the event filters, so the probe's record is complete
        // when it returns.
        QCoreApplication::sendEvent(target, &event);
        return m_probe.Saw(event.type());
    }
    // Builds the event with Mouse, so moves and releases carry the same button fields as in the
    // mapping test.
    bool PassesMouse(QObject* target, QEvent::Type type, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event = Mouse(type, button, modifiers);
        return Passes(target, event);
    }
    // No event is sent here. The key is mapped as the view would map it, and the frame is asked
    // directly; a true answer from FilterKeyLogViewInput means swallowed, so the result is
    // negated.
    bool PassesKey(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return !m_frame->FilterKeyLogViewInput(MessageOf(event, Source::View),
                                               KeyLogInput::IsShiftDown(event));
    }
    // An input-method event on a view whose input method is open.
    bool PassesInputMethod()
    {
        // The attribute is opened first, so a test can see afterwards whether the filter closed
        // it.
        View()->setAttribute(Qt::WA_InputMethodEnabled, true);
        QInputMethodEvent event(QStringLiteral("ka"), {});
        return Passes(View(), event);
    }
    // The probe watches the viewport, not the view, for the client-area mouse events that Passes
    // sends there.
    QWidget* Viewport() const { return View()->viewport(); }
    // Only the vertical scroll bar is used to stand for the non-client area.
    QScrollBar* ScrollBar() const { return View()->verticalScrollBar(); }
};

// Emulator mode during a play: Rule 1 decides every case in this test.
TEST_F(statedisplay_InputFilter, DuringPlayAClickIsSwallowedButTheReleasePasses)
{
    Open(false, STATE_PLAY);
    // The press is swallowed, but the release passes, as Rule 1 lets only the left button's
    // release through.
    EXPECT_FALSE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonRelease, Qt::LeftButton));
    // The move and the scroll bar press fall under Rule 1's mouse and non-client sets.
    EXPECT_FALSE(PassesMouse(Viewport(), QEvent::MouseMove, Qt::NoButton));
    EXPECT_FALSE(PassesMouse(ScrollBar(), QEvent::MouseButtonPress, Qt::LeftButton));

    // Typed keys the calculator does not take while playing stop at the view's filter.
    View()->setFocus();
    // The key clicks below go to the view itself, so the check makes sure the view is also the
    // focus widget while they run.
    ASSERT_EQ(QApplication::focusWidget(), View());
    // The text length taken before the clicks shows that nothing reached the log's text.
    const int length = View()->GetRichEditCtrl().GetTextLength();
    m_probe.Clear();
    // A click sends both a press and a release, and the filter must stop both: the press maps to
    // WM_CHAR and the release to WM_KEYUP.
    QTest::keyClick(View(), Qt::Key_A);
    EXPECT_FALSE(m_probe.Saw(QEvent::KeyPress));
    EXPECT_FALSE(m_probe.Saw(QEvent::KeyRelease));
    EXPECT_EQ(View()->GetRichEditCtrl().GetTextLength(), length);
}

// Emulator mode while stopped: Rule 3 decides every case, and each message also closes the input
// method.
TEST_F(statedisplay_InputFilter, EmulatorModeStoppedKeepsTypingSelectingAndMenusOut)
{
    Open(false, STATE_STOP);
    const int length = View()->GetRichEditCtrl().GetTextLength();
    // Swallowed.
    m_probe.Clear();
    // A real typed "q" maps to WM_CHAR, which emulator mode swallows.
    QTest::keyClicks(View(), QStringLiteral("q"));
    EXPECT_FALSE(m_probe.Saw(QEvent::KeyPress)) << "typing";
    EXPECT_FALSE(PassesKey(Qt::Key_Q, {}, QStringLiteral("q")));
    // Backspace with its "\b" text maps to WM_CHAR too, so it cannot delete from the log.
    EXPECT_FALSE(PassesKey(Qt::Key_Backspace, {}, QStringLiteral("\b")));
    // With Shift held, the left press is swallowed, while the same press without Shift passes
    // below.
    EXPECT_FALSE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier));
    // A right press, a move and a mouse-made context menu are all swallowed in emulator mode.
    EXPECT_FALSE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::RightButton));
    EXPECT_FALSE(PassesMouse(Viewport(), QEvent::MouseMove, Qt::NoButton));
    // The menu's global position is mapped from the viewport, as a real right click would give it.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), Viewport()->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(Passes(Viewport(), menu)) << "context menu";
    // The input-method event is swallowed, and deciding on it also clears the attribute
    // PassesInputMethod had set.
    EXPECT_FALSE(PassesInputMethod());
    EXPECT_FALSE(View()->testAttribute(Qt::WA_InputMethodEnabled)) << "the input method was closed";

    // Passed.
    EXPECT_TRUE(PassesKey(Qt::Key_Left));
    // Keys without text map to WM_KEYDOWN, which emulator mode passes.
    EXPECT_TRUE(PassesKey(Qt::Key_Delete));
    // Without Shift, the left press and release pass in the client area.
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonRelease, Qt::LeftButton));
    // Scroll bar presses and releases map to non-client messages, and all of those pass in
    // emulator mode.
    EXPECT_TRUE(PassesMouse(ScrollBar(), QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_TRUE(PassesMouse(ScrollBar(), QEvent::MouseButtonRelease, Qt::LeftButton));
    // (Qt gives a widget without mouse tracking only the moves with a button held.)
    EXPECT_TRUE(PassesMouse(ScrollBar(), QEvent::MouseMove, Qt::LeftButton));

    // Any message in emulator mode closes an input method opened meanwhile.
    View()->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The release passes, yet deciding on it still clears the input method opened just before.
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonRelease, Qt::LeftButton));
    EXPECT_FALSE(View()->testAttribute(Qt::WA_InputMethodEnabled));
    // Nothing in this test changed the log's text.
    EXPECT_EQ(View()->GetRichEditCtrl().GetTextLength(), length);
}

// Editor mode while stopped: Rule 2 lets everything through, Shift included.
TEST_F(statedisplay_InputFilter, EditorModeStoppedSwallowsNothing)
{
    // Unlike the emulator tests, the view is given focus here, so the typed keys can reach the
    // log's text.
    Open(true, STATE_STOP);
    View()->setFocus();
    const int length = View()->GetRichEditCtrl().GetTextLength();
    m_probe.Clear();
    // Two typed characters must add exactly two to the text length.
    QTest::keyClicks(View(), QStringLiteral("ab"));
    EXPECT_TRUE(m_probe.Saw(QEvent::KeyPress));
    EXPECT_EQ(View()->GetRichEditCtrl().GetTextLength(), length + 2) << "typed into the log";
    EXPECT_TRUE(PassesKey(Qt::Key_Q, {}, QStringLiteral("q")));
    // With Shift held, the left press and release pass here, though emulator mode swallowed the
    // press.
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonPress, Qt::RightButton));
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseButtonRelease, Qt::RightButton));
    // The move passes in the editor; emulator mode swallowed it.
    EXPECT_TRUE(PassesMouse(Viewport(), QEvent::MouseMove, Qt::NoButton));
    EXPECT_TRUE(PassesMouse(ScrollBar(), QEvent::MouseButtonPress, Qt::LeftButton));
    // In editor mode the filter leaves the input method open after an input-method event.
    EXPECT_TRUE(PassesInputMethod());
    EXPECT_TRUE(View()->testAttribute(Qt::WA_InputMethodEnabled)) << "the editor keeps its input method";
}

} // namespace
} // namespace statedisplay

namespace statedisplay {
namespace {

// Mode switches go through the command router, as the menu commands would.
TEST_F(statedisplay_InputFilter, ModeSwitchAndFilterShareTheViewsInputMethodStatus)
{
    // The test starts in editor mode with the input method opened on the view.
    Open(true, STATE_STOP);
    View()->setAttribute(Qt::WA_InputMethodEnabled, true);
    // Execute must report success for the emulator command, or the checks after it would mean
    // nothing.
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::Emulator));
    // The mode switch itself closes the input method, before any message reaches the filter.
    EXPECT_FALSE(View()->testAttribute(Qt::WA_InputMethodEnabled)) << "emulator mode closes it";
    // In emulator mode the input-method event is swallowed, and the status stays closed.
    EXPECT_FALSE(PassesInputMethod());
    EXPECT_FALSE(View()->testAttribute(Qt::WA_InputMethodEnabled));
    // Going back to the editor must restore the status the view had before the switch, not the one
    // emulator mode left.
    ASSERT_TRUE(m_frame->Router().Execute(Cmd::Editor));
    EXPECT_TRUE(View()->testAttribute(Qt::WA_InputMethodEnabled)) << "the editor gets back the status it had";
}

} // namespace
} // namespace statedisplay
