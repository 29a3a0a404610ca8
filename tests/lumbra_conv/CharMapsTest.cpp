// Calculator codes against Unicode, the Symbol font and HTML entities.
#include "CharMaps.h"

#include <gtest/gtest.h>

#include <cstring>

// Each case feeds one code to CalcCharToUnicode, and 0 means the code has no character. Table mode
// changes the result: 0x09 gives 0x0054 outside it but a tab inside it. Two codes, 0xE5CD and
// 0xE5D0, share 0x2080.
TEST(CharMaps, CodeToUnicode)
{
    struct Case {
        uint32_t code;
        bool tableMode;
        char16_t expected;
    };
    const Case cases[] = {
        {0x41, false, u'A'},     {0x0D, false, 0x000D},   {0x09, false, 0x0054},   {0x09, true, 0x0009},
        {0x89, false, 0},        {0x86, false, 0x221A},   {0xE501, false, 0x00C0}, {0xE551, false, 0x03A3},
        {0x7F54, false, 0x06D2}, {0xE6DA, false, 0x25BD}, {0xF700, false, 0},      {0x10041, false, 0},
        {0xE5CD, false, 0x2080}, {0xE5D0, false, 0x2080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcCharToUnicode(c.code, c.tableMode), c.expected) << std::hex << c.code;
}

// The reverse map is not the inverse: 0x06D2 and 0x25BD give 0xD8, though 0x7F54 and 0xE6DA map to
// them. A line feed gives 0 in either mode, and a tab keeps code 9 only in table mode.
TEST(CharMaps, UnicodeToCode)
{
    struct Case {
        char16_t ch;
        bool tableMode;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x0000, false, 0},    {0x000A, false, 0},      {0x000A, true, 0},       {0x000D, false, 13},
        {0x0041, false, 0x41}, {0x4E00, false, 0xD8},   {0x0009, true, 9},       {0x0009, false, 0xD8},
        {0x002D, false, 0x99}, {0x002B, false, 0x89},   {0x00C0, false, 0xE501}, {0x03B8, false, 0xCE},
        {0x2192, false, 0x0E}, {0x2AFD, false, 0xE6D9}, {0x06D2, false, 0xD8},   {0x25BD, false, 0xD8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeToCalcChar(c.ch, c.tableMode), c.expected) << std::hex << unsigned(c.ch);
}

// Same conventions for Symbol font bytes: 0x0A gives 0, and a tab stays 9 in table mode.
TEST(CharMaps, SymbolFont)
{
    EXPECT_EQ(SymbolCharToCalcChar('A', false), 0xE540u); // Alpha
    EXPECT_EQ(SymbolCharToCalcChar(0x4A, false), 0xD8u);
    EXPECT_EQ(SymbolCharToCalcChar(0x0D, false), 13u);
    EXPECT_EQ(SymbolCharToCalcChar(0x09, true), 9u);
    EXPECT_EQ(SymbolCharToCalcChar(0x0A, false), 0u);
    EXPECT_EQ(SymbolCharToCalcChar(0x56, false), 0xD8u); // listed, with the code D8
    EXPECT_EQ(SymbolCharToCalcChar(0x5C, false), 0xE6DBu);
    EXPECT_EQ(SymbolCharToCalcChar(0xFF, false), 0xD8u);
}

TEST(CharMaps, HtmlEntities)
{
    struct Case {
        char16_t ch;
        const char* expected; // nullptr: no entity
    };
    const Case cases[] = {
        {0x0020, "&#160;"},  {0x00E9, "&#233;"}, {0x0022, "&#34;"}, {0x003C, "&#60;"},
        {0x2665, "&#9829;"}, {0x00A0, nullptr},  {u'A', nullptr},   {0x4E00, nullptr},
    };
    for (const Case& c : cases) {
        char text[16];
        // Filling with 'x' shows whether the call wrote anything, even when it returns 0.
        std::memset(text, 'x', sizeof text);
        const int written = UnicodeToHtmlEntity(c.ch, text, sizeof text);
        if (c.expected) {
            // The count includes the terminating zero: "&#160;" has six characters, so 7.
            EXPECT_EQ(written, int(std::strlen(c.expected) + 1)) << std::hex << unsigned(c.ch);
            EXPECT_STREQ(text, c.expected);
        } else {
            EXPECT_EQ(written, 0) << std::hex << unsigned(c.ch);
            EXPECT_EQ(text[0], 'x');
        }
    }
    // The entity and its zero must fit whole, or nothing is written.
    char small[7];
    std::memset(small, 'x', sizeof small);
    // Six bytes is one short of the seven "&#160;" needs, so the call returns 0 and the buffer
    // keeps its 'x'.
    EXPECT_EQ(UnicodeToHtmlEntity(0x0020, small, 6), 0);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(UnicodeToHtmlEntity(0x0020, small, 7), 7);
    // A null buffer or a negative size also gives 0.
    EXPECT_EQ(UnicodeToHtmlEntity(0x0020, nullptr, 7), 0);
    EXPECT_EQ(UnicodeToHtmlEntity(0x0020, small, -1), 0);
}
