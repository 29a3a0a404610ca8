// Key routing: key events of the main window and its floating bars reach the calculator
// (emulator mode, or editor mode without a document window) or the document window
// (editor mode). Mouse keys of the key pad and of the screen's function-key labels
// arrive as WM_APP_KEY_EVENT.
//
// Qt delivers a key press in two steps: a ShortcutOverride (before the menu's shortcuts
// are matched), then the KeyPress itself. The decision whether the calculator takes the
// key is made at the first step, so an accepted key never also runs a menu command, and
// the second step only repeats it. A key event the first widget does not accept travels
// on to its parents; the filter acts only where it first arrives.
#include "MainFrameKeyRouter.h"

#include "AppMessage.h"
#include "KeyControlId.h"
#include "KeyData.h"
#include "KeyLogInputFilter.h"
#include "KeyLogPlayer.h"
#include "MainFrame.h"
#include "MainFrameKeyFilter.h"
#include "ModifierState.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "RZKeyDialogBar.h"
#include "RZMessages.h"
#include "TimerHost.h"
#include "VirtualKeys.h"
#include "base/AppDebugLog.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogView.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>

MainFrameKeyRouter::MainFrameKeyRouter(CMainFrame& frame) : m_frame(frame)
{
}

MainFrameKeyRouter::~MainFrameKeyRouter() = default;

void MainFrameKeyRouter::InstallKeyFilter()
{
    m_pKeyFilter = std::make_unique<KeyFilter>(this);
}

void MainFrameKeyRouter::RemoveKeyFilter()
{
    m_pKeyFilter.reset();
}

bool MainFrameKeyRouter::IsRoutedWindow(const QWidget* widget) const
{
    const QWidget* window = widget->window();
    if (window == &m_frame)
        return true;
    // A floating bar is a window of its own but still part of the main window; a modal
    // dialog or a menu keeps its keys.
    const bool bar = qobject_cast<const QDockWidget*>(window) || qobject_cast<const QToolBar*>(window);
    return bar && window->parentWidget() == &m_frame;
}

bool MainFrameKeyRouter::HasActiveDocumentWindow() const
{
    return m_frame.GetMdiArea() && m_frame.GetMdiArea()->currentSubWindow();
}

bool MainFrameKeyRouter::FilterKeyEvent(QKeyEvent* event)
{
    if (m_frame.IsDestroyed())
        return false;
    ModifierState::NoteKeyEvent(*event);
    const QEvent::Type type = event->type();
    KeyFilter& filter = *m_pKeyFilter;
    // A press a shortcut took never arrives; its decision must not outlive the key.
    if (type == QEvent::KeyRelease)
        filter.pending.valid = false;

    if (m_frame.IsEditorMode() && HasActiveDocumentWindow()) {
        // The document window edits with the keyboard; only Enter may resume a paused
        // playback.
        if (type == QEvent::KeyRelease)
            return FilterKeyLogViewInput(event) != 0;
        const bool pressNow = type == QEvent::KeyPress;
        if (type == QEvent::ShortcutOverride || pressNow) {
            const KeySignature press = KeySignature::Of(*event, QEvent::KeyPress);
            if (pressNow && filter.pending.valid && filter.pending.press == press) {
                filter.pending.valid = false;
                return filter.pending.swallow;
            }
            bool swallow = false;
            const uint32_t vk = VirtualKeyOfEvent(*event);
            CStateDiagram* stateDiagram = m_frame.StateDiagram();
            const int resumeTo = stateDiagram ? stateDiagram->TranslateChar(vk & 0xFF) : STATE_NONE;
            if (resumeTo == STATE_PLAY) {
                m_frame.OnFunction47();
                swallow = true;
            } else if (resumeTo == STATE_STEP) {
                m_frame.OnFunction48();
                swallow = true;
            } else {
                swallow = FilterKeyLogViewInput(event) != 0;
            }
            if (type == QEvent::ShortcutOverride) {
                filter.pending = {press, swallow, true};
                if (swallow)
                    event->accept();
            }
            return swallow;
        }
        return false;
    }

    // Emulator mode, or editor mode without a document window: the calculator.
    switch (type) {
    case QEvent::ShortcutOverride: {
        const bool swallow = DecidePress(event);
        filter.pending = {KeySignature::Of(*event, QEvent::KeyPress), swallow, true};
        if (swallow)
            event->accept();
        return swallow;
    }
    case QEvent::KeyPress: {
        const KeySignature press = KeySignature::Of(*event, QEvent::KeyPress);
        bool swallow;
        if (filter.pending.valid && filter.pending.press == press) {
            swallow = filter.pending.swallow;
        } else {
            swallow = DecidePress(event);
        }
        filter.pending.valid = false;
        if (swallow) {
            event->accept();
            return true;
        }
        // What the character message did: each typed character goes to the calculator,
        // and the key still reaches its window.
        if (!(event->modifiers() & Qt::AltModifier))
            TypeCharacters(event);
        // What the calculator did not swallow, the key-log view's filter may.
        if (IsKeyForKeyLogView() && FilterKeyLogViewInput(event) != 0) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease:
        // A held key repeats presses only; its one release comes when it goes up.
        if (!event->isAutoRepeat())
            OnKeyEvent(CRZKey::kEventRelease, 0);
        return IsKeyForKeyLogView() && FilterKeyLogViewInput(event) != 0;
    default:
        return false;
    }
}

bool MainFrameKeyRouter::DecidePress(QKeyEvent* event)
{
    // With Alt held it is a system key: the menu bar's, never the calculator's.
    if (event->modifiers() & Qt::AltModifier)
        return false;
    const uint32_t vk = VirtualKeyOfEvent(*event);
    if (vk == 0)
        return false;
    return OnKeyInput(vk, BuildKeyData(vk, event->isAutoRepeat())) != 0;
}

void MainFrameKeyRouter::TypeCharacters(QKeyEvent* event)
{
    const QByteArray characters = CharactersOfEvent(*event);
    const LPARAM keyData = BuildKeyData(VirtualKeyOfEvent(*event), event->isAutoRepeat());
    for (const char c : characters)
        OnChar(uint8_t(c), uint32_t(keyData & 0xFFFF), uint32_t(keyData));
}

LRESULT MainFrameKeyRouter::FilterKeyLogViewInput(QEvent* event)
{
    const uint32_t message = KeyLogInput::MessageOf(*event, KeyLogInput::Source::View);
    if (message == 0)
        return 0;
    return FilterKeyLogViewInput(message, KeyLogInput::IsShiftDown(*event)) ? 1 : 0;
}

bool MainFrameKeyRouter::IsKeyForKeyLogView() const
{
    const QWidget* view = KeyLogViewWidget();
    const QWidget* focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
}

// ---------------------------------------------------------------- handlers

LRESULT MainFrameKeyRouter::OnKeyEvent(WPARAM wParam, LPARAM lParam)
{
    const bool press = LOWORD(wParam) != 0;
    const std::optional<uint8_t> pressed = KeyControlId::Decode(uint32_t(lParam));
    // A press names its key; one from a control that is no key presses nothing.
    if (press && !pressed)
        return 0;
    const uint8_t keyCode = press ? *pressed : 0;
    bool accepted = false;
    CStateDiagram* stateDiagram = m_frame.StateDiagram();
    if (stateDiagram && !m_frame.IsDestroyed())
        accepted = stateDiagram->MouseOperation(press, keyCode) == 0;
    if (accepted && m_frame.Player().PauseReleaseTime() != 0)
        m_frame.Timers().SetTimer(KeyLogPlayer::kTimerPauseRelease,
                                  uint32_t(m_frame.Player().PauseReleaseTime()));
    if (wParam > 0xFFFF)
        HighlightKey(accepted ? LPARAM(uint32_t(lParam) << 16) : 0);
    return accepted ? 1 : 0;
}

void MainFrameKeyRouter::HighlightKey(LPARAM lParam)
{
    if (CRZKeyDialogBar* keyBar = m_frame.KeyBar())
        keyBar->SendMessageToChildren(WM_APP_KEY_HIGHLIGHT, 0, lParam);
}

LRESULT MainFrameKeyRouter::OnKeyInput(uint32_t virtualKey, LPARAM keyData)
{
    uint8_t keyCode = 0;
    CStateDiagram* stateDiagram = m_frame.StateDiagram();
    if (!stateDiagram || stateDiagram->KeyInput(virtualKey, keyData, &keyCode) == 0)
        return 0;
    AppLog(LOGFLAG_KEYINPUT, "CMainFrame::OnKeyInput( 0x%08x, 0x%08x )\n", virtualKey, uint32_t(keyData));
    return OnKeyEvent(CRZKey::kEventPress, LPARAM(KeyControlId::Encode(keyCode)));
}

void MainFrameKeyRouter::OnChar(uint32_t character, uint32_t repeatCount, uint32_t flags)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_KEYINPUT);
    AppDebugLog().Log("CMainFrame::OnChar( 0x%08x / 0x%08x / 0x%08x )\n", character, repeatCount, flags);
    CRZDevice* device = m_frame.GetDevice();
    CStateDiagram* stateDiagram = m_frame.StateDiagram();
    if (!device || !stateDiagram || m_frame.IsDestroyed())
        return;
    // The device reads a zero-terminated text of one character.
    const uint8_t text[2] = {uint8_t(character & 0xFF), 0};
    uint16_t innerCode = 0;
    uint8_t flashKey = 0;
    if (!device->Ascii2InnerCode(text, &innerCode, &flashKey))
        return;
    AppDebugLog().Log("Ascii2InnerCode<-( 0x%08x, 0x%08x )\n", uint32_t(innerCode), uint32_t(flashKey));
    if (stateDiagram->DirectKey(innerCode) != 0)
        return;
    HighlightKey(flashKey != 0 ? LPARAM(KeyControlId::Encode(flashKey) << 16) : 0);
}

// ---------------------------------------------------------------- input method

QWidget* MainFrameKeyRouter::KeyLogViewWidget() const
{
    return m_frame.GetKeyLogView();
}

void MainFrameKeyRouter::IME_Backup()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_KEYINPUT);
    AppDebugLog().Log("IME_Backup()\n");
    QWidget* view = KeyLogViewWidget();
    if (!view)
        return;
    m_bImeOpen = view->testAttribute(Qt::WA_InputMethodEnabled);
    AppDebugLog().Log("IME %d\n", m_bImeOpen ? 1 : 0);
    view->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->reset();
}

void MainFrameKeyRouter::IME_Restore()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_KEYINPUT);
    AppDebugLog().Log("IME_Restore()\n");
    QWidget* view = KeyLogViewWidget();
    if (!view)
        return;
    view->setAttribute(Qt::WA_InputMethodEnabled, m_bImeOpen);
    if (!m_bImeOpen && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->reset();
}

bool MainFrameKeyRouter::FilterKeyLogViewInput(uint32_t message, bool shiftDown)
{
    if (m_frame.IsDestroyed())
        return false;
    const KeyLogInput::Decision decision =
        KeyLogInput::Decide(message, m_frame.GetStateID(), m_frame.IsEditorMode(), shiftDown);
    if (decision.closeInputMethod)
        CloseKeyLogViewInputMethod(KeyLogInput::IsInputMethodMessage(message));
    return decision.swallow;
}

void MainFrameKeyRouter::InstallKeyLogInputFilter()
{
    if (!m_frame.IsDestroyed())
        CKeyLogInputFilter::Install(&m_frame, KeyLogViewWidget());
}

void MainFrameKeyRouter::CloseKeyLogViewInputMethod(bool again)
{
    // The same representation as IME_Backup and IME_Restore: the view's input-method
    // attribute is its open status, and closing also drops a composition in progress.
    QWidget* view = KeyLogViewWidget();
    if (!view)
        return;
    const bool open = view->testAttribute(Qt::WA_InputMethodEnabled);
    if (!open && !again)
        return;
    view->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->reset();
}
