// Display texts of calculator codes and the code-string library.
#include "DisplayText.h"
#include "CalcString.h"
#include "ConvTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace ConvTest;

namespace {

const uint8_t* U(const char* s)
{
    return reinterpret_cast<const uint8_t*>(s);
}

std::string TextOf(uint32_t code)
{
    uint8_t out[kDisplayTextSize];
    const int length = DisplayText(code, out);
    return length < 0 ? std::string("(none)") : std::string(reinterpret_cast<char*>(out), size_t(length));
}

} // namespace

TEST(DisplayText, TableRows)
{
    struct Case {
        uint32_t code;
        const char* bytes; // hexadecimal, without the blank
        bool blank;
    };
    const Case cases[] = {
        {0x0D, "0D", false},
        {0x13, "3D 3E", false}, // =>
        {0x14, "66 31", false}, // f1
        {0x19, "66 36", false}, // f6
        {0x41, "41", false},
        {0x7E, "7E", false},
        {0x81, "73 69 6E", true}, // sin
        {0x89, "2B", false},
        {0x8F, "E5 51 78 E5 C2", false}, // {E551}x{E5C2}
        {0xEB, "56 69 65 77 57 69 6E 64 6F 77", true},
        {0xF5, "47 72 61 70 68 28 58 2C 59 29 3D 28", false},
        {0x7F3A, "4D 4F 44 28", false}, // MOD(
        {0x7FB0, "20 41 6E 64", true},  // " And"
        {0x7FE9, "43 65 6C 6C 53 75 6D 28", false},
        {0xF700, "49 66", true},
        {0xF71B, "4C 69 6E 65 61 72 52 65 67 28 61 2B 62 78 29", true},
        {0xF930, "53 74 72 4A 6F 69 6E 28", false},
        {0xE501, "E5 01", false},
        {0xE5CA, "E5 CC E5 C1", false},
        {0xE701, "5B 6E 73 5D", false},
        {0xE741, "41", false},
        // The notation's traps: codes written as {XX}, the at sign of an undefined code
        // against the hyphen-minus, empty cells, the cells spelt out in words.
        {0x03, "03", false},
        {0x90, "40", false},
        {0x99, "2D", false},
        {0xF71C, "53 2D 4C 2D 4E 6F 72 6D 61 6C", false}, // S-L-Normal
        {0x00, "", false},
        {0x7F, "", false},
        {0x22, "22", false},
        {0x40, "40", false},
        {0x5C, "5C", false},
        {0x7F0D, "44 20 53 74 61 72 74", false}, // D Start
        {0x7F54, "7F 54", false},
        {0xE552, "40", false},
        {0xE5DA, "E5 DC E5 D1", false},
        {0xE6AB, "40", false},
        {0xE6AA, "E6 AA", false},
    };
    for (const Case& c : cases) {
        const std::string expected = Bytes(c.bytes) + (c.blank ? " " : "");
        EXPECT_EQ(Hex(TextOf(c.code)), Hex(expected)) << std::hex << c.code;
    }
}

TEST(DisplayText, CodesWithoutTableWriteNothing)
{
    uint8_t out[kDisplayTextSize];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(DisplayText(0xE821, out), -1);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(DisplayText(0x10000, out), -1);

    char text[8] = "old";
    EXPECT_EQ(TokenToText(0xE821, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(DisplayText, DisplayLengthCountsTheBlank)
{
    EXPECT_EQ(DisplayLength(U("\x81\x32")), 5u); // "sin 2"
    EXPECT_EQ(DisplayLength(U("\x81\x32"), 1), 4u);
    EXPECT_EQ(DisplayLength(U("\x41\xE5\x51\x32")), 4u); // A, the code E551 itself, 2
    EXPECT_EQ(DisplayLength(nullptr), 0u);
    // A lead byte in the last counted place is read with a zero second byte: 7F00 is
    // "Xmin", not the code 7F3A that follows in memory.
    EXPECT_EQ(DisplayLength(U("\x7F\x3A"), 1), 4u);
}

TEST(DisplayText, ExpandToWidth)
{
    struct Case {
        const char* codes;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"\x81\x32", 8, "sin 2   "},
        {"\x81\x32", 2, "si"},
        {"\x81\x32", 4, "sin "},
        {"\x81\x32", 0, ""},
        {"\x81\x32", -3, ""},
        {"", 3, "   "},
        // Cut right after the lead byte of a code inside a text: a blank takes its place,
        // so the output stays exactly the width.
        {"\x8F", 1, " "},
        {"\x8F", 4, "\xE5\x51x "},
        {"\x8F", 5, "\xE5\x51x\xE5\xC2"},
    };
    for (const Case& c : cases) {
        std::string out = "junk";
        ExpandToWidth(U(c.codes), c.width, out);
        EXPECT_EQ(Hex(out), Hex(c.expected)) << Hex(c.codes) << " width " << c.width;
    }
    // A lead byte in the last counted place is read with a zero second byte, never with
    // the byte after it.
    std::string out;
    ExpandToWidth(U("\x41\x7F\x3A"), 6, out, 2);
    EXPECT_EQ(out, "AXmin ");
}

TEST(DisplayText, AppendDisplayTextsStopsBeforeTheSize)
{
    uint8_t buffer[8] = "=";
    // "=" + "sin " is 5; "2" makes 6; "sin " would make 10.
    EXPECT_EQ(AppendDisplayTexts(U("\x81\x32\x81"), buffer, sizeof buffer), 6u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "=sin 2");
    uint8_t exact[7] = "";
    EXPECT_EQ(AppendDisplayTexts(U("\x81\x32\x32"), exact, sizeof exact), 6u);
    EXPECT_EQ(AppendDisplayTexts(U("\x32"), nullptr, 5), 0u);
}

// Cutting a display text for a short buffer, and the ends of the number texts.
TEST(DisplayText, Boundaries)
{
    struct TokenCase {
        uint32_t code;
        int textSize;
        const char* expected;
        int result;
    };
    const TokenCase cases[] = {
        {0x81, 3, "si", 2},
        {0x81, 5, "sin ", 4},
        {0x81, 50, "sin ", 4},
        {0x81, 1, "", 0},
        {0x8F, 2, "", 0}, // {E551} does not fit in one byte
        {0x8F, 3, "\xE5\x51", 2},
        {0x8F, 5, "\xE5\x51x", 3}, // cut before {E5C2}, never inside it
        {0x8F, 6, "\xE5\x51x\xE5\xC2", 5},
    };
    for (const TokenCase& c : cases) {
        char text[64];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(TokenToText(c.code, text, c.textSize), c.result) << std::hex << c.code << " " << c.textSize;
        EXPECT_EQ(Hex(text), Hex(c.expected)) << std::hex << c.code << " " << c.textSize;
    }
    char untouched[4] = "abc";
    EXPECT_EQ(TokenToText(0x81, untouched, 0), 0);
    EXPECT_EQ(TokenToText(0x81, untouched, -1), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(TokenToText(0x81, nullptr, 10), 0);

    uint8_t digits[CalcStr::kIntTextSize];
    EXPECT_EQ(CalcStr::IntToText(INT_MIN, digits), 11);
    EXPECT_STREQ(reinterpret_cast<char*>(digits), "-2147483648");
    EXPECT_EQ(CalcStr::IntToText(INT_MAX, digits), 10);
    EXPECT_STREQ(reinterpret_cast<char*>(digits), "2147483647");
    EXPECT_EQ(CalcStr::IntToText(0, digits), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(digits), "0");
    EXPECT_EQ(CalcStr::IntToText(-42, digits), 3);
    EXPECT_STREQ(reinterpret_cast<char*>(digits), "-42");
}

TEST(CalcString, WalkingCodes)
{
    const uint8_t* s = U("\x41\xE5\x51\x32");
    EXPECT_EQ(CalcStr::Length(s), 4u);
    EXPECT_EQ(CalcStr::Count(s), 3u);
    EXPECT_EQ(CalcStr::CodeAt(s + 1), 0xE551u);
    EXPECT_EQ(CalcStr::Next(s + 1), s + 3);
    EXPECT_EQ(CalcStr::Prev(s, s + 3), s + 1);
    EXPECT_EQ(CalcStr::Prev(s, s + 1), s);
    EXPECT_EQ(CalcStr::Prev(s, s), s);
    EXPECT_EQ(CalcStr::ByteType(s, 0), CalcStr::kOneByteCode);
    EXPECT_EQ(CalcStr::ByteType(s, 1), CalcStr::kLeadByte);
    EXPECT_EQ(CalcStr::ByteType(s, 2), CalcStr::kSecondByte);
    EXPECT_TRUE(CalcStr::IsLeadByte(s, 1));
    EXPECT_TRUE(CalcStr::IsSecondByte(s, 2));
    EXPECT_FALSE(CalcStr::IsSecondByte(s, 3));
    // The first byte is never a second byte, even when it follows a lead byte in memory.
    EXPECT_EQ(CalcStr::ByteType(s + 2, 0), CalcStr::kOneByteCode);

    // Null counts as empty everywhere.
    EXPECT_EQ(CalcStr::Length(nullptr), 0u);
    EXPECT_EQ(CalcStr::Count(nullptr), 0u);
    EXPECT_EQ(CalcStr::CodeAt(nullptr), 0u);
    EXPECT_EQ(CalcStr::FindFirst(nullptr, 0x41), nullptr);
}

TEST(CalcString, FindCompareCopy)
{
    // "A", E541, "A", 41 as the second byte of E641.
    const uint8_t* s = U("\x41\xE5\x41\x41\xE6\x41");
    EXPECT_EQ(CalcStr::FindFirst(s, 0x41), s);
    EXPECT_EQ(CalcStr::FindLast(s, 0x41), s + 3);
    EXPECT_EQ(CalcStr::FindFirst(s, 0xE541), s + 1);
    EXPECT_EQ(CalcStr::FindLast(s, 0xE641), s + 4);
    EXPECT_EQ(CalcStr::FindFirst(s, 0xE741), nullptr);
    EXPECT_EQ(CalcStr::FindFirst(U("\xE5\x41"), 0x41), nullptr);

    EXPECT_EQ(CalcStr::CompareN(U("abc"), U("abd"), 2), 0);
    EXPECT_EQ(CalcStr::CompareN(U("abc"), U("abd"), 3), -1);
    EXPECT_EQ(CalcStr::CompareN(U("\xE5"), U("\x41"), 1), 1); // bytes compare unsigned
    EXPECT_EQ(CalcStr::CompareN(U("ab"), U("ab"), 10), 0);
    EXPECT_EQ(CalcStr::CompareN(U("ab"), nullptr, 1), 1);

    // Copy at most n bytes never splits a two-byte code.
    uint8_t out[8];
    std::memset(out, 'x', sizeof out);
    CalcStr::CopyN(out, U("\x41\xE5\x51\x32"), 2);
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2], 'x');
    CalcStr::CopyN(out, U("\x41\xE5\x51\x32"), 3);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 3)), "41 E5 51");
    CalcStr::CopyN(out, U("\x41"), 4);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(out), 4)), "41 00 00 00");

    uint8_t buffer[16] = "";
    CalcStr::Copy(buffer, U("ab"));
    CalcStr::Append(buffer, U("cd"));
    CalcStr::AppendN(buffer, U("efgh"), 2);
    CalcStr::Append(buffer, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abcdef");
    const auto copy = CalcStr::Dup(buffer);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(reinterpret_cast<char*>(copy.get()), "abcdef");
    EXPECT_STREQ(reinterpret_cast<char*>(CalcStr::Dup(nullptr).get()), "");
    CalcStr::Copy(buffer, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "");

    uint8_t letters[] = "aZ1";
    CalcStr::ToUpper(letters);
    CalcStr::ToLower(letters + 1);
    CalcStr::ToUpper(letters + 2);
    CalcStr::ToUpper(nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(letters), "Az1");
}

// A zero second byte belongs to its code (F7 00 is "If"); only a zero that starts a code
// ends a string. Each string here holds F7 00 in the middle or as its last code.
TEST(CalcString, AZeroSecondByteEndsNothing)
{
    // If, A, =, 1, CR, MOD(, 7, ",", 3, ")" and the terminator.
    const uint8_t middle[] = {0xF7, 0x00, 0x41, 0x3D, 0x31, 0x0D, 0x7F, 0x3A, 0x37, 0x2C, 0x33, 0x29, 0x00};
    const uint8_t last[] = {0x41, 0xF7, 0x00, 0x00, 0x5A}; // A, If; the Z lies past the end
    EXPECT_EQ(CalcStr::Length(middle), 12u);
    EXPECT_EQ(CalcStr::Count(middle), 10u);
    EXPECT_EQ(CalcStr::Length(last), 3u);
    EXPECT_EQ(CalcStr::Count(last), 2u);
    EXPECT_EQ(CalcStr::LengthN(middle, 5), 5u);
    EXPECT_EQ(CalcStr::LengthN(last, 2), 2u) << "a lead byte at the limit stays within it";
    EXPECT_EQ(CalcStr::CodeAt(middle), 0xF700u);
    EXPECT_EQ(CalcStr::Next(middle), middle + 2);
    EXPECT_EQ(CalcStr::Next(last + 1), last + 3);
    EXPECT_EQ(CalcStr::Next(last + 3), last + 3);
    EXPECT_EQ(CalcStr::Prev(middle, middle + 2), middle);
    EXPECT_EQ(CalcStr::ByteType(middle, 1), CalcStr::kSecondByte);
    EXPECT_EQ(CalcStr::ByteType(middle, 2), CalcStr::kOneByteCode);
    EXPECT_EQ(CalcStr::ByteType(last, 2), CalcStr::kSecondByte);
    EXPECT_EQ(CalcStr::ByteType(last, 3), CalcStr::kOneByteCode);
    EXPECT_EQ(CalcStr::FindFirst(middle, 0x29), middle + 11);
    EXPECT_EQ(CalcStr::FindLast(last, 0xF700), last + 1);
    EXPECT_EQ(CalcStr::FindFirst(last, 0x5A), nullptr);

    uint8_t buffer[32] = {};
    CalcStr::Copy(buffer, middle);
    EXPECT_EQ(std::memcmp(buffer, middle, sizeof middle), 0);
    CalcStr::Copy(buffer, last);
    CalcStr::Append(buffer, last);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(buffer), 7)), "41 F7 00 41 F7 00 00");
    CalcStr::Copy(buffer, U("B"));
    CalcStr::AppendN(buffer, last, 2);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(buffer), 3)), "42 41 00") << "never half a code";
    CalcStr::AppendN(buffer, last, 3);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(buffer), 6)), "42 41 41 F7 00 00");
    const auto copy = CalcStr::Dup(middle);
    ASSERT_TRUE(copy);
    EXPECT_EQ(CalcStr::CompareN(copy.get(), middle, 13), 0);
    std::memset(buffer, 0xEE, sizeof buffer);
    CalcStr::CopyN(buffer, middle, 4);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<char*>(buffer), 5)), "F7 00 41 3D EE");

    // Equal up to a common zero second byte, different after it.
    const uint8_t a[] = {0xF7, 0x00, 0x41, 0x00};
    const uint8_t b[] = {0xF7, 0x00, 0x42, 0x00};
    EXPECT_EQ(CalcStr::CompareN(a, b, 3), -1);
    EXPECT_EQ(CalcStr::CompareN(a, b, 2), 0);

    EXPECT_EQ(DisplayLength(middle), 15u); // "If A=1", CR, "MOD(7,3)"
    EXPECT_EQ(DisplayLength(last), 4u);
    std::string out;
    ExpandToWidth(middle, 15, out);
    EXPECT_EQ(out, "If A=1\rMOD(7,3)");
    uint8_t text[32] = "";
    EXPECT_EQ(AppendDisplayTexts(last, text, sizeof text), 4u);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "AIf ");
}
