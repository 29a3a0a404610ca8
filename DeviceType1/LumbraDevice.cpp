/*
 * Reports interface version 1.0 through two C-linkage functions.
 */
#include "LumbraDevice.h"

extern "C" int GetMajorVersion()
{
    return 1;
}

extern "C" int GetMinorVersion()
{
    return 0;
}
