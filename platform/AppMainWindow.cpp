/*
 * Remembers the last receiver in a QPointer, which becomes null when that object is destroyed;
 * failing that, it searches the top-level widgets for a QMainWindow.
 */
#include "AppMainWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {
QPointer<QObject>& Receiver()
{
    static QPointer<QObject> receiver;
    return receiver;
}
} // namespace

QObject* AppMainWindow()
{
    if (QObject* receiver = Receiver().data())
        return receiver;
    // An application without widgets has no windows to search.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(window))
            return main;
    }
    return nullptr;
}

void SetAppMainWindow(QObject* receiver)
{
    Receiver() = receiver;
}
