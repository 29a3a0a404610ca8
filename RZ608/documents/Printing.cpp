/*
 * Gets the print module, loaded on first use. If loading fails, it tells the user, giving the
 * loader's reason, and returns nullptr.
 */
#include "Printing.h"

#include "DocumentTexts.h"
#include "PrintModule.h"
#include "ResourceModule.h"
#include "WinTypes.h"
#include "messages/CpxMessageBox.h"

PrintModule* PrintModuleOrReport()
{
    QString why;
    if (PrintModule* module = LoadPrintModule(&why))
        return module;
    AppMessageBox(ResourceModule::LoadString(DocStringId::FailedToStartPrint) + QLatin1Char('\n') +
                      ResourceModule::LoadString(DocStringId::ReasonSystem).arg(why),
                  MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
}
