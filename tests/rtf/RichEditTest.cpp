#include "RtfTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);

struct CharSample {
    QChar c;
    CharFormat format;
    bool operator==(const CharSample&) const = default;
};

// Every character with its format; paragraph ends carry no format of their own.
std::vector<CharSample> Characters(const RichEdit& edit, int from, int to)
{
    std::vector<CharSample> samples;
    const QString text = edit.GetTextRange(from, to);
    for (int i = 0; i < text.size(); ++i) {
        CharFormat format;
        if (text[i] != u'\r')
            format = edit.GetCharFormat(from + i, from + i + 1);
        samples.push_back({text[i], format});
    }
    return samples;
}

std::vector<ParaFormat> Paragraphs(const RichEdit& edit)
{
    std::vector<ParaFormat> formats;
    for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next())
        formats.push_back(ParaFormatFromQt(block.blockFormat()));
    return formats;
}

void SetParagraph(RichEdit& edit, ParaAlignment alignment, int left, int right, int first)
{
    const int end = edit.GetTextLength();
    edit.SetSel(end, end);
    edit.SetParaFormat(ParaFormat{alignment, left, right, first});
}

// Paragraphs of one text in one format; the last ends or not.
RtfContent Repeated(int count, const QString& text, const CharFormat& format, bool lastEnded)
{
    RtfContent content;
    for (int i = 0; i < count; ++i) {
        RtfParagraph& paragraph = content.paragraphs.emplace_back();
        paragraph.markFormat = format;
        paragraph.ended = lastEnded || i + 1 < count;
        paragraph.runs.push_back({format, text});
    }
    return content;
}

// Four paragraphs with every format the codec carries, an empty paragraph among them.
void BuildSample(RichEdit& edit)
{
    edit.SetByteFacePredicate(IsKeyFace);
    edit.SetDefaultCharFormat(Format("Arial", 480, 0));
    SetParagraph(edit, ParaAlignment::Center, 360, 0, 0);
    Append(edit, "Hello {\\} ", Format("Arial", 480, 0));
    Append(edit, "World", Format("Arial", 240, 0, true, CFE_BOLD));
    Append(edit, "\t", Format("Arial", 240, 0, true));
    Append(edit, QString("O") + QChar(0x9A), Format("DZW01", 480, 0));
    Append(edit, "x", Format("Courier", 300, kRed, false, CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
    Append(edit, "\r", Format("Arial", 480, 0));
    SetParagraph(edit, ParaAlignment::Right, 0, 200, -100);
    Append(edit, QString::fromUtf8("é€ж") + QChar(0x2028) + "line", Format("Arial", 480, 0));
    Append(edit, QString::fromUtf8("あ"), Format("Gothic", 480, 0, false, 0, 128));
    Append(edit, "\r\r", Format("Arial", 480, 0));
    SetParagraph(edit, ParaAlignment::Justify, 0, 0, 0);
    Append(edit, "end", Format("Arial", 480, 0, false, CFE_PROTECTED));
}

} // namespace

TEST(RichEditRoundTrip, WholeDocumentComesBackUnchanged)
{
    RichEdit source;
    BuildSample(source);
    const QByteArray rtf = source.StreamOut(RichEdit::StreamMode::Whole);

    RichEdit copy;
    copy.SetByteFacePredicate(IsKeyFace);
    copy.ReplaceSel("old text");
    ASSERT_TRUE(copy.StreamIn(rtf, RichEdit::StreamMode::Whole).ok);
    EXPECT_EQ(copy.GetText(), source.GetText());
    EXPECT_EQ(Characters(copy, 0, copy.GetTextLength()), Characters(source, 0, source.GetTextLength()));
    EXPECT_EQ(Paragraphs(copy), Paragraphs(source));
    // Written again, the same bytes.
    EXPECT_EQ(copy.StreamOut(RichEdit::StreamMode::Whole).replace("\\f0\\fs48", ""),
              QByteArray(rtf).replace("\\f0\\fs48", ""));
}

TEST(RichEditRoundTrip, SelectionJoinsTheTextAroundIt)
{
    RichEdit source;
    BuildSample(source);
    const int from = 3;                        // inside the first paragraph
    const int to = source.GetTextLength() - 1; // inside the last one
    source.SetSel(from, to);
    const QByteArray rtf = source.StreamOut(RichEdit::StreamMode::Selection);

    RichEdit target;
    target.SetByteFacePredicate(IsKeyFace);
    target.ReplaceSel("XY");
    target.SetSel(1, 1);
    const RichEdit::StreamInResult result = target.StreamIn(rtf, RichEdit::StreamMode::Selection);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.inserted, to - from);
    EXPECT_EQ(target.GetText(), "X" + source.GetTextRange(from, to) + "Y");
    EXPECT_EQ(Characters(target, 1, 1 + to - from), Characters(source, from, to));
    // The fully covered paragraphs keep their formats; the last joins "Y"'s.
    EXPECT_EQ(Paragraphs(target)[1], Paragraphs(source)[1]);
    EXPECT_EQ(Paragraphs(target).back(), ParaFormat{});
}

TEST(RichEdit, MaskClearsWhatVariesOverARange)
{
    RichEdit edit;
    Append(edit, "ab", Format("Arial", 480, 0, false, CFE_BOLD));
    Append(edit, "cd", Format("DZW01", 480, 0, false, CFE_BOLD | CFE_ITALIC));
    Append(edit, "ef", Format("DZW01", 240, kRed, false, CFE_BOLD));

    struct Case {
        int from, to;
        uint32_t mask;
    };
    const Case cases[] = {
        {0, 2, CFM_ALL_KEPT},
        {1, 3, CFM_ALL_KEPT & ~(CFM_FACE | CFM_ITALIC)},
        {2, 6, CFM_ALL_KEPT & ~(CFM_SIZE | CFM_COLOR | CFM_ITALIC)},
        {0, 6, CFM_ALL_KEPT & ~(CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_ITALIC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        EXPECT_EQ(edit.GetCharFormat(c.from, c.to).dwMask, c.mask);
    }
    // An empty range answers with what typing there would take.
    const CharFormat caret = edit.GetCharFormat(4, 4);
    EXPECT_EQ(caret.FaceName(), "DZW01");
    EXPECT_EQ(caret.dwEffects & CFE_ITALIC, CFE_ITALIC);
}

TEST(RichEdit, VisualLinesCountWrappedLinesAtAFixedWidth)
{
    RichEdit edit;
    edit.Document()->setTextWidth(120);
    Append(edit, QString("word ").repeated(40) + "\rshort\r" + QString("more words ").repeated(20),
           Format("Arial", 240, 0));
    // The same lines counted the slow way, over every block's layout.
    const auto expected = [&](int position) {
        int line = 0;
        for (QTextBlock block = edit.Document()->begin(); block.isValid(); block = block.next()) {
            edit.Document()->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            if (block.contains(position)) {
                const int offset = position - block.position();
                for (int i = layout->lineCount() - 1; i >= 0; --i) {
                    if (layout->lineAt(i).textStart() <= offset)
                        return line + i;
                }
                return line;
            }
            line += layout->lineCount();
        }
        return -1;
    };
    const int length = edit.GetTextLength();
    EXPECT_GT(edit.LineFromChar(length), 4);
    for (int position = 0; position <= length; position += 7)
        EXPECT_EQ(edit.LineFromChar(position), expected(position)) << "position " << position;
    EXPECT_EQ(edit.GetLineCount(), expected(length) + 1);
}

TEST(RichEdit, ModifiedFlagFollowsEveryChangeAndSurvivesUndo)
{
    RichEdit edit;
    edit.ReplaceSel("abc");
    EXPECT_TRUE(edit.GetModify());
    edit.SetModify(false);

    CharFormat bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    edit.SetCharFormat(0, 2, bold);
    EXPECT_TRUE(edit.GetModify());
    EXPECT_TRUE(edit.GetCharFormat(0, 1).dwEffects & CFE_BOLD);

    edit.SetModify(false);
    ASSERT_TRUE(edit.CanUndo());
    edit.Undo();
    EXPECT_FALSE(edit.GetCharFormat(0, 1).dwEffects & CFE_BOLD);
    EXPECT_TRUE(edit.GetModify());

    // Only the view's colour, not the document.
    edit.SetModify(false);
    edit.SetBackgroundColor(RGB(1, 2, 3));
    EXPECT_FALSE(edit.GetModify());
}

TEST(RichEdit, WholeStreamInCannotBeUndoneSelectionStreamInIsOneStep)
{
    RichEdit edit;
    edit.ReplaceSel("XY");
    ASSERT_TRUE(edit.CanUndo());
    ASSERT_TRUE(edit.StreamIn("{\\rtf1 abc\\par}", RichEdit::StreamMode::Whole).ok);
    EXPECT_EQ(edit.GetText(), "abc");
    EXPECT_FALSE(edit.CanUndo());

    edit.SetSel(1, 2);
    const RichEdit::StreamInResult result =
        edit.StreamIn("{\\rtf1 {\\b one}\\par two\\par three}", RichEdit::StreamMode::Selection);
    EXPECT_EQ(result.inserted, 13);
    EXPECT_EQ(edit.GetText(), "aone\rtwo\rthreec");
    edit.Undo();
    EXPECT_EQ(edit.GetText(), "abc");
    EXPECT_FALSE(edit.CanUndo());

    // A document that keeps no undo keeps none after changes that empty the buffer.
    edit.Document()->setUndoRedoEnabled(false);
    edit.ReplaceSel("x", false);
    ASSERT_TRUE(edit.StreamIn("{\\rtf1 abc\\par}", RichEdit::StreamMode::Whole).ok);
    EXPECT_FALSE(edit.Document()->isUndoRedoEnabled());
}

TEST(RichEdit, SelectionHelpersUseParagraphMarksAsCarriageReturns)
{
    RichEdit edit;
    edit.ReplaceSel("ab\r\ncd\ne");
    EXPECT_EQ(edit.GetTextLength(), 7);
    edit.SetSel(1, 6);
    EXPECT_EQ(edit.GetSelText(), "b\rcd\r");
    edit.SetSel(-1, 0);
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 7);
    edit.SelectAll();
    edit.Clear();
    EXPECT_EQ(edit.GetTextLength(), 0);

    edit.LimitText(4);
    edit.ReplaceSel("123456");
    EXPECT_EQ(edit.GetText(), "1234");
}

TEST(RichEditRoundTrip, EmptyParagraphsSurviveAtEitherEnd)
{
    for (const QString text : {"", "abc", "abc\r", "\r", "\r\rx", "a\r\rb\r\r"}) {
        SCOPED_TRACE(text.toStdString());
        RichEdit source;
        source.ReplaceSel(text);
        RichEdit copy;
        ASSERT_TRUE(
            copy.StreamIn(source.StreamOut(RichEdit::StreamMode::Whole), RichEdit::StreamMode::Whole).ok);
        EXPECT_EQ(copy.GetText(), text);
    }
}

TEST(RichEditWidget, ScrollsByVisualLinesAndShowsItsColours)
{
    QTextEdit view;
    view.resize(200, 120);
    view.setLineWrapMode(QTextEdit::FixedPixelWidth);
    view.setLineWrapColumnOrWidth(150);
    view.show();
    RichEdit edit(&view);
    Append(edit, QString("wrapped words ").repeated(30) + QString("\rline").repeated(40),
           Format("Arial", 240, 0));
    ASSERT_GT(edit.GetLineCount(), 40);
    edit.ScrollToLine(25);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 25);

    // Selecting with redraw off may scroll; switching it on keeps where the view is.
    edit.SetRedraw(false);
    edit.SetSel(0, 0);
    edit.ScrollToLine(25);
    edit.SetRedraw(true);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 25);

    edit.SetBackgroundColor(0xC8D0D4);
    EXPECT_EQ(view.viewport()->palette().color(QPalette::Base), QColor(0xD4, 0xD0, 0xC8));
    edit.HideCaret();
    EXPECT_EQ(view.cursorWidth(), 0);
    edit.ShowCaret();
    EXPECT_GT(view.cursorWidth(), 0);
    edit.SetOverwriteMode(true);
    EXPECT_TRUE(view.overwriteMode());
}

TEST(RichEditWidget, ScrollBarFollowsTheTextAfterLongAndShortInsertions)
{
    QTextEdit view;
    view.resize(300, 200);
    view.show();
    RichEdit edit(&view);
    const auto insert = [&edit](const QString& text) {
        RichEdit source;
        source.ReplaceSel(text);
        edit.SelectAll();
        ASSERT_TRUE(
            edit.StreamIn(source.StreamOut(RichEdit::StreamMode::Whole), RichEdit::StreamMode::Selection).ok);
    };
    struct Case {
        QString text;
        bool bar;
    };
    for (const Case& c : {Case{QString("line\r").repeated(500) + "end", true}, Case{"short", false},
                          Case{QString("line\r").repeated(500), true}}) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        insert(c.text);
        EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), c.bar);
        EXPECT_EQ(view.document()->textWidth(), view.viewport()->width());
        EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect()));
    }
}

// Qt's layout never finishes a line placed below about 8.39 million pixels, so room for
// an insertion is its height as the edit will lay it out. Paragraphs in a 400-point face
// reach that height in thousands, and how they wrap decides.
TEST(RichEditWidget, RoomForAnInsertionIsItsLaidOutHeight)
{
    QTextEdit view;
    view.resize(1800, 300);
    view.show();
    RichEdit edit(&view);
    const CharFormat big = Format("Arial", 8000, 0);
    const auto paragraphs = [&big](int count, const QString& text) {
        return Repeated(count, text, big, true);
    };
    const auto height = [&view] { return view.document()->documentLayout()->documentSize().height(); };
    // How many paragraphs of a text the most height holds, as the edit lays them out.
    const auto laidOut = [&](const QString& text) {
        edit.InsertContent(paragraphs(1, text), RichEdit::StreamMode::Selection);
        const qreal one =
            view.document()->documentLayout()->blockBoundingRect(view.document()->begin()).height();
        edit.SelectAll();
        edit.Clear();
        return int(RichEdit::kMostTextHeight / one);
    };
    const int most = laidOut("x");
    EXPECT_NEAR(edit.RoomFor(paragraphs(1, "x")).mostLines, most, most / 100);

    // Each text's paragraphs just below and just above that height: words that share
    // lines, words that never do, lines that end at blanks next to punctuation and at
    // tabs, a word wider than the line.
    const QString ten = QString("x ").repeated(10).trimmed();
    for (const QString& text :
         {QString("x"), QString("x x"), ten, QString("x ! ! ").repeated(12), QString("( x ").repeated(12),
          QString("x\t").repeated(12), QString("x").repeated(30)}) {
        const int count = laidOut(text);
        SCOPED_TRACE(testing::Message() << count << " of " << text.toStdString());
        EXPECT_TRUE(edit.RoomFor(paragraphs(count * 24 / 25, text)).fits);
        EXPECT_FALSE(edit.RoomFor(paragraphs(count * 26 / 25, text)).fits);
    }

    // What fits is laid out within the height; a selection replaced gives its room back.
    const RtfContent wrapped = paragraphs(laidOut(ten) * 9 / 10, ten);
    edit.InsertContent(wrapped, RichEdit::StreamMode::Selection);
    EXPECT_LE(height(), RichEdit::kMostTextHeight);
    EXPECT_GT(height(), RichEdit::kMostTextHeight * 3 / 4);
    EXPECT_FALSE(edit.RoomFor(wrapped).fits);
    edit.SelectAll();
    EXPECT_TRUE(edit.RoomFor(wrapped).fits);

    // Nothing is laid out without a widget.
    RichEdit scratch;
    EXPECT_TRUE(scratch.RoomFor(paragraphs(most * 2, "x")).fits);
}

// Most insertions are settled from bounds on their height that need no line laid out
// (a layout budget of none), however long their lines; text whose advances the bounds
// do not know is laid out, within the budget.
TEST(RichEditWidget, RoomForSettlesMostInsertionsWithoutLayingThemOut)
{
    QTextEdit view;
    view.resize(600, 300);
    view.show();
    RichEdit edit(&view);
    const CharFormat plain = Format("Arial", 200, 0);
    const auto paragraphs = [&plain](int count, const QString& text, bool ended) {
        return Repeated(count, text, plain, ended);
    };
    struct Case {
        const char* name;
        RtfContent content;
    };
    const Case cases[] = {
        {"a row of 2 MB", paragraphs(1, QString(2 << 20, u'1'), false)},
        {"a line of words that end at hyphens", paragraphs(1, QString("ab-").repeated(100'000), false)},
        {"a line of 1 MB with blanks", paragraphs(1, QString("1 ").repeated(1 << 19), false)},
        {"lines of 66 characters, 1 MB",
         paragraphs(16'000, QString("Press 2, +, 3 ").repeated(5).left(66), true)},
        {"330,000 paragraphs", paragraphs(330'000, "1", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RichEdit::Room room = edit.RoomFor(c.content, 0);
        EXPECT_TRUE(room.fits);
        EXPECT_FALSE(room.overBudget);
        EXPECT_EQ(room.laidOut, 0);
    }

    // Each ideograph is a word, and at most one a line would be too tall.
    RtfContent ideographs = paragraphs(1, QString(120'000, QChar(0x4E00)), false);
    ideographs.paragraphs[0].runs[0].format.yHeight = 960;
    const RichEdit::Room measured = edit.RoomFor(ideographs);
    EXPECT_TRUE(measured.fits);
    EXPECT_EQ(measured.laidOut, 120'000);
    EXPECT_TRUE(edit.RoomFor(ideographs, 119'999).overBudget);
}
