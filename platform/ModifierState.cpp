/*
 * Answers which of the nine modifier keys are held by building a bit mask with one bit per key and
 * testing that key's bit. The mask comes from a test mask when one is set, or else from Qt's
 * current modifier bits plus a flag for the menu key. The flag is kept by NoteMenuKey, which both
 * an application event filter, installed on the first query that reads the keyboard, and
 * NoteKeyEvent feed.
 */
#include "ModifierState.h"

#include "VirtualKeyCodes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <optional>

namespace {

// Bits of the nine keys in a mask.
uint32_t BitOf(uint32_t vk)
{
    switch (vk) {
    case VK_LSHIFT:
        // Bits 0 to 8, one per key; any other key gives 0, which IsHeld reports as not held.
        return 1u << 0;
    case VK_RSHIFT:
        return 1u << 1;
    case VK_LCONTROL:
        return 1u << 2;
    case VK_RCONTROL:
        return 1u << 3;
    case VK_LMENU:
        return 1u << 4;
    case VK_RMENU:
        return 1u << 5;
    case VK_LWIN:
        return 1u << 6;
    case VK_RWIN:
        return 1u << 7;
    case VK_APPS:
        return 1u << 8;
    default:
        return 0;
    }
}

struct State {
    // Set, it replaces the keyboard for every query until ClearTestState.
    std::optional<uint32_t> testMask;
    bool menuKeyHeld = false;
};

State& TheState()
{
    static State state;
    return state;
}

void NoteMenuKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Auto-repeated events arrive while the key stays down, so they leave the flag as it is.
    if (key->key() == Qt::Key_Menu && !key->isAutoRepeat())
        TheState().menuKeyHeld = event->type() == QEvent::KeyPress;
}

// Watches the application's key events for the menu key; a lost activation forgets it,
// since its release then goes to another program.
class MenuKeyWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationDeactivate)
            TheState().menuKeyHeld = false;
        else
            NoteMenuKey(event);
        // Returns what the base returns, so the watcher only looks and every event still reaches
        // its receiver.
        return QObject::eventFilter(watched, event);
    }
};

void EnsureWatcher()
{
    // QPointer clears itself if the watcher goes with its application, so a later application gets
    // a watcher of its own.
    static QPointer<QObject> watcher;
    QCoreApplication* app = QCoreApplication::instance();
    if (watcher || !app)
        return;
    watcher = new MenuKeyWatcher(app);
    app->installEventFilter(watcher);
}

uint32_t KeyboardMask()
{
    EnsureWatcher();
    uint32_t mask = TheState().menuKeyHeld ? BitOf(VK_APPS) : 0;
    // Without a GUI application Qt cannot query modifiers, so only the menu key can show as held.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return mask;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // Qt gives no side, so a held Shift sets both Shift bits: IsHeld(VK_RSHIFT) is then true even
    // if only the left key is down.
    if (modifiers & Qt::ShiftModifier)
        mask |= BitOf(VK_LSHIFT) | BitOf(VK_RSHIFT);
    if (modifiers & Qt::ControlModifier)
        mask |= BitOf(VK_LCONTROL) | BitOf(VK_RCONTROL);
    if (modifiers & Qt::AltModifier)
        mask |= BitOf(VK_LMENU) | BitOf(VK_RMENU);
    if (modifiers & Qt::MetaModifier)
        mask |= BitOf(VK_LWIN) | BitOf(VK_RWIN);
    return mask;
}

} // namespace

bool ModifierState::IsHeld(uint32_t vk)
{
    const uint32_t bit = BitOf(vk);
    if (!bit)
        return false;
    const State& state = TheState();
    // A test mask, even an empty one, wins over the keyboard.
    const uint32_t mask = state.testMask ? *state.testMask : KeyboardMask();
    return (mask & bit) != 0;
}

void ModifierState::NoteKeyEvent(const QKeyEvent& event)
{
    NoteMenuKey(&event);
}

void ModifierState::SetHeldForTest(std::initializer_list<uint32_t> held)
{
    uint32_t mask = 0;
    for (uint32_t vk : held)
        mask |= BitOf(vk);
    // Keys outside the nine add no bit, so passing one changes nothing.
    TheState().testMask = mask;
}

void ModifierState::ClearTestState()
{
    TheState().testMask.reset();
}
