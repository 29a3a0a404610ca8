// Any bytes as an ini file: loading either succeeds or says why, and every name it
// lists can be found again and read as text and as a number.
#include "IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    if (!ini.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        if (ini.Error().isEmpty())
            std::abort();
        return 0;
    }
    for (const QString& section : ini.SectionNames()) {
        // Letter case of other scripts need not survive upper-casing; ASCII must.
        const bool ascii =
            std::all_of(section.begin(), section.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ini.HasSection(section) || (ascii && !ini.HasSection(section.toUpper())))
            std::abort();
        for (const QString& key : ini.KeyNames(section)) {
            if (!ini.HasKey(section, key))
                std::abort();
            const QString value = ini.GetString(section, key);
            if (ini.GetString(section, key, {}, 4).size() > 3 ||
                !value.startsWith(ini.GetString(section, key, {}, 3)))
                std::abort();
            ini.GetInt(section, key, 7);
        }
    }
    return 0;
}
