#include "KeyLogHost.h"

#include "AppMainWindow.h"

#include <QObject>

KeyLogHost* KeyLogHostOf()
{
    return dynamic_cast<KeyLogHost*>(AppMainWindow());
}
