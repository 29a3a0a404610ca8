// A language module built for another version of the table's layout (the version
// LANGUAGE_VERSION_STEP away from the program's), whose table would otherwise serve: the
// program must refuse it without asking it for the table. It counts how often it was
// asked.
#include "ResourceModule.h"

#include <iterator>

namespace {
int g_asked = 0;
constexpr ResourceText kTexts[] = {{kStringTable, 45005, "AUTRE"}};
} // namespace

extern "C" __attribute__((visibility("default"))) int ResourceTextsVersion()
{
    return kResourceTextsVersion + LANGUAGE_VERSION_STEP;
}

extern "C" __attribute__((visibility("default"))) const ResourceText* GetResourceTexts(size_t* count)
{
    ++g_asked;
    *count = std::size(kTexts);
    return kTexts;
}

extern "C" __attribute__((visibility("default"))) int TimesAskedForTexts()
{
    return g_asked;
}
