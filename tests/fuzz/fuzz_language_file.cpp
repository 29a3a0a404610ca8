// Input: a language file. Whatever it holds, the header is accepted only with ids above
// 0, and a table filled from it holds names only under the ids 0 to 44, each below 80
// bytes of UTF-8.
#include "ExcelString.h"
#include "IniFile.h"
#include "dataexchange/LangManager.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile file;
    if (!file.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    LangManager::LanguageEntry entry;
    if (LangManager::ReadLanguageHeader(entry, file, QStringLiteral("fuzz.ini")))
        Check(entry.id > 0 && entry.fontCode > 0);

    ExcelString table;
    char16_t decimal = 0xFFFF;
    const bool loaded = LangManager::ReadFunctionNames(file, table, &decimal);
    Check(!loaded || decimal != 0);
    for (int id = -2; id <= 100; ++id) {
        const std::string& name = table.GetName(id);
        if (id < 0 || id > LangManager::kMaxNameId)
            Check(name == ExcelString::kDefaultName);
        else
            Check(name.size() < size_t(LangManager::kNameBytes));
    }
    return 0;
}
