/*
 * Exports the library's own version number, always 1.
 */
#include "Parvel.h"

extern "C" int ParvelLibraryVersion()
{
    return 1;
}
