/*
 * Tests the RTF reader along two paths. Read calls ReadRtf with options and checks the paragraphs
 * of runs it returns. WholeText and the first tests stream into a RichEdit in whole mode and read
 * the text and character formats back. Fixtures are loaded by name, and IsKeyFace makes every face
 * beginning with DZW a byte face, whose \'hh bytes stay characters instead of going through a code
 * page. The cases cover Western, double-byte and Unicode text, dropped objects, tables, broken
 * input, colour and font tables, and a large input.
 */
#include "RtfReader.h"
#include "RtfTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Reads through ReadRtf directly, with no control involved. The face predicate is the same one
// WholeText sets, so both paths treat DZW faces alike.
RtfReadResult Read(const QByteArray& rtf)
{
    RtfReadOptions options;
    options.isByteFace = IsKeyFace;
    // Arial at 200 twips with automatic colour. ResolvesFontsAndCharacterWords still expects 240
    // twips for text before any \fs, not this 200.
    options.defaultFormat = Format("Arial", 200, 0, true);
    return ReadRtf(rtf, options);
}

// The document a stream gives when it replaces a whole control.
QString WholeText(const QByteArray& rtf, RichEdit::StreamInResult* result = nullptr)
{
    RichEdit edit;
    edit.SetByteFacePredicate(IsKeyFace);
    const RichEdit::StreamInResult read = edit.StreamIn(rtf, RichEdit::StreamMode::Whole);
    // A null result pointer means the caller wants only the text.
    if (result)
        *result = read;
    return edit.GetText();
}

} // namespace

TEST(RtfReader, ReadsAWesternControlStream)
{
    RichEdit edit;
    edit.SetByteFacePredicate(IsKeyFace);
    ASSERT_TRUE(edit.StreamIn(Fixture("western.rtf"), RichEdit::StreamMode::Whole).ok);

    // \'a4 in the byte face DZW01 stays the byte; caf\'e9 goes through code page 1252.
    EXPECT_EQ(edit.GetText(), QString("Start \u00a4O caf\u00e9\rEnde"));
    // Characters 0 to 5 cover "Start". 480 twips is 24 point. The automatic-colour bit is cleared
    // with colour 0, so black is a real colour here, not automatic.
    const CharFormat arial = edit.GetCharFormat(0, 5);
    EXPECT_EQ(arial.FaceName(), "Arial");
    EXPECT_EQ(arial.yHeight, 480);
    EXPECT_EQ(arial.bPitchAndFamily, 0x22);
    EXPECT_FALSE(arial.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(arial.crTextColor, 0u);
    // Index 6 is the ¤ right after "Start ", set in DZW01 with the symbol charset. Index 7, the O,
    // is set in DZW02.
    const CharFormat key = edit.GetCharFormat(6, 7);
    EXPECT_EQ(key.FaceName(), "DZW01");
    EXPECT_EQ(key.bCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(edit.GetCharFormat(7, 8).FaceName(), "DZW02");
}

TEST(RtfReader, DecodesDoubleByteTextAndNamesInTheFontsCodePage)
{
    RichEdit edit;
    ASSERT_TRUE(edit.StreamIn(Fixture("japanese.rtf"), RichEdit::StreamMode::Whole).ok);
    // A trail byte written as a plain ASCII letter still joins its lead byte.
    EXPECT_EQ(edit.GetText(), QString::fromUtf8("あいア x"));
    // The face name 明朝 and the text are both decoded with the charset 128 given in the font table.
    const CharFormat japanese = edit.GetCharFormat(0, 3);
    EXPECT_EQ(japanese.FaceName(), QString::fromUtf8("明朝"));
    EXPECT_EQ(japanese.bCharSet, 128);
}

// The expected string holds eight QChars: the emoji takes two, as a surrogate pair, so the reader
// must join its two escapes into one character.
TEST(RtfReader, ReadsUnicodeEscapesWithTheirFallbacks)
{
    // \uc1 skips one "?", \uc2 skips both \'hh bytes; a surrogate pair becomes one character.
    EXPECT_EQ(WholeText(Fixture("unicode.rtf")), QString::fromUtf8("a\u0436b\U0001F600c\u3042d"));
}

TEST(RtfReader, DropsObjectsAndPicturesButKeepsTheTextAround)
{
    RichEdit::StreamInResult result;
    // Each dropped object leaves the spaces on both sides of it, hence two spaces between the
    // words. droppedObjects counts the two removed objects.
    EXPECT_EQ(WholeText(Fixture("objects.rtf"), &result), "before  middle  after");
    EXPECT_EQ(result.droppedObjects, 2);
}

TEST(RtfReader, ReadsTablesAsOneLinePerRowWithTabsBetweenCells)
{
    // Both fixtures must give the same text: cells joined by a tab, rows ended by \r, and no mark
    // after the last row.
    for (const char* name : {"table_control.rtf", "table_wordprocessor.rtf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WholeText(Fixture(name)), "a\tb\rc\td");
    }
}

TEST(RtfReader, ReadsWhatItCanOfBrokenInput)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        bool ok;
        QString text;
    };
    // 100000 opening braces that never close. The x before them is kept, the y inside them is
    // expected to be lost, and the read still reports ok.
    const QByteArray deep = "{\\rtf1 x" + QByteArray(100000, '{') + "y";
    const Case cases[] = {
        {"deep nesting", deep, true, "x"},
        {"binary past the end", "{\\rtf1 a\\bin2147483647 bc}", true, "a"},
        {"negative binary", "{\\rtf1 a\\bin-5 bc}", true, "a"},
        {"binary inside the input", "{\\rtf1 a\\bin2 {}b}", true, "ab"},
        {"parameter overflow", "{\\rtf1 \\fs99999999999 a\\par}", true, "a"},
        {"negative unicode", "{\\rtf1 a\\u-1?b}", true, QString("a") + QChar(0xFFFF) + "b"},
        {"lone surrogates", "{\\rtf1 \\u-10179?x\\u-8704?}", true,
         QString(QChar(0xFFFD)) + "x" + QChar(0xFFFD)},
        {"unterminated hex", "{\\rtf1 ab\\'", true, "ab"},
        {"half a hex byte", "{\\rtf1 ab\\'4", true, "ab"},
        {"invalid hex", "{\\rtf1 a\\'zzb}", true, "azzb"},
        {"missing brace", "{\\rtf1 abc\\par def", true, "abc\rdef"},
        {"text after the document", "{\\rtf1 abc}def", true, "abc"},
        {"long word", "{\\rtf1 a\\" + QByteArray(40, 'x') + " b}", true, "ab"},
        {"text before the header", "x{\\rtf1 abc}", false, ""},
        {"special characters", "{\\rtf1 a\\~b\\_c\\-d\\emdash\\bullet\\lquote\\tab\\line e}", true,
         QString::fromUtf8("a\u00a0b-cd\u2014\u2022\u2018\t\u2028e")},
        {"skipped destinations",
         "{\\rtf1 {\\*\\unknown x}{\\info{\\title t}}{\\header h}a{\\field{\\*\\fldinst HYPERLINK}"
         "{\\fldrslt link}}{\\shp{\\*\\shpinst{\\sp{\\sn n}{\\sv v}}{\\shptxt s}}}}",
         true, "alinks"},
    };
    // Each case streams into a fresh control through WholeText, so ok and text come from a single
    // StreamIn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEdit::StreamInResult result;
        EXPECT_EQ(WholeText(c.rtf, &result), c.text);
        EXPECT_EQ(result.ok, c.ok);
    }
}

TEST(RtfReader, ClampsColoursAndTreatsUnknownEntriesAsAutomatic)
{
    // The colour table has entry 0 empty (automatic), entry 1 with red 300 clamped to 255 and
    // green -4 clamped to 0, and entry 2 empty. \cf9 is past the end of the table and \cf0 is
    // entry 0.
    const RtfReadResult read =
        Read("{\\rtf1{\\colortbl ;\\red300\\green-4\\blue7;;}\\cf1 a\\cf2 b\\cf9 c\\cf0 d}");
    ASSERT_EQ(read.content.paragraphs.size(), 1u);
    const auto& runs = read.content.paragraphs[0].runs;
    // b, c and d all end up with automatic colour and the same format, so they merge into one run.
    // Only a carries the real colour.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[0].format.crTextColor, RGB(255, 0, 7));
    EXPECT_FALSE(runs[0].format.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(runs[1].text, "bcd");
    EXPECT_TRUE(runs[1].format.dwEffects & CFE_AUTOCOLOR);
}

TEST(RtfReader, ResolvesFontsAndCharacterWords)
{
    const RtfReadResult read =
        Read("{\\rtf1\\deff1{\\fonttbl\\f0\\fmodern\\fprq1 Mono;\\f1\\froman Serif;}"
             "a\\f0\\b\\i\\ulw\\strike\\protect\\fs0 b\\f7\\b0\\ulnone\\fs30 c\\plain d}");
    ASSERT_EQ(read.content.paragraphs.size(), 1u);
    const auto& runs = read.content.paragraphs[0].runs;
    // One run each for a, b, c and d, since every letter changes the format.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].format.FaceName(), "Serif"); // \deff1
    EXPECT_EQ(runs[0].format.yHeight, 240);        // 12 pt until \fs says otherwise
    EXPECT_EQ(runs[1].format.FaceName(), "Mono");
    EXPECT_EQ(runs[1].format.bPitchAndFamily, 0x31);
    EXPECT_EQ(runs[1].format.dwEffects & ~CFE_AUTOCOLOR,
              CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED);
    EXPECT_EQ(runs[1].format.yHeight, 240);        // \fs0 ignored
    EXPECT_EQ(runs[2].format.FaceName(), "Serif"); // an unknown font is the default
    EXPECT_EQ(runs[2].format.dwEffects & ~CFE_AUTOCOLOR, CFE_ITALIC | CFE_STRIKEOUT | CFE_PROTECTED);
    EXPECT_EQ(runs[2].format.yHeight, 300);
    EXPECT_EQ(runs[3].format.dwEffects, CFE_AUTOCOLOR);
    EXPECT_EQ(runs[3].format.yHeight, 240);
}

// How the reader's time grows with the input is measured in bench/rtf.
TEST(RtfReader, ReadsEveryParagraphOfALargeInput)
{
    // A megabyte of paragraph marks and escapes.
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 50000; ++i)
        rtf += "\\'e9\\u1078?\\par ";
    rtf += "}";
    const RtfReadResult read = Read(rtf);
    // There is one more paragraph than \par marks: whatever follows the last \par, here nothing,
    // still counts as a final paragraph.
    EXPECT_EQ(read.content.paragraphs.size(), 50001u);
}
