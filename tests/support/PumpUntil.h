#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

// Handles events of the calling thread until the predicate holds or the bound passes;
// returns whether it held. Tests wait on conditions this way, never on time.
inline bool PumpUntil(const std::function<bool()>& predicate, int boundMs = 5000)
{
    QDeadlineTimer deadline(boundMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}
