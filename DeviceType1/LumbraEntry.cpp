// The four exports of libLUMBRA.so, the only symbols the library shows. The program
// resolves them by name; their ordinals in the export table are kept as documentation:
// 1 CreateCRZDevice, 2 DeleteCRZDevice, 3 GetMajorVersion, 4 GetMinorVersion.
#include "LumbraPlugin.h"
#include "RZDevice1.h"

#include <new>

#define LUMBRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The interface version the program demands exactly.
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 0;
} // namespace

// Allocated here and freed by DeleteCRZDevice, so the memory returns to the heap it came
// from. nullptr only when memory is exhausted.
LUMBRA_EXPORT CRZDevice* CreateCRZDevice()
{
    return new (std::nothrow) CRZDevice1();
}

LUMBRA_EXPORT void DeleteCRZDevice(CRZDevice* device)
{
    delete device;
}

// 0 when loading the library failed to join the resource chain: the program then
// rejects the library as it would one of another version.
LUMBRA_EXPORT int GetMajorVersion()
{
    return Lumbra::IsResourceChainJoined() ? kMajorVersion : 0;
}

LUMBRA_EXPORT int GetMinorVersion()
{
    return kMinorVersion;
}
