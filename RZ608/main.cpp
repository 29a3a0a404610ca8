// Tavrin: the calculator manager program.
#include "app/AppDebugLog.h"
#include "app/TavrinApp.h"

int main(int argc, char** argv)
{
    // The debug log is made first and destroyed last, after the plug-in is unloaded.
    AppDebugLogOwner debugLog;
    return TavrinMain(argc, argv);
}
