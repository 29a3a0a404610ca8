#pragma once

// Counts the private messages delivered anywhere in the program, for waits that must
// see a round with nothing delivered before they call the program settled. Installed
// on the application for its lifetime.
#include "AppMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdint>

class AppMessageCounter final : public QObject {
public:
    AppMessageCounter()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~AppMessageCounter() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    AppMessageCounter(const AppMessageCounter&) = delete;
    AppMessageCounter& operator=(const AppMessageCounter&) = delete;

    uint64_t Delivered() const { return m_delivered; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == AppMessageEvent::EventType())
            ++m_delivered;
        return false;
    }

private:
    uint64_t m_delivered = 0;
};
