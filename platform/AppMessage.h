#pragma once

// The system's private messages (ids from RZMessages.h) between objects and threads.
//
// A message is one event type carrying (id, wParam, lParam, result). Receivers are
// QObjects (usually widgets) that override customEvent and dispatch by id:
//
//     void CMainFrame::customEvent(QEvent* event)
//     {
//         AppMessageEvent* message = AppMessageEvent::From(event);
//         if (!message)
//             return QMainWindow::customEvent(event);
//         switch (message->Id()) {
//         case WM_APP_KEY_EVENT:
//             message->SetResult(OnKeyEvent(message->WParam(), message->LParam()));
//             break;
//         ...
//         }
//     }
//
// 32-bit payloads are read as such: (int32_t)(uint32_t)message->WParam().
#include "WinTypes.h"

#include <QEvent>
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

class AppMessageEvent : public QEvent {
public:
    // Runs when a posted message is destroyed before its receiver read it: the receiver
    // was deleted first, or the application ended with the message still queued. It runs
    // on whichever thread destroys the message, possibly while Qt holds its posted-event
    // lock, so it must only release or signal (never post a message or wait).
    using DropHandler = std::function<void()>;

    AppMessageEvent(uint32_t id, WPARAM wParam, LPARAM lParam, DropHandler onDropped = {});
    ~AppMessageEvent() override;
    AppMessageEvent(const AppMessageEvent&) = delete;
    AppMessageEvent& operator=(const AppMessageEvent&) = delete;

    // The one registered event type of every message, shared by all modules.
    static QEvent::Type EventType();

    // The message inside an event, or nullptr for any other event. Receivers take their
    // messages this way; from then on the message counts as delivered.
    static AppMessageEvent* From(QEvent* event);

    // Reading a message also marks it delivered, so a receiver that casts the event
    // itself never sees its drop handler run after its own handler did.
    uint32_t Id() const;
    WPARAM WParam() const;
    LPARAM LParam() const;
    LRESULT Result() const { return m_result; }
    void SetResult(LRESULT result);

    bool WasDelivered() const { return m_delivered; }

private:
    void MarkDelivered() const { m_delivered = true; }

    const uint32_t m_id;
    const WPARAM m_wParam;
    const LPARAM m_lParam;
    LRESULT m_result = 0;
    DropHandler m_onDropped;
    mutable bool m_delivered = false;
};

// Queues a message for the receiver's thread; safe from any thread while the receiver
// is alive. Messages posted from one thread arrive in the order posted. Every message
// either reaches its receiver or runs onDropped exactly once: a null receiver gives
// false with onDropped already run.
bool PostAppMessage(QObject* receiver, uint32_t id, WPARAM wParam, LPARAM lParam,
                    AppMessageEvent::DropHandler onDropped = {});

// The same to a window by its handle-table id (as the engine holds it). Safe from any
// thread even while the window is being destroyed; a stale or non-window id gives false
// with onDropped already run.
bool PostAppMessage(uint32_t windowId, uint32_t id, WPARAM wParam, LPARAM lParam,
                    AppMessageEvent::DropHandler onDropped = {});

// Delivers the message at once and returns the receiver's result. Only on the
// receiver's own thread: from any other thread (or to no receiver) it does nothing and
// returns 0, since a cross-thread call could run into a window mid-update.
LRESULT SendAppMessage(QObject* receiver, uint32_t id, WPARAM wParam, LPARAM lParam);

// Sends the message to each direct child widget of the parent, not to their children
// nor to windows it owns (dialogs, floating bars).
// Children deleted by an earlier child's handler are skipped. Owner thread only.
void SendAppMessageToChildren(QWidget* parent, uint32_t id, WPARAM wParam, LPARAM lParam);
