// French interface texts; the table is filled by the message-text work.
#include <cstddef>

extern "C" int VessilLibraryVersion()
{
    return 1;
}
