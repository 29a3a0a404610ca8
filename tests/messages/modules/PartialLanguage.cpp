// A language module translating one message only, so that lookups of every other id have
// to fall back to the program's English.
#include "ResourceModule.h"

#include <iterator>

namespace {
constexpr ResourceText kTexts[] = {
    {kStringTable, 40052, "Collez à partir de la cellule %1."},
    {kStringTable, 40052, "A duplicate that must lose to the first entry"},
    {7, 40052, "Not the string table"},
};
} // namespace

extern "C" __attribute__((visibility("default"))) const ResourceText* GetResourceTexts(size_t* count)
{
    *count = std::size(kTexts);
    return kTexts;
}

extern "C" __attribute__((visibility("default"))) int ResourceTextsVersion()
{
    return kResourceTextsVersion;
}
