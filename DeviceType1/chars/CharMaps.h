#pragma once
// Character mappings between calculator codes and PC text: Unicode both ways, the
// Symbol font and HTML entities. tableMode is the clipboard converter's table mode
// (spreadsheet cells), in which the tab character travels as itself.
#include <cstdint>
#include <string_view>

// Code that stands for a PC character the calculator cannot show.
constexpr uint32_t kUnmappedCalcChar = 0xD8;

// The Unicode character of a code; 0 when it has none.
char16_t CalcCharToUnicode(uint32_t code, bool tableMode);

// The code of a Unicode character: 0 for the zero and the line feed, 13 for the carriage
// return, kUnmappedCalcChar for a character without a code.
uint32_t UnicodeToCalcChar(char16_t ch, bool tableMode);

// The code of a Symbol-font character; printable characters without one give
// kUnmappedCalcChar, control characters go through UnicodeToCalcChar.
uint32_t SymbolCharToCalcChar(uint8_t ch, bool tableMode);

// The character's HTML entity ("&#233;"), empty when it has none.
std::u16string_view HtmlEntityOf(char16_t ch);

// Writes the character's entity and a zero into text and returns the bytes written,
// zero included. 0, with nothing written, when the character has no entity or the
// entity and its zero do not fit textSize bytes.
int UnicodeToHtmlEntity(char16_t ch, char* text, int textSize);
