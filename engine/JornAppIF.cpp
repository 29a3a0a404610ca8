#include "JornAppIF.h"

extern "C" int JRAI_LibraryVersion()
{
    return 1;
}
