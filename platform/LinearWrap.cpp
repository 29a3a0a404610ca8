#include "LinearWrap.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Set on a paragraph that holds a long word; Qt deletes it with the paragraph (removed,
// joined to the one before it, or the whole text replaced), which keeps the count right
// whatever the change.
class LongWordMark : public QTextBlockUserData {
public:
    explicit LongWordMark(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
    ~LongWordMark() override { --*m_count; }
    LongWordMark(const LongWordMark&) = delete;
    LongWordMark& operator=(const LongWordMark&) = delete;

private:
    std::shared_ptr<int> m_count;
};

// Qt's line breaking ends a word at every blank but a no-break one, whatever the
// characters around it.
bool IsBreakingBlank(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// Whether text without blanks holds more than kLongWord characters between two places
// where the line-breaking rules allow a break. The rules look only at a few characters
// around a place, so the text is read in overlapping windows of twice that length, and
// the search ends at the first long word: a row of keys is settled by its first window.
// A word of three times that length or more always fills a window.
bool HasLongWordBetweenBreaks(QStringView text)
{
    constexpr qsizetype kWord = LinearWrap::kLongWord;
    for (qsizetype from = 0;; from += kWord) {
        const QStringView window = text.sliced(from, std::min(2 * kWord, text.size() - from));
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, window);
        qsizetype previous = 0;
        for (qsizetype at = breaks.toNextBoundary(); at > 0; at = breaks.toNextBoundary()) {
            if (at - previous > kWord)
                return true;
            previous = at;
        }
        if (from + window.size() >= text.size())
            return false;
    }
}

} // namespace

LinearWrap::LinearWrap(QTextDocument* document, qreal mostHeight)
    : m_document(document), m_mostHeight(mostHeight)
{
    connect(document, &QTextDocument::contentsChange, this, &LinearWrap::OnContentsChange);
    // A document that does not fall back on breaking anywhere measures no word twice.
    m_managed = document->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        Mark(block);
    ApplyWrapMode();
}

LinearWrap::~LinearWrap() = default;

bool LinearWrap::HasLongWord(QStringView text)
{
    qsizetype start = 0; // of the text between two blanks
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBreakingBlank(text[i]))
            continue;
        if (i - start > kLongWord && HasLongWordBetweenBreaks(text.sliced(start, i - start)))
            return true;
        start = i + 1;
    }
    return false;
}

bool LinearWrap::WrapsAnywhere() const
{
    return m_document && m_document->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
}

// Called before the document's layout hears of the change: a long word that came with it
// is laid out anywhere from the start.
void LinearWrap::OnContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (!m_document)
        return;
    const QTextBlock last = m_document->findBlock(position + added);
    for (QTextBlock block = m_document->findBlock(position); block.isValid(); block = block.next()) {
        Mark(block);
        if (block == last)
            break;
    }
    ApplyWrapMode();
}

void LinearWrap::Mark(const QTextBlock& block)
{
    QTextBlock changed = block;
    const bool marked = changed.userData() != nullptr;
    const bool long_ = HasLongWord(changed.text());
    if (long_ && !marked)
        changed.setUserData(new LongWordMark(m_longParagraphs));
    else if (!long_ && marked)
        changed.setUserData(nullptr);
    if (changed.length() >= kKeptParagraph) {
        if (QTextLayout* layout = changed.layout())
            layout->setCacheEnabled(true);
    }
}

void LinearWrap::ApplyWrapMode()
{
    if (!m_managed)
        return;
    QTextOption option = m_document->defaultTextOption();
    const QTextOption::WrapMode mode = option.wrapMode();
    const bool anywhere = *m_longParagraphs > 0;
    if (anywhere == (mode == QTextOption::WrapAnywhere))
        return;
    if (anywhere) {
        option.setWrapMode(QTextOption::WrapAnywhere);
        m_document->setDefaultTextOption(option);
        return;
    }
    // Once the change is laid out: its height decides.
    if (!m_wrapAtWordsQueued) {
        m_wrapAtWordsQueued = true;
        QTimer::singleShot(0, this, &LinearWrap::WrapAtWordsIfRoom);
    }
}

void LinearWrap::WrapAtWordsIfRoom()
{
    m_wrapAtWordsQueued = false;
    if (!m_document || *m_longParagraphs > 0 || !WrapsAnywhere())
        return;
    // Laid out anywhere, the text is linear to finish laying out.
    if (m_document->documentLayout()->documentSize().height() * kWordWrapGrowth > m_mostHeight)
        return;
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
}
