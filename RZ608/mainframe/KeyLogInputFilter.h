#pragma once

// The key-log view's input filter. The decision is a pure function of the window message,
// the key-log state, the mode and Shift; a small adapter turns the Qt events of the view
// into those messages and asks the main window, which also closes the view's input method
// where the decision says so.
//
// Where the messages come from: the view's viewport gives the mouse messages, its scroll
// bars (which stand where a window's non-client area would) the non-client mouse
// messages, the view itself its input-method events. Key messages reach the filter
// through the main window's key filter, which sees every key first.
#include "WinTypes.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

class CMainFrame;
class QEvent;
class QWidget;

namespace KeyLogInput {

struct Decision {
    bool swallow = false;
    // The view's input method is to be closed (rule of emulator mode).
    bool closeInputMethod = false;
};

// Key-log state ids as the state machine gives them (0: none).
Decision Decide(uint32_t message, int stateId, bool editorMode, bool shiftDown);

bool IsMouseMessage(uint32_t message);
bool IsNonClientMouseMessage(uint32_t message);
bool IsKeyMessage(uint32_t message);
bool IsInputMethodMessage(uint32_t message);

// Where an event arrived.
enum class Source : uint8_t { View, Viewport, ScrollBar };

// The window message a Qt event stands for there; 0 for events the filter leaves alone.
uint32_t MessageOf(const QEvent& event, Source source);
// Whether Shift was held for this event (the application's modifiers for events without).
bool IsShiftDown(const QEvent& event);

} // namespace KeyLogInput

// Installed on one key-log view (the view, its viewport and its scroll bars); asks the
// main window about each event it maps and swallows what it is told to.
class CKeyLogInputFilter : public QObject {
    Q_OBJECT
public:
    CKeyLogInputFilter(CMainFrame* frame, QWidget* view);

    // The filter of this view, installing one when it has none. The filter is the view's
    // child and goes with it.
    static CKeyLogInputFilter* Install(CMainFrame* frame, QWidget* view);
    static CKeyLogInputFilter* Of(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyLogInput::Source SourceOf(QObject* watched) const;

    QPointer<CMainFrame> m_frame;
    QWidget* m_view;
};
