/*
 * Maps single characters between calculator codes and UTF-16 through paged tables. The high byte
 * of a code or character picks a page and the low byte an entry, and a null page or a zero entry
 * means no mapping.
 */
#include "CharMaps.h"

#include "CharTables.h"

namespace {

constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;

} // namespace

char16_t CalcCharToUnicode(uint32_t code, bool tableMode)
{
    // In table mode the tab passes through unchanged before any lookup.
    if (tableMode && code == kTab)
        return kTab;
    if (code > 0xFFFF)
        return 0;
    // The code 0xF700 reads page 0xF7, entry 0x00.
    const char16_t* page = LumbraTables::kCodeToUnicode[code >> 8];
    return page ? page[code & 0xFF] : 0;
}

uint32_t UnicodeToCalcChar(char16_t ch, bool tableMode)
{
    if (ch == 0 || ch == kLineFeed)
        return 0;
    // The line feed gives 0 and the carriage return 13, so of a CR LF pair only the carriage
    // return gives a code.
    if (ch == kCarriageReturn)
        return kCarriageReturn;
    if (tableMode && ch == kTab)
        return kTab;
    const uint16_t* page = LumbraTables::kUnicodeToCode[ch >> 8];
    const uint32_t code = page ? page[ch & 0xFF] : 0;
    return code ? code : kUnmappedCalcChar;
}

uint32_t SymbolCharToCalcChar(uint8_t ch, bool tableMode)
{
    const uint32_t code = LumbraTables::kSymbolFont[ch].code;
    if (code)
        return code;
    // Control characters below 0x20 without a Symbol code are taken as the Unicode characters of
    // the same value.
    return ch >= 0x20 ? kUnmappedCalcChar : UnicodeToCalcChar(ch, tableMode);
}

std::u16string_view HtmlEntityOf(char16_t ch)
{
    const LumbraTables::HtmlEntity* page = LumbraTables::kHtmlEntities[ch >> 8];
    if (!page || !page[ch & 0xFF].text)
        return {};
    return std::u16string_view(page[ch & 0xFF].text, page[ch & 0xFF].length);
}

int UnicodeToHtmlEntity(char16_t ch, char* text, int textSize)
{
    const std::u16string_view entity = HtmlEntityOf(ch);
    if (!text || entity.empty() || textSize <= 0 || entity.size() + 1 > size_t(textSize))
        return 0;
    // Entities are plain ASCII, the same in every ANSI code page.
    for (size_t i = 0; i < entity.size(); ++i)
        text[i] = char(entity[i]);
    text[entity.size()] = 0;
    return int(entity.size() + 1);
}
