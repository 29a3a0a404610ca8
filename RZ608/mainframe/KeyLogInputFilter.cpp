#include "KeyLogInputFilter.h"

#include "MainFrame.h"
#include "enginehost/StateDiagram.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace KeyLogInput {

namespace {

bool IsPlayState(int stateId)
{
    return stateId == STATE_PLAY || stateId == STATE_STEP || stateId == STATE_PAUSE ||
           stateId == STATE_PAUSESTEP;
}

// The messages of one mouse button, in the client area and on the scroll bars.
struct ButtonMessages {
    Qt::MouseButton button;
    uint32_t down, up, doubleClick;
    uint32_t ncDown, ncUp, ncDoubleClick;
};
constexpr ButtonMessages kButtons[] = {
    {Qt::LeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
     WM_NCLBUTTONDBLCLK},
    {Qt::RightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP,
     WM_NCRBUTTONDBLCLK},
    {Qt::MiddleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP,
     WM_NCMBUTTONDBLCLK},
    // The extra buttons have messages of their own outside the filtered range.
    {Qt::XButton1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, 0, 0, 0},
    {Qt::XButton2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, 0, 0, 0},
};

uint32_t ButtonMessage(const QMouseEvent& mouse, bool nonClient)
{
    for (const ButtonMessages& b : kButtons) {
        if (b.button != mouse.button())
            continue;
        switch (mouse.type()) {
        case QEvent::MouseButtonPress:
            return nonClient ? b.ncDown : b.down;
        case QEvent::MouseButtonRelease:
            return nonClient ? b.ncUp : b.up;
        case QEvent::MouseButtonDblClick:
            return nonClient ? b.ncDoubleClick : b.doubleClick;
        default:
            return 0;
        }
    }
    return 0;
}

// A key press that also gives a character message: printable text, Backspace, Enter and
// Tab. With Ctrl or Meta held the key is a command (copy, select all), not typing.
bool YieldsCharacter(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
}

} // namespace

bool IsMouseMessage(uint32_t message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL;
}

bool IsNonClientMouseMessage(uint32_t message)
{
    return message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
}

bool IsKeyMessage(uint32_t message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool IsInputMethodMessage(uint32_t message)
{
    return (message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_COMPOSITION) ||
           message == WM_IME_REPORT || (message >= WM_IME_SETCONTEXT && message <= WM_IME_KEYUP);
}

Decision Decide(uint32_t message, int stateId, bool editorMode, bool shiftDown)
{
    // A playing log takes no input, but a button going up must not leave a drag or a
    // selection hanging. What this rule lets pass goes on to the mode's rules.
    if (IsPlayState(stateId) && message != WM_LBUTTONUP &&
        (IsMouseMessage(message) || IsNonClientMouseMessage(message) || IsKeyMessage(message)))
        return {true, false};
    // The editor edits freely.
    if (editorMode)
        return {false, false};
    // In emulator mode the view only shows the log: the caret may move and the view
    // scroll, but nothing is typed or composed into it.
    Decision decision{false, true};
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return decision;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
        // Shift would extend a selection.
        decision.swallow = shiftDown;
        return decision;
    default:
        break;
    }
    decision.swallow = IsKeyMessage(message) || IsMouseMessage(message) || IsInputMethodMessage(message);
    return decision;
}

uint32_t MessageOf(const QEvent& event, Source source)
{
    const bool nonClient = source == Source::ScrollBar;
    switch (event.type()) {
    case QEvent::MouseMove:
        return nonClient ? WM_NCMOUSEMOVE : WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return ButtonMessage(static_cast<const QMouseEvent&>(event), nonClient);
    case QEvent::Wheel:
        return WM_MOUSEWHEEL;
    case QEvent::ContextMenu:
        // The menu a right click opens comes with the button's release; the keyboard's
        // menu key was a key message already.
        if (static_cast<const QContextMenuEvent&>(event).reason() != QContextMenuEvent::Mouse)
            return 0;
        return nonClient ? WM_NCRBUTTONUP : WM_RBUTTONUP;
    case QEvent::KeyRelease:
        return WM_KEYUP;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return YieldsCharacter(static_cast<const QKeyEvent&>(event)) ? WM_CHAR : WM_KEYDOWN;
    case QEvent::InputMethod:
        return WM_IME_COMPOSITION;
    default:
        return 0;
    }
}

bool IsShiftDown(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<const QInputEvent&>(event).modifiers() & Qt::ShiftModifier;
    default:
        return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    }
}

} // namespace KeyLogInput

// ---------------------------------------------------------------- adapter

CKeyLogInputFilter::CKeyLogInputFilter(CMainFrame* frame, QWidget* view)
    : QObject(view), m_frame(frame), m_view(view)
{
    setObjectName(QStringLiteral("KeyLogInputFilter"));
    view->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) {
        area->viewport()->installEventFilter(this);
        area->horizontalScrollBar()->installEventFilter(this);
        area->verticalScrollBar()->installEventFilter(this);
    }
}

CKeyLogInputFilter* CKeyLogInputFilter::Of(const QWidget* view)
{
    return view ? view->findChild<CKeyLogInputFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CKeyLogInputFilter* CKeyLogInputFilter::Install(CMainFrame* frame, QWidget* view)
{
    if (!frame || !view)
        return nullptr;
    if (CKeyLogInputFilter* existing = Of(view))
        return existing;
    return new CKeyLogInputFilter(frame, view);
}

KeyLogInput::Source CKeyLogInputFilter::SourceOf(QObject* watched) const
{
    if (watched == m_view)
        return KeyLogInput::Source::View;
    if (qobject_cast<QScrollBar*>(watched))
        return KeyLogInput::Source::ScrollBar;
    return KeyLogInput::Source::Viewport;
}

bool CKeyLogInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // The main window's key filter sees every key first and asks for these itself.
        return false;
    default:
        break;
    }
    if (!m_frame)
        return false;
    const uint32_t message = KeyLogInput::MessageOf(*event, SourceOf(watched));
    if (message == 0)
        return false;
    if (!m_frame->FilterKeyLogViewInput(message, KeyLogInput::IsShiftDown(*event)))
        return false;
    event->accept();
    return true;
}
