/*
 * Records Esc presses into one shared State through an application-wide event filter that each
 * Watch installs in its constructor and removes in its destructor; WasPressed reads and clears
 * that state. While the filter is installed it swallows spontaneous user input and passes
 * everything else. A test value, once set, answers every query until ClearTestState.
 */
#include "EscapeKeyProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

// test, when set, overrides the keyboard; pressed latches a press until the next query; held
// follows whether Esc is down right now.
struct State {
    std::optional<bool> test;
    bool pressed = false;
    bool held = false;
};

State& TheState()
{
    static State state;
    return state;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

class EscapeKeyProbe::Watch::Filter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Only held is cleared, so a press latched before the switch reads false until Esc is
        // pressed again.
        if (type == QEvent::ApplicationDeactivate) {
            // Its release goes to another program now.
            TheState().held = false;
            return false;
        }
        if (!event->spontaneous() || !IsUserInput(type))
            return false;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                State& state = TheState();
                // A release clears held but keeps pressed, so a press and release between two
                // queries answers false.
                state.held = type == QEvent::KeyPress;
                if (state.held)
                    state.pressed = true;
            }
        }
        // Every spontaneous user-input event is swallowed here, Esc included.
        return true;
    }
};

EscapeKeyProbe::Watch::Watch() : m_filter(std::make_unique<Filter>())
{
    State& state = TheState();
    // A press made before the watch began never counts.
    state.pressed = false;
    state.held = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(m_filter.get());
}

EscapeKeyProbe::Watch::~Watch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(m_filter.get());
}

bool EscapeKeyProbe::WasPressed()
{
    State& state = TheState();
    if (state.test)
        return *state.test;
    // The press is forgotten even when the key is no longer held.
    const bool result = state.pressed && state.held;
    state.pressed = false;
    return result;
}

void EscapeKeyProbe::SetPressedForTest(bool pressed)
{
    TheState().test = pressed;
}

void EscapeKeyProbe::ClearTestState()
{
    TheState().test.reset();
}
