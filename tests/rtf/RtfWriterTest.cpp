/*
 * Tests RichEdit::StreamOut. Each document is built with Append, SetSel and paragraph formats. One
 * test compares a whole document byte for byte. A table of cases checks that given fragments
 * appear in order and that others are absent. The last test checks where a selection stream ends
 * its final paragraph.
 */
#include "RtfWriter.h"
#include "RtfTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

TEST(RtfWriter, WritesTheControlsLayoutByteForByte)
{
    RichEdit edit;
    edit.SetByteFacePredicate(IsKeyFace);
    edit.SetDefaultCharFormat(Format("Arial", 480, 0));
    Append(edit, "abc", Format("Arial", 480, 0));
    Append(edit, "O", Format("DZW01", 480, 0));

    // Each face appears once in the font table, in order of first use. Colour 0 without automatic
    // colour gets a real colour-table entry, used as \cf1. 480 twips becomes \fs48 in half points.
    // The O in DZW01 is plain ASCII, so it is written as is.
    EXPECT_EQ(
        edit.StreamOut(RichEdit::StreamMode::Whole),
        QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                   "{\\f1\\fnil\\fcharset0 DZW01;}}\r\n"
                   "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
                   "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs48 abc\\f1 O\\par\r\n"
                   "}\r\n"));
}

TEST(RtfWriter, EscapesAndFormatWords)
{
    struct Case {
        const char* name;
        std::function<void(RichEdit&)> build;
        std::vector<QByteArray> expected; // in this order
        std::vector<QByteArray> absent;
    };
    const CharFormat plain = Format("Arial", 240, 0, true);
    const Case cases[] = {
        {"escapes",
         [&](RichEdit& e) { Append(e, QString::fromUtf8("a\\{}\tb") + QChar(0x2028) + "c", plain); },
         {"\\fs24 a\\\\\\{\\}\\tab b\\line c\\par"},
         {"\\colortbl"}},
        {"code page and unicode",
         [&](RichEdit& e) { Append(e, QString::fromUtf8("é€あ😀"), plain); },
         {"\\'e9\\'80\\u12354?\\u-10179?\\u-8704?"},
         {}},
        {"double-byte font",
         [&](RichEdit& e) {
             // With charset 128, the face name and the text are both written as bytes of that
             // charset's code page.
             Append(e, QString::fromUtf8("あ"), Format(QString::fromUtf8("明朝"), 240, 0, true, 0, 128));
         },
         {"{\\f1\\fnil\\fcharset128 \\'96\\'be\\'92\\'a9;}", "\\f1\\fs24\\'82\\'a0"},
         {}},
        {"byte face",
         [&](RichEdit& e) {
             Append(e, QString("A") + QChar(0x8B) + QChar(0x100), Format("DZW02", 240, 0, true));
         },
         {"\\f1\\fs24 A\\'8b\\u256?"},
         {}},
        {"automatic colour after a real one",
         [&](RichEdit& e) {
             Append(e, "r", Format("Arial", 240, RGB(255, 0, 0)));
             // Going back to automatic colour writes \cf0. The red run uses entry 1 of the table.
             Append(e, "a", plain);
         },
         {"{\\colortbl ;\\red255\\green0\\blue0;}", "\\cf1\\f0\\fs24 r\\cf0 a"},
         {}},
        {"effects on and off",
         [&](RichEdit& e) {
             Append(e, "x",
                    Format("Arial", 240, 0, true,
                           CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED));
             // Switching to the plain format writes the off word of each effect.
             Append(e, "y", plain);
         },
         {"\\b\\i\\ul\\strike\\protect x\\b0\\i0\\ulnone\\strike0\\protect0 y"},
         {}},
        {"paragraph words when they change",
         [&](RichEdit& e) {
             Append(e, "a\rb\rc", plain);
             // In "a\rb\rc", a is at 0, b at 2 and c at 4, so each SetSel lands in its own
             // paragraph. The fields come out as alignment, \li, \ri and \fi. b repeats a's
             // format, so no \pard is written before it.
             e.SetSel(0, 0);
             e.SetParaFormat({ParaAlignment::Center, 360, 0, 0});
             e.SetSel(2, 2);
             e.SetParaFormat({ParaAlignment::Center, 360, 0, 0});
             e.SetSel(4, 4);
             e.SetParaFormat({ParaAlignment::Justify, 0, -20, 100});
         },
         {"\\pard\\qc\\li360\\f0\\fs24 a\\par\r\nb\\par\r\n\\pard\\qj\\ri-20\\fi100 c\\par\r\n}\r\n"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichEdit edit;
        edit.SetByteFacePredicate(IsKeyFace);
        c.build(edit);
        const QByteArray rtf = edit.StreamOut(RichEdit::StreamMode::Whole);
        qsizetype from = 0;
        for (const QByteArray& part : c.expected) {
            const qsizetype at = rtf.indexOf(part, from);
            EXPECT_GE(at, 0) << part.toStdString() << "\nin\n" << rtf.toStdString();
            // from moves to the start of the last match, not its end, so the parts must begin in
            // order but may overlap. A missing part (-1) falls back to 0, so the later parts are
            // still searched.
            from = std::max<qsizetype>(at, 0);
        }
        for (const QByteArray& part : c.absent)
            EXPECT_FALSE(rtf.contains(part)) << part.toStdString();
        // The output must never contain a NUL byte.
        EXPECT_FALSE(rtf.contains('\0'));
    }
}

TEST(RtfWriter, SelectionEndsItsLastParagraphOnlyWhenTheRangeDoes)
{
    RichEdit edit;
    // a is at 0, b at 1, the mark at 2, c at 3 and d at 4.
    edit.ReplaceSel("ab\rcd");
    edit.SetSel(1, 4);
    const QByteArray inside = edit.StreamOut(RichEdit::StreamMode::Selection);
    // 1 to 4 covers "b\rc" and stops inside the second paragraph, so no \par follows c.
    EXPECT_TRUE(inside.contains(" b\\par\r\nc}\r\n")) << inside.toStdString();
    edit.SetSel(0, 3);
    // 0 to 3 covers "ab\r" and takes in the paragraph mark, so the stream ends with \par.
    EXPECT_TRUE(edit.StreamOut(RichEdit::StreamMode::Selection).endsWith("ab\\par\r\n}\r\n"));
}
