#include "LinearWrap.h"
#include "RtfTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr qsizetype kLong = LinearWrap::kLongWord;

// A word is what Qt's line breaking keeps together: blanks end it (a no-break space does
// not), and so do the other breaks the line-breaking rules allow, as after a hyphen and
// between ideographs.
TEST(LinearWrap, LongWordsAreFoundBetweenTheBreaksOfQtsLineBreaking)
{
    struct Case {
        const char* name;
        QString text;
        bool hasLong;
    };
    const QString row(kLong + 1, u'1');
    const Case cases[] = {
        {"nothing", "", false},
        {"a word of the most characters", QString(kLong, u'x'), false},
        {"one more", QString(kLong + 1, u'x'), true},
        {"a row of 100,000 keys", QString(100'000, u'O'), true},
        {"two halves with a blank between", QString(kLong, u'x') + ' ' + QString(kLong, u'x'), false},
        {"two halves with a tab between", QString(kLong, u'x') + '\t' + QString(kLong, u'x'), false},
        {"two halves with a no-break space between",
         QString(kLong, u'x') + QChar(0xA0) + QString(kLong, u'x'), true},
        {"a line that may break after each hyphen", QString("abcde-").repeated(100'000), false},
        {"ideographs", QString(10'000, QChar(0x4E00)), false},
        {"a long word after many short ones", QString("short ").repeated(20'000) + row, true},
        {"a long word between hyphenated text",
         QString("ab-").repeated(1000) + row + QString("-ab").repeated(1000), true},
        {"accented letters", QString(kLong * 3, QChar(0xE9)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinearWrap::HasLongWord(c.text), c.hasLong);
    }
}

class LinearWrapView : public testing::Test {
protected:
    LinearWrapView()
    {
        view.resize(300, 200);
        view.show();
    }

    QTextDocument& Document() { return *view.document(); }
    bool WrapsAnywhere() const
    {
        return view.document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
    }
    // Lets a change that took the last long word be laid out, as the event loop would.
    void Settle()
    {
        QDeadlineTimer deadline(10'000);
        while (!edit.Wrapping()->Settled() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(edit.Wrapping()->Settled());
    }
    int LongParagraphs() const { return edit.Wrapping()->LongParagraphs(); }
    // Where each line of a block starts, as the view laid it out.
    std::vector<int> LineStarts(const QTextBlock& block)
    {
        Document().documentLayout()->blockBoundingRect(block);
        std::vector<int> starts;
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            starts.push_back(layout->lineAt(i).textStart());
        return starts;
    }

    QTextEdit view;
    RichEdit edit{&view};
    const CharFormat keys = Format("DejaVu Sans", 240, 0);
};

// A row of keys makes the key log wrap anywhere before it is laid out, and the row wraps
// where it did at word boundaries; once the last long row is gone, words wrap at their
// boundaries again, and an undo brings the row and its wrapping back.
TEST_F(LinearWrapView, ALongRowWrapsTheTextAnywhereWhileItIsThere)
{
    Append(edit, QString("words that wrap ").repeated(20) + "\r", keys);
    EXPECT_FALSE(WrapsAnywhere());
    const std::vector<int> wordLines = LineStarts(Document().begin());

    QString row;
    for (int i = 0; i < 3000; ++i)
        row += QLatin1Char("O1+2l"[i % 5]);
    // The row laid out at word boundaries, in a view of its own.
    QTextEdit reference;
    reference.resize(view.size());
    reference.show();
    RichEdit referenceEdit(&reference);
    Append(referenceEdit, QString("words that wrap ").repeated(20) + "\r" + row, keys);
    QTextOption words = reference.document()->defaultTextOption();
    words.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    reference.document()->setDefaultTextOption(words);
    ASSERT_EQ(reference.document()->defaultTextOption().wrapMode(),
              QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Laid out anywhere from the start: the layout never sees it otherwise.
    std::vector<QTextOption::WrapMode> seen;
    QObject::connect(Document().documentLayout(), &QAbstractTextDocumentLayout::update,
                     [&] { seen.push_back(Document().defaultTextOption().wrapMode()); });
    Append(edit, row, keys);
    EXPECT_TRUE(WrapsAnywhere());
    EXPECT_EQ(LongParagraphs(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), QTextOption::WrapAnywhere);
    EXPECT_EQ(LineStarts(Document().lastBlock()), LineStarts(reference.document()->lastBlock()));
    EXPECT_GT(LineStarts(Document().lastBlock()).size(), 50u);

    // A blank every 400 keys leaves no long word.
    edit.SetSel(edit.GetTextLength() - 3000, edit.GetTextLength());
    edit.ReplaceSel(QString(QString(400, u'O') + ' ').repeated(7));
    Settle();
    EXPECT_FALSE(WrapsAnywhere());
    EXPECT_EQ(LineStarts(Document().begin()), wordLines);

    edit.Undo();
    EXPECT_TRUE(WrapsAnywhere());
    EXPECT_EQ(edit.GetText().right(3000), row);

    // Cleared, no long row is left.
    edit.SetSel(0, edit.GetTextLength());
    edit.Clear();
    Settle();
    EXPECT_EQ(LongParagraphs(), 0);
    EXPECT_FALSE(WrapsAnywhere());
}

// Wrapped at word boundaries again, a text may grow to about twice its height: a text
// that could then no longer be laid out stays wrapped anywhere.
TEST_F(LinearWrapView, AVeryTallTextStaysWrappedAnywhere)
{
    const CharFormat big = Format("DejaVu Sans", 8000, 0);
    const RtfContent tall = [&big] {
        RtfContent content;
        for (int i = 0; i < 5000; ++i) {
            RtfParagraph& paragraph = content.paragraphs.emplace_back();
            paragraph.markFormat = big;
            paragraph.ended = true;
            paragraph.runs.push_back({big, "x"});
        }
        return content;
    }();
    edit.InsertContent(tall, RichEdit::StreamMode::Selection);
    const qreal height = Document().documentLayout()->documentSize().height();
    ASSERT_GT(height * LinearWrap::kWordWrapGrowth, RichEdit::kMostTextHeight);
    ASSERT_LT(height, RichEdit::kMostTextHeight);

    Append(edit, QString(kLong + 1, u'1'), keys);
    EXPECT_TRUE(WrapsAnywhere());
    edit.SetSel(edit.GetTextLength() - 1, edit.GetTextLength());
    edit.Clear();
    Settle();
    EXPECT_EQ(LongParagraphs(), 0);
    EXPECT_TRUE(WrapsAnywhere());
}

// Qt drops a laid-out paragraph's shaped text, and placing the caret in it (every blink)
// would shape the whole paragraph again: long paragraphs keep theirs.
TEST_F(LinearWrapView, LongParagraphsKeepTheirShapedText)
{
    Append(edit, QString(LinearWrap::kKeptParagraph, u'a') + "\rshort", keys);
    EXPECT_TRUE(Document().begin().layout()->cacheEnabled());
    EXPECT_FALSE(Document().lastBlock().layout()->cacheEnabled());
}

// Taking a selection out of a long row drops the row's laid-out lines at once (Qt would
// drop them again for each run taken out); the row is laid out anew by the removal, and
// by RelayOut when nothing was taken out after all.
TEST_F(LinearWrapView, ARowAfterARemovalIsLaidOutAsAnew)
{
    const CharFormat other = Format("DejaVu Serif", 240, 0);
    for (int i = 0; i < 3000; ++i)
        Append(edit, QString(QLatin1Char("O1+"[i % 3])), i % 2 ? keys : other);
    const auto laidOut = [this] {
        const QTextBlock row = Document().begin();
        Document().documentLayout()->blockBoundingRect(row);
        return row.layout()->lineCount();
    };
    const int before = laidOut();
    ASSERT_GT(before, 20);

    edit.SetSel(1000, 2000);
    edit.Clear();
    EXPECT_EQ(edit.GetTextLength(), 2000);
    const int after = laidOut();
    EXPECT_GT(after, before / 2);
    EXPECT_LT(after, before);

    edit.ForgetLaidOutLines(0, 2000);
    EXPECT_EQ(Document().begin().layout()->lineCount(), 0);
    edit.RelayOut(0, 2000);
    EXPECT_EQ(laidOut(), after);

    // An undo puts the runs back and lays the row out as it was.
    edit.Undo();
    EXPECT_EQ(edit.GetTextLength(), 3000);
    EXPECT_EQ(laidOut(), before);
}

} // namespace
