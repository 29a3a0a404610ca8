// The rich-text filter of pasted text and the text buffer of the copy.
#include "keylog/CChars.h"
#include "keylog/CRtfClip.h"
#include "keylog/CSubFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace {

std::string Filter(const std::string& rtf)
{
    return CRtfClip::FilterRtfBytes(QByteArrayView(rtf.data(), qsizetype(rtf.size()))).toStdString();
}

TEST(RtfFilter, EachClassOfControlWord)
{
    struct Case {
        int kind;
        const char* source;
        const char* filtered;
    };
    const Case cases[] = {
        {0, "{\\rtf1\\ansi\\f0 abc\\'e9\\{\\par}", "{\\rtf1\\ansi\\f0 abc\\'e9\\{\\par}"},
        {1, "a\\row\r\nb", "a\r\n\\par "},
        {2, "a\\row }", "a"},
        {3, "{\\trowd\\trgaph108 x}", "{"},
        {4, "{\\cellx1000}", "{"},
        {5, "\\pard\\intbl abc", "\\pard abc"},
        {6, "\\pard\\intbl\\f1", "\\pard\\f1"},
        {7, "x\\cell y", "x\\tab y"},
        {8, "x\\cell}", "x\\tab "},
        {9, "\\f1\\kerning28 x", "\\f1"},
        {10, "\\pard\\slmult1 x", "\\pard x"},
        {11, "\\pard\\sl-240 text", "\\pard text"},
        {12, "\\pard\\highlight2 x", "\\pard x"},
        {13, "\\pard\\up6 x", "\\pard x"},
        {14, "\\pard\\dn6 x", "\\pard x"},
        {15, "\\pard\\sb120 x", "\\pard x"},
        {16, "\\pard\\sa120 x", "\\pard x"},
        {17, "\\pard\\super x", "\\pard x"},
        {18, "\\pard\\sub x", "\\pard x"},
        {19, "\\pard\\nosupersub x", "\\pard x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The word that decides the case is the last one that starts a segment before the
        // text (the first segment for the plain cases).
        const std::string source = c.source;
        const size_t at = c.kind == 0 ? 0 : source.find('\\', source.find('\\') == 0 ? 1 : 0);
        EXPECT_EQ(CRtfClip::MatchControlWord(source.data() + at, source.data() + source.size()), c.kind);
        EXPECT_EQ(Filter(source), c.filtered);
    }
}

TEST(RtfFilter, TheTextAfterADroppedWordNeedsABlankOnlyAfterAControlWord)
{
    const std::pair<const char*, const char*> cases[] = {
        // Text before: the word's blank was its delimiter, the text joins.
        {"\\f1 abc\\sl240 text", "\\f1 abctext"},
        // A hexadecimal escape is complete in itself.
        {"\\f1\\'e9\\sl240 text", "\\f1\\'e9text"},
        // After a control word the blank stays its delimiter.
        {"\\pard\\sl240 text", "\\pard text"},
        {"\\f1\\'e\\sl240 text", "\\f1\\'e text"},
        // A target of up to four bytes keeps the flag as it was (clear at the start)...
        {"ab\\sl240 x", "ab x"},
        // ...a longer one without blank or backslash needs no blank.
        {"abcde\\sl240 x", "abcdex"},
        // A cell end right before a row end is no tab; the row end makes the paragraph.
        {"a\\cell\\row\r\nb", "a\r\n\\par "},
        {"a\\cell\\row }", "a"},
        // Words cut by the end of the buffer.
        {"x\\ro", "x\\ro"},
        {"x\\row\r", "x"},
        {"x\\sl", "x\\sl"},
        {"\\pard\\intbl", "\\pard"},
        // A literal backslash is text: the words after it stay, and the escape does not
        // swallow the next control word.
        {"C:\\\\temp\\\\sub\\par", "C:\\\\temp\\\\sub\\par"},
        {"C:\\\\temp\\\\sl1\\par x", "C:\\\\temp\\\\sl1\\par x"},
        {"\\\\\\row", "\\\\"},
        {"\\\\\\\\row", "\\\\\\\\row"},
    };
    for (const auto& [source, filtered] : cases)
        EXPECT_EQ(Filter(source), filtered) << source;
}

TEST(RtfFilter, ControlWordsAreMatchedOnlyWithinTheGivenBytes)
{
    // The buffer goes on beyond the end given: its bytes there must not count.
    const std::string buffer = "\\row\r\n\\cell \\sl1";
    const char* p = buffer.data();
    EXPECT_EQ(CRtfClip::MatchControlWord(p, p + 6), 1);
    EXPECT_EQ(CRtfClip::MatchControlWord(p, p + 5), 2);
    EXPECT_EQ(CRtfClip::MatchControlWord(p, p + 3), 0);
    EXPECT_EQ(CRtfClip::MatchControlWord(p + 6, p + 12), 7);
    EXPECT_EQ(CRtfClip::MatchControlWord(p + 6, p + 11), 8);
    EXPECT_EQ(CRtfClip::MatchControlWord(p + 12, p + 16), 11);
    EXPECT_EQ(CRtfClip::MatchControlWord(p + 12, p + 15), 0);
    EXPECT_EQ(CRtfClip::MatchControlWord(p, p), 0);

    // Exactly sized heap copies: a read past the end is caught.
    for (const char* text : {"\\row\r", "\\cell", "x\\cell", "\\slmult", "\\highlight", "\\intbl"}) {
        const size_t n = std::strlen(text);
        const auto exact = std::make_unique<char[]>(n);
        std::memcpy(exact.get(), text, n);
        (void)CRtfClip::FilterRtfBytes(QByteArrayView(exact.get(), qsizetype(n)));
    }
}

TEST(RtfFilter, MemoryFilesInAndOut)
{
    CSubFile source;
    CSubFile target;
    EXPECT_EQ(CRtfClip::FilterRtf(target, source), 0);
    target.Write("{", 1);
    const QByteArray rtf = "\\pard\\sl240 x}";
    source.Write(rtf.constData(), uint32_t(rtf.size()));
    char skipped[4];
    source.Read(skipped, 4);
    EXPECT_EQ(CRtfClip::FilterRtf(target, source), 9) << "the source is read from its start";
    EXPECT_EQ(target.Data(), "{\\pard x}");
}

TEST(CChars, GrowsInZeroFilledStepsAndStaysTerminated)
{
    CChars none;
    EXPECT_EQ(none.m_hMem, nullptr);
    EXPECT_STREQ(none.GetData(), "");
    EXPECT_EQ(none.GetLength(), 0u);

    CChars empty("");
    EXPECT_NE(empty.m_hMem, nullptr);
    EXPECT_EQ(empty.m_nCapacity, 4096u);
    EXPECT_STREQ(empty.GetData(), "");

    CChars text("abc");
    const std::string block(4093, 'x');
    text.Append(block.c_str()); // 4096 bytes of text need a second step
    EXPECT_EQ(text.GetLength(), 4096u);
    EXPECT_EQ(text.m_nCapacity, 8192u);
    EXPECT_EQ(text.GetData()[4096], '\0');
    EXPECT_EQ(std::string(text.GetData(), 3), "abc");
    text.Append(nullptr);
    EXPECT_EQ(text.GetLength(), 4096u);

    CChars chars("");
    for (int i = 0; i < 4095; ++i)
        chars.AppendChar('a');
    EXPECT_EQ(chars.m_nCapacity, 4096u);
    chars.AppendChar('b'); // length + 1 reaches the capacity: grow first
    EXPECT_EQ(chars.m_nCapacity, 8192u);
    EXPECT_EQ(chars.GetLength(), 4096u);
    EXPECT_EQ(chars.GetData()[4095], 'b');
    EXPECT_EQ(chars.GetData()[4096], '\0');
    chars.AppendBytes("\0z", 2);
    EXPECT_EQ(chars.GetLength(), 4098u);
    EXPECT_EQ(chars.GetData()[4097], 'z');
}

TEST(CChars, AFailedGrowthFreesTheBlockAndThrows)
{
    CChars text("abc");
    CChars::SetCapacityLimitForTesting(8192);
    const std::string block(5000, 'x');
    text.Append(block.c_str());
    EXPECT_THROW(text.Append(block.c_str()), std::bad_alloc);
    CChars::SetCapacityLimitForTesting(0);
    EXPECT_EQ(text.m_hMem, nullptr);
    EXPECT_EQ(text.GetLength(), 0u);
    EXPECT_STREQ(text.GetData(), "");

    // A length that would wrap around is a memory failure, not a small allocation.
    CChars wrap("abc");
    EXPECT_THROW(wrap.AppendBytes("x", std::numeric_limits<size_t>::max() - 1), std::bad_alloc);
    EXPECT_EQ(wrap.m_hMem, nullptr);
}

} // namespace
