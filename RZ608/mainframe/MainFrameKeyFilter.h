#pragma once

// The main window's application-wide filter of key events (see MainFrameKeyRouter.cpp).
#include "MainFrameKeyRouter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

// What identifies one key event while it travels from widget to parent, and the press
// that a ShortcutOverride has already decided.
struct KeySignature {
    QEvent::Type type = QEvent::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 timestamp = 0;
    bool autoRepeat = false;
    quint32 scanCode = 0;

    static KeySignature Of(const QKeyEvent& event, QEvent::Type type)
    {
        return {type,
                event.key(),
                event.modifiers(),
                event.timestamp(),
                event.isAutoRepeat(),
                event.nativeScanCode()};
    }
    bool operator==(const KeySignature&) const = default;
};

class MainFrameKeyRouter::KeyFilter : public QObject {
public:
    explicit KeyFilter(MainFrameKeyRouter* router) : m_router(router)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyFilter() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    // The decision for the press a ShortcutOverride announced.
    struct Pending {
        KeySignature press;
        bool swallow = false;
        bool valid = false;
    } pending;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_router->IsRoutedWindow(widget))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The same event again, at the parent of the widget that did not accept it.
        const KeySignature signature = KeySignature::Of(*key, type);
        if (m_current == event && m_currentSignature == signature && m_currentReceiver &&
            m_currentReceiver->parentWidget() == widget) {
            m_currentReceiver = widget;
            return false;
        }
        m_current = event;
        m_currentSignature = signature;
        m_currentReceiver = widget;
        return m_router->FilterKeyEvent(key);
    }

private:
    MainFrameKeyRouter* m_router;
    const QEvent* m_current = nullptr;
    KeySignature m_currentSignature;
    QPointer<QWidget> m_currentReceiver;
};
