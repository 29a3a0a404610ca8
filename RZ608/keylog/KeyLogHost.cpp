#include "KeyLogHost.h"

#include "AppMainWindow.h"

#include <QObject>

KeyLogHost* KeyLogHostOf()
{
    return dynamic_cast<KeyLogHost*>(AppMainWindow());
}

QByteArray CalcOSVersionOf(const KeyLogHost& host)
{
    // What the engine's OS version text may hold: 11 characters and the terminator.
    char text[16] = {};
    host.GetCalcOSVersion(text, int(sizeof(text)));
    return QByteArray(text, int(qstrnlen(text, sizeof(text))));
}
