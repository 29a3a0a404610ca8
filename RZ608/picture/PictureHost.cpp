/*
 * Finds the host by casting the main window; any other window gives null.
 */
#include "PictureHost.h"

#include "AppMainWindow.h"

#include <QWidget>

PictureHost* PictureHostOf()
{
    return dynamic_cast<PictureHost*>(AppMainWindow());
}
