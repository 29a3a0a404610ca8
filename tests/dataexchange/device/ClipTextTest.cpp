/*
 * Tests the conversions between calculator bytes and clipboard text. CalcBytesToText and
 * TextToCalcBytes are run in both directions, in line and table mode and with the user's decimal
 * character. Also covered are the HTML body and its fixed-offset envelope, the table shaping and
 * the UTF-8/UTF-16 conversion. Paste writes into a guarded buffer, so any write past the capacity
 * fails the test.
 */
#include "ClipText.h"
#include "DecimalPoints.h"
#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace exchange;

// By default the decimal character is '.' and table mode is off, so a tab is no cell separator.
std::u16string Text(const std::string& bytes, char16_t decimalPoint = u'.', bool tableMode = false)
{
    return CalcBytesToText(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), decimalPoint,
                           tableMode);
}

// The codes of a text in a buffer of capacity bytes, with guard bytes after it: the
// count, and the bytes up to the first zero.
struct Pasted {
    int count;
    std::string bytes;
};
// count is what TextToCalcBytes returns: the bytes the whole text needs without its zero, which
// may exceed the capacity.
Pasted Paste(std::u16string_view text, int capacity, bool tableMode = false)
{
    std::string buffer(size_t(capacity) + 4, '\x5A');
    const int count = TextToCalcBytes(text, reinterpret_cast<uint8_t*>(buffer.data()), capacity, tableMode);
    EXPECT_EQ(buffer.substr(size_t(capacity)), "\x5A\x5A\x5A\x5A") << "written past the capacity";
    // c_str stops at the zero that TextToCalcBytes writes after the codes that fit.
    return {count, std::string(buffer.c_str())};
}

TEST(ClipText, CopiesDisplayTextsWithTheUsersDecimalCharacter)
{
    EXPECT_EQ(Utf8(Text(Bytes("81 32"), u',')), "sin 2");
    EXPECT_EQ(Utf8(Text(Bytes("31 2E 35"), u',')), "1,5");
    EXPECT_EQ(Utf8(Text(Bytes("31 2E 35 89 32"), u',')), "1.5+2") << "only plain numbers";
    EXPECT_EQ(Utf8(Text(Bytes("41 0D 42"))), "A\r\nB");
    EXPECT_EQ(Utf8(Text(Bytes("41 09 42"), u'.', true)), "A\tB") << "the tab separates cells";
    // A text cell's quotation mark is the calculator's own.
    EXPECT_EQ(Utf8(Text(Bytes("22 41 09 22 42 0D 22 43 22"), u'.', true)), "A\tB\r\nC\"");
    EXPECT_EQ(Utf8(Text(Bytes("22 41"), u'.', false)), "\"A");
    EXPECT_TRUE(Text("").empty());
    EXPECT_EQ(Utf8(Text(Bytes("41 7F"))), "AXmin") << "a lead byte at the end is read with a zero";
}

TEST(ClipText, PastesCodesAndCountsWhatWouldNotFit)
{
    struct Case {
        std::u16string text;
        int capacity;
        bool tableMode;
        int count;
        const char* bytes;
    };
    // Outside table mode a tab becomes D8; in it, it stays 09. A lone LF is dropped, while CR LF
    // becomes 0D. A count at or above the capacity means the text was cut, since one place is kept
    // for the zero: "0123456789" needs 10, and only three codes fit in 4.
    const Case cases[] = {
        {u"A\tB", 16, false, 3, "41 D8 42"},
        {u"A\tB", 16, true, 3, "41 09 42"},
        {u"a\nb", 16, false, 2, "61 62"},
        {u"a\r\nb", 16, false, 3, "61 0D 62"},
        {u"0123456789", 4, false, 10, "30 31 32"},
        // Exactly the capacity: the text was cut (the zero took the last place).
        {u"ABCD", 4, false, 4, "41 42 43"},
        {u"ABC", 4, false, 3, "41 42 43"},
        {u"\u03B1", 16, false, 2, "E6 40"},
        {u"A\u03B1", 2, false, 3, "41"}, // a two-byte code is never split
    };
    for (const Case& c : cases) {
        const Pasted pasted = Paste(c.text, c.capacity, c.tableMode);
        EXPECT_EQ(pasted.count, c.count) << Utf8(c.text);
        EXPECT_EQ(Hex(pasted.bytes), c.bytes) << Utf8(c.text);
    }
    // A zero capacity or a null buffer returns 0 without writing, so one keeps its guard value.
    uint8_t one = 0x5A;
    EXPECT_EQ(TextToCalcBytes(u"A", &one, 0, false), 0);
    EXPECT_EQ(TextToCalcBytes(u"A", nullptr, 8, false), 0);
    EXPECT_EQ(one, 0x5A);

    std::u16string text = u"1,5\t-2,25E3\tMOD(7,2)";
    // Only the decimal points of numbers turn into '.'. The ',' between MOD's arguments stays 2C,
    // and the minus sign becomes 99.
    DelocaliseDecimalPoints(text, u',', true);
    EXPECT_EQ(Hex(Paste(text, 64, true).bytes),
              "31 2E 35 09 99 32 2E 32 35 45 33 09 4D 4F 44 28 37 2C 32 29");
}

TEST(ClipText, HtmlEnvelopeHasFixedOffsets)
{
    const std::string body = HtmlBody(u"sin 2", false);
    EXPECT_EQ(body, "sin&#160;2");
    // Only EndHTML is filled in from the envelope's size. The other offsets are fixed: StartHTML
    // 97 is the header's own length, and the fragment starts at 361 with "\r\n" and the body, 12
    // bytes, ending at 373.
    const std::string envelope = HtmlEnvelope(body);
    // 97 header bytes plus the zero that snprintf writes.
    char header[98];
    std::snprintf(header, sizeof header,
                  "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:%08zu\r\nStartFragment:00000361\r\n"
                  "EndFragment:00000375\r\n",
                  envelope.size());
    EXPECT_EQ(envelope.substr(0, 97), header);
    EXPECT_EQ(envelope.substr(97, 6), "<html>");
    EXPECT_EQ(envelope.substr(361 - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(envelope.substr(361, 2 + body.size()), "\r\n" + body);
    EXPECT_EQ(envelope.substr(375, 18), "<!--EndFragment-->");
    EXPECT_TRUE(envelope.ends_with("</body>\r\n</html>"));
}

TEST(ClipText, HtmlBodyLaysOutLinesOrTables)
{
    // CR LF, a lone CR and a lone LF each become <br> with CR LF. Outside table mode a tab passes
    // through.
    EXPECT_EQ(HtmlBody(u"a\r\nb\rc\nd\te", false), "a<br>\r\nb<br>\r\nc<br>\r\nd\te");
    // In table mode each line is a row and each tab ends a cell, so the trailing tab gives an
    // empty cell. The characters < and > become numeric references.
    EXPECT_EQ(
        HtmlBody(u"1\t2\r\n<3>\t", true),
        "<table>\r\n<tr><td>1</td><td>2</td></tr>\r\n<tr><td>&#60;3&#62;</td><td></td></tr>\r\n</table>");
    EXPECT_EQ(HtmlBody(u"", true), "<table>\r\n</table>");
    EXPECT_EQ(HtmlBody(u"\u00E9", false), "&#233;");
}

TEST(ClipText, CellTextIsMadeRectangular)
{
    std::u16string text = u"a\tb\tc\r\nd\r\n\te\r\n";
    MakeRectangular(text);
    // Rows are padded with tabs to three columns, and the trailing CR LF is dropped.
    EXPECT_EQ(Utf8(text), "a\tb\tc\r\nd\t\t\r\n\te\t");
    const TableShape shape = ShapeOf(text);
    EXPECT_EQ(shape.rows, 3);
    EXPECT_EQ(shape.columns, 3);
    EXPECT_EQ(shape.leadingLineEnds, 0);

    // Leading line ends and tabs are counted on their own. rows and columns still include the
    // empty leading rows and cells.
    const TableShape leading = ShapeOf(u"\r\n\r\n\t\tx");
    EXPECT_EQ(leading.rows, 3);
    EXPECT_EQ(leading.columns, 3);
    EXPECT_EQ(leading.leadingLineEnds, 2);
    EXPECT_EQ(leading.leadingTabs, 2);
    EXPECT_EQ(ShapeOf(u"").rows, 0);
}

TEST(ClipText, Utf8RoundTripsAndReplacesDamage)
{
    const std::u16string text = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(text), Utf8(text));
    // Damaged input becomes U+FFFD: a cut-off sequence, each byte of an overlong form, and a lone
    // surrogate, which is EF BF BD in UTF-8.
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80x"), u"\uFFFD\uFFFDx") << "an overlong form";
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

} // namespace
