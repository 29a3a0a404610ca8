#pragma once
// The plug-in's character tables as constant data. The data is generated at build time
// from tools/chartables/lumbra_chars.txt (tools/gen_char_tables.py); only the layout
// lives here. Code that needs a character rule goes through DisplayText.h or
// CharMaps.h, not through these arrays.
#include <cstdint>

namespace LumbraTables {

// One entry of a display-text table: the code's display text (itself a zero-terminated
// code string of at most 31 bytes), its flags, and the text's length in bytes, which
// spares the converters a strlen per code.
struct DisplayEntry {
    const uint8_t* text;
    uint8_t flags;
    uint8_t length;
};

// Flag bits of a display entry. Only the blank matters to any operation; the length
// value and the mark are kept because the tables carry them.
constexpr uint8_t kFlagBlankFollows = 0x80;
constexpr uint8_t kFlagMark = 0x40;
constexpr uint8_t kFlagLengthMask = 0x3F;

// Display tables, indexed by the low byte of a code. Table 0 holds the one-byte codes,
// the others belong to the lead bytes in this order.
constexpr int kDisplayTableCount = 7;
constexpr uint8_t kDisplayTableLeads[kDisplayTableCount] = {0x00, 0x7F, 0xF7, 0xF9, 0xE5, 0xE6, 0xE7};
extern const DisplayEntry kDisplayTables[kDisplayTableCount][256];

// Code to Unicode: pages by the code's high byte (0 for one-byte codes), each null or
// 256 UTF-16 values by the low byte; 0 means no mapping.
extern const char16_t* const kCodeToUnicode[256];

// Unicode to code: pages by the character's high byte, each null or 256 codes (lead
// byte in the high half, 0 there for a one-byte code); 0 means no mapping.
extern const uint16_t* const kUnicodeToCode[256];

// HTML entities: pages by the character's high byte; each entry the decimal numeric
// character reference and its length in characters, or null.
struct HtmlEntity {
    const char16_t* text;
    uint8_t length;
};
extern const HtmlEntity* const kHtmlEntities[256];

// Characters of the Symbol font: flag 1 for 0x20 to 0x7E, and the calculator code
// (0 when the character has none).
struct SymbolEntry {
    uint8_t flag;
    uint16_t code;
};
extern const SymbolEntry kSymbolFont[256];

} // namespace LumbraTables
