/*
 * Implements the message event, which records whether a receiver read it; its destructor runs the
 * drop handler when no one did. The posting functions give a heap event to Qt or to the handle
 * table, while SendAppMessage uses a stack event and reads its result after delivery returns.
 */
#include "AppMessage.h"

#include "HandleTable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <utility>

AppMessageEvent::AppMessageEvent(uint32_t id, WPARAM wParam, LPARAM lParam, DropHandler onDropped)
    : QEvent(EventType()), m_id(id), m_wParam(wParam), m_lParam(lParam), m_onDropped(std::move(onDropped))
{
}

AppMessageEvent::~AppMessageEvent()
{
    // Every accessor and From mark the message delivered, so the handler runs only for a message
    // no receiver touched.
    if (!m_delivered && m_onDropped) {
        // Moved out first so that the handler runs once even if it throws or re-enters.
        DropHandler onDropped = std::exchange(m_onDropped, {});
        onDropped();
    }
}

QEvent::Type AppMessageEvent::EventType()
{
    // Registered once in RZCommon, so the program and the plug-in agree on the type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

AppMessageEvent* AppMessageEvent::From(QEvent* event)
{
    if (!event || event->type() != EventType())
        return nullptr;
    auto* message = static_cast<AppMessageEvent*>(event);
    message->MarkDelivered();
    return message;
}

uint32_t AppMessageEvent::Id() const
{
    MarkDelivered();
    return m_id;
}

WPARAM AppMessageEvent::WParam() const
{
    MarkDelivered();
    return m_wParam;
}

LPARAM AppMessageEvent::LParam() const
{
    MarkDelivered();
    return m_lParam;
}

void AppMessageEvent::SetResult(LRESULT result)
{
    MarkDelivered();
    m_result = result;
}

bool PostAppMessage(QObject* receiver, uint32_t id, WPARAM wParam, LPARAM lParam,
                    AppMessageEvent::DropHandler onDropped)
{
    auto* message = new AppMessageEvent(id, wParam, lParam, std::move(onDropped));
    // Deleting the unread message runs the destructor, which calls onDropped, so the caller gets
    // false with the handler already run.
    if (!receiver) {
        delete message;
        return false;
    }
    // Qt owns the event from here and deletes it after delivery, or when the receiver is destroyed
    // first.
    QCoreApplication::postEvent(receiver, message);
    return true;
}

bool PostAppMessage(uint32_t windowId, uint32_t id, WPARAM wParam, LPARAM lParam,
                    AppMessageEvent::DropHandler onDropped)
{
    return HandleTable::Instance().PostToWindow(
        windowId, new AppMessageEvent(id, wParam, lParam, std::move(onDropped)));
}

LRESULT SendAppMessage(QObject* receiver, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    if (!receiver || receiver->thread() != QThread::currentThread())
        return 0;
    // A sent message carries no drop handler, and its result is read back once sendEvent returns.
    AppMessageEvent message(id, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &message);
    return message.Result();
}

void SendAppMessageToChildren(QWidget* parent, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    if (!parent || parent->thread() != QThread::currentThread())
        return;
    // A handler may delete or add siblings: take the list first, guard each entry.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Dialogs and other windows parented here are owned, not children.
        if (!child->isWindow())
            children.append(child);
    }
    for (const QPointer<QWidget>& child : children) {
        // The QPointer is null when an earlier child's handler deleted this child.
        if (child)
            SendAppMessage(child, id, wParam, lParam);
    }
}
