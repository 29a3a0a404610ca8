/*
 * Records the two key-pad app messages it receives as custom events; other app messages are
 * ignored and other custom events go to QWidget.
 */
#include "KeyPadSpy.h"

#include "AppMessage.h"
#include "RZMessages.h"

KeyPadSpy::KeyPadSpy(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KeyPadSpy"));
}

void KeyPadSpy::customEvent(QEvent* event)
{
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message)
        return QWidget::customEvent(event);
    if (message->Id() == WM_APP_KEY_HIGHLIGHT) {
        // The highlight's LPARAM and WPARAM go into parallel vectors, so equal indexes belong
        // together; onHighlight runs after both are recorded.
        highlights.push_back(message->LParam());
        highlightWParams.push_back(message->WParam());
        if (onHighlight)
            onHighlight(message->LParam());
    } else if (message->Id() == WM_APP_KEY_STATE) {
        states.push_back(message->WParam());
    }
}
