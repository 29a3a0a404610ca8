// Tavrin: the calculator manager program.
#include "app/TavrinApp.h"
#include "base/AppDebugLog.h"

int main(int argc, char** argv)
{
    // The debug log is made first and destroyed last, after the plug-in is unloaded.
    AppDebugLogOwner debugLog;
    return TavrinMain(argc, argv);
}
