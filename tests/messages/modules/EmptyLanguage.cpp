// A language module whose export offers no table.
#include "ResourceModule.h"

extern "C" __attribute__((visibility("default"))) const ResourceText* GetResourceTexts(size_t* count)
{
    *count = 0;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) int ResourceTextsVersion()
{
    return kResourceTextsVersion;
}
