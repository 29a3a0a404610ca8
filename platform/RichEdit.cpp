#include "RichEdit.h"

#include "LinearWrap.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace {

CharFormat InitialDefaultFormat()
{
    CharFormat format;
    format.dwMask = CFM_ALL_KEPT;
    format.dwEffects = CFE_AUTOCOLOR;
    format.yHeight = 200;
    format.bCharSet = ANSI_CHARSET;
    format.SetFaceName(u"Arial");
    return format;
}

QString FromDocumentText(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\r');
    return text;
}

// Characters Qt's document reserves for its own structure never come from outside.
bool IsStructureCharacter(QChar c)
{
    return c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

QTextCharFormat ToQt(const CharFormat& format)
{
    QTextCharFormat result;
    CharFormat all = format;
    all.dwMask = CFM_ALL_KEPT;
    ApplyCharFormatToQt(all, result);
    return result;
}

// An edit that shows its vertical scroll bar only when the text needs it lays the text
// out at the full width first; when an insertion makes the text taller than the view,
// the bar appears, the text gets narrower and everything is laid out once more. For an
// insertion that surely needs the bar, the bar is shown before it, for its time, so the
// text is laid out once, at the width it keeps. A wrong guess only costs that second
// layout again: the bar follows the text as soon as the edit's own policy is back.
class ScrollBarForInsertion {
public:
    ScrollBarForInsertion(QTextEdit* edit, const RtfContent& content)
    {
        if (!edit || !edit->isVisible() || edit->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
            edit->verticalScrollBar()->isVisible())
            return;
        if (LeastHeight(edit, content) <= edit->viewport()->height())
            return;
        m_edit = edit;
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    ~ScrollBarForInsertion()
    {
        if (m_edit)
            m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    ScrollBarForInsertion(const ScrollBarForInsertion&) = delete;
    ScrollBarForInsertion& operator=(const ScrollBarForInsertion&) = delete;

private:
    // Each paragraph takes a line at least, as tall as the smallest font in the content
    // (margins and line spacing only add to it). Content in many formats is not measured.
    static qreal LeastHeight(const QTextEdit* edit, const RtfContent& content)
    {
        const QFont base = edit->document()->defaultFont();
        std::vector<CharFormat> formats;
        const auto add = [&formats](const CharFormat& format) {
            if (std::find(formats.begin(), formats.end(), format) == formats.end())
                formats.push_back(format);
            return formats.size() <= 16;
        };
        for (const RtfParagraph& paragraph : content.paragraphs) {
            if (!add(paragraph.markFormat))
                return 0;
            for (const RtfRun& run : paragraph.runs) {
                if (!add(run.format))
                    return 0;
            }
        }
        qreal smallest = -1;
        for (const CharFormat& format : formats) {
            const qreal height = QFontMetricsF(ToQt(format).font().resolve(base)).height();
            smallest = smallest < 0 ? height : std::min(smallest, height);
        }
        return smallest <= 0 ? 0 : smallest * qreal(content.paragraphs.size());
    }

    QPointer<QTextEdit> m_edit;
};

// What of a run's text goes into the document: never a paragraph end or a character of
// the document's own structure.
QString InsertedText(const RtfRun& run)
{
    QString text = run.text;
    text.removeIf([](QChar c) {
        return IsStructureCharacter(c) || c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
    });
    return text;
}

// The heights paragraphs take in an edit's layout: its own line breaking (QTextLayout)
// on each paragraph's text and formats, at the width the text will have, each line as
// tall as the layout counts it and the paragraph's margins added. Bounds that need no
// line breaking settle most insertions at once.
class ParagraphHeights {
public:
    ParagraphHeights(const QTextEdit& edit, const QTextBlockFormat& following)
        : m_base(edit.document()->defaultFont()), m_option(edit.document()->defaultTextOption()),
          m_following(following)
    {
        const QTextDocument& document = *edit.document();
        m_width = document.pageSize().width() - 2 * document.documentMargin();
        // A bar that may still appear narrows the text.
        if (edit.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            !edit.verticalScrollBar()->isVisible())
            m_width -= edit.verticalScrollBar()->sizeHint().width();
    }

    struct Bounds {
        qreal least = 0;
        qreal most = 0;
    };
    // At the least, every line is as tall as the paragraph's smallest format, and the
    // lines hold all but the blanks within their width. At the most, no line is taller
    // than the highest ascent, descent and leading of its formats together, and each
    // holds a character at least. When each character's advance is known, the lines are
    // fewer still: a line ends only where the next word does not fit (a glyph that
    // overhangs its advance may end it a character early), so every line but the last is
    // wider, with its blanks, than a line less the widest word and character. Words wider
    // than a line break anywhere, so then any two lines in a row are wider together than
    // a line less two of the widest characters.
    Bounds HeightBounds(const RtfParagraph& paragraph)
    {
        const Block& block = BlockOf(paragraph.format);
        const Converted& mark = Format(paragraph.markFormat);
        qreal least = mark.least;
        qreal ascent = mark.ascent, descent = mark.descent, leading = mark.leading;
        Advances advances;
        advances.known = block.tabsKnown;
        qsizetype characters = 0;
        for (const RtfRun& run : paragraph.runs) {
            Converted& format = Format(run.format);
            least = std::min(least, format.least);
            ascent = std::max(ascent, format.ascent);
            descent = std::max(descent, format.descent);
            leading = std::max(leading, format.leading);
            characters += run.text.size();
            if (advances.known)
                advances.Add(Table(format), run.text);
        }
        const qreal most = std::min(qreal(std::max<qsizetype>(1, characters)),
                                    advances.MostLines(std::min(block.width, block.width - block.indent)));
        return {block.margins +
                    least * advances.LeastLines(std::max(block.width, block.width - block.indent)),
                block.margins + std::ceil(ascent + descent + leading) * most};
    }
    qreal Of(const RtfParagraph& paragraph)
    {
        QString text;
        QList<QTextLayout::FormatRange> ranges;
        for (const RtfRun& run : paragraph.runs) {
            const QString piece = InsertedText(run);
            if (!piece.isEmpty())
                ranges.append({int(text.size()), int(piece.size()), Format(run.format).qt});
            text += piece;
        }
        QTextLayout layout(text, ranges.isEmpty() ? Format(paragraph.markFormat).font : m_base);
        layout.setFormats(ranges);
        const Block& block = BlockOf(paragraph.format);
        // Laid out as the edit will: a long word makes it wrap anywhere, and else the text
        // may wrap at word boundaries again, the taller of the two.
        QTextOption option = block.option;
        if (option.wrapMode() == QTextOption::WrapAnywhere ||
            option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere)
            option.setWrapMode(LinearWrap::HasLongWord(text) ? QTextOption::WrapAnywhere
                                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = block.margins;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(
                std::max(1.0, line.lineNumber() == 0 ? block.width - block.indent : block.width));
            const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
            height += std::max(block.format.lineHeight(raw, 1), block.format.lineHeight(line.height(), 1));
        }
        layout.endLayout();
        return height;
    }
    // A line of this format alone, as the edit lays it out: with its leading.
    qreal LineHeight(const CharFormat& format)
    {
        const Converted& converted = Format(format);
        return std::ceil(converted.ascent + converted.descent + converted.leading);
    }

private:
    struct Converted {
        CharFormat from;
        QTextCharFormat qt;
        QFont font;
        qreal ascent = 0, descent = 0, leading = 0;
        qreal least = 0; // a line's height at the least
        std::array<qreal, 0x7F> advances{};
        bool advancesKnown = false;
    };
    // A key log repeats a few formats many times: each is converted and measured once.
    Converted& Format(const CharFormat& format)
    {
        for (Converted& known : m_formats) {
            if (known.from == format)
                return known;
        }
        if (m_formats.size() >= 16)
            m_formats.pop_front();
        Converted& made = m_formats.emplace_back();
        made.from = format;
        made.qt = ToQt(format);
        made.font = made.qt.font().resolve(m_base);
        const QFontMetricsF metrics(made.font);
        made.ascent = metrics.ascent();
        made.descent = metrics.descent();
        made.leading = std::max(0.0, metrics.leading());
        made.least = std::ceil(made.ascent + made.descent);
        return made;
    }
    // The advances of printable ASCII and tabs, a tab as wide as a tab stop.
    const std::array<qreal, 0x7F>& Table(Converted& format) const
    {
        if (!format.advancesKnown) {
            const QFontMetricsF metrics(format.font);
            for (char16_t c = 0x20; c < 0x7F; ++c)
                format.advances[c] = metrics.horizontalAdvance(QChar(c));
            format.advances[u'\t'] =
                std::max(m_option.tabStopDistance(), metrics.horizontalAdvance(QChar(u' ')));
            format.advancesKnown = true;
        }
        return format.advances;
    }
    // A paragraph's advance, its widest word and character, while each is known. Qt's
    // line breaking may end a line at any blank, whatever the characters around it.
    struct Advances {
        // Kerning and rounding may make the text a little wider or narrower.
        static constexpr qreal kSlack = 1.02;
        qreal total = 0, blanks = 0, widestWord = 0, widestCharacter = 0, word = 0;
        bool known = true;

        void Add(const std::array<qreal, 0x7F>& table, const QString& text)
        {
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if (u >= 0x7F || (u < 0x20 && u != u'\t')) {
                    known = false;
                    return;
                }
                const bool blank = u == u' ' || u == u'\t';
                total += table[u];
                blanks += blank ? table[u] : 0;
                widestCharacter = std::max(widestCharacter, table[u]);
                word = blank ? 0 : word + table[u];
                widestWord = std::max(widestWord, word);
            }
        }
        // A line holds a character even where it is wider than the line.
        qreal LeastLines(qreal width) const
        {
            width = std::max(width, widestCharacter * kSlack);
            return known && width > 0 ? std::max(1.0, std::ceil((total - blanks) / kSlack / width)) : 1;
        }
        // Without the advances, no bound.
        qreal MostLines(qreal width) const
        {
            if (!known)
                return std::numeric_limits<qreal>::max();
            if ((total + widestCharacter) * kSlack <= width)
                return 1;
            const qreal word = (widestWord + widestCharacter) * kSlack;
            if (word < width)
                return std::floor(total * kSlack / (width - word)) + 1;
            const qreal character = 2 * widestCharacter * kSlack;
            if (character < width)
                return std::floor(2 * total * kSlack / (width - character)) + 2;
            return std::numeric_limits<qreal>::max();
        }
    };
    // What a paragraph format makes of the space for lines; paragraphs in a row mostly
    // share theirs.
    struct Block {
        QTextBlockFormat format;
        QTextOption option;
        qreal width = 0;   // the lines', less the margins
        qreal indent = 0;  // the first line's
        qreal margins = 0; // above and below
        bool tabsKnown = true;
    };
    const Block& BlockOf(const ParaFormat& format)
    {
        if (m_blockValid && m_blockFor == format)
            return m_block;
        m_block.format = m_following;
        ApplyParaFormatToQt(format, m_block.format);
        m_block.option = m_option;
        m_block.option.setTabs(m_block.format.tabPositions());
        m_block.tabsKnown = m_block.format.tabPositions().isEmpty();
        m_block.width = m_width - m_block.format.leftMargin() - m_block.format.rightMargin();
        m_block.indent = m_block.format.textIndent();
        m_block.margins = m_block.format.topMargin() + m_block.format.bottomMargin();
        m_blockFor = format;
        m_blockValid = true;
        return m_block;
    }

    QFont m_base;
    QTextOption m_option;
    QTextBlockFormat m_following;
    qreal m_width = 0;
    std::deque<Converted> m_formats;
    Block m_block;
    ParaFormat m_blockFor;
    bool m_blockValid = false;
};

// Finds a character (what the caret steps over at once: a letter with the accents and
// marks on it) of more than RichEdit::kMostInCharacter code units in text fed piece by
// piece. Only code units from U+0300 up extend a character, so only stretches of them
// after one other are looked at with Qt's own rules, a few characters' worth at a time.
class LongCharacterFinder {
public:
    void Add(QStringView text)
    {
        for (const QChar c : text) {
            if (m_found)
                return;
            if (c.unicode() < 0x300) {
                Check();
                m_stretch.clear();
            } else if (m_stretch.size() >= kWindow) {
                Check();
                m_stretch.remove(0, m_stretch.size() - RichEdit::kMostInCharacter);
            }
            m_stretch += c;
        }
    }
    // A paragraph end ends every character.
    void EndParagraph()
    {
        Check();
        m_stretch.clear();
    }
    bool Found()
    {
        Check();
        return m_found;
    }

private:
    static constexpr qsizetype kWindow = 4 * RichEdit::kMostInCharacter;
    void Check()
    {
        if (m_found || m_stretch.size() <= RichEdit::kMostInCharacter)
            return;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, m_stretch);
        qsizetype previous = 0;
        for (qsizetype at = characters.toNextBoundary(); at > 0 && !m_found;
             at = characters.toNextBoundary()) {
            m_found = at - previous > RichEdit::kMostInCharacter;
            previous = at;
        }
    }
    QString m_stretch;
    bool m_found = false;
};

// Whether the content in place of the selection [start, end) of the document makes a
// character too long, with the marks it joins on either side.
bool MakesLongCharacter(const RtfContent& content, const QTextDocument& document, int start, int end)
{
    LongCharacterFinder finder;
    const QTextBlock before = document.findBlock(start);
    const QString beforeText = before.text();
    qsizetype from = start - before.position();
    while (from > 0 && start - before.position() - from <= RichEdit::kMostInCharacter &&
           beforeText[from - 1].unicode() >= 0x300)
        --from;
    finder.Add(QStringView(beforeText)
                   .sliced(std::max<qsizetype>(0, from - 1),
                           start - before.position() - std::max<qsizetype>(0, from - 1)));
    for (const RtfParagraph& paragraph : content.paragraphs) {
        for (const RtfRun& run : paragraph.runs)
            finder.Add(run.text);
        if (paragraph.ended)
            finder.EndParagraph();
    }
    if (!content.paragraphs.back().ended) {
        const QTextBlock after = document.findBlock(end);
        const QString afterText = after.text();
        const qsizetype at = end - after.position();
        qsizetype to = at;
        while (to < afterText.size() && to - at <= RichEdit::kMostInCharacter &&
               afterText[to].unicode() >= 0x300)
            ++to;
        finder.Add(QStringView(afterText).sliced(at, to - at));
    }
    return finder.Found();
}

// The index of the line holding a position inside a laid-out block.
int LineInLayout(const QTextLayout& layout, int offset)
{
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout.lineAt(middle).textStart() <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    return std::max(low, 0);
}

} // namespace

const CharFormat& FragmentFormats::Of(const QTextFragment& fragment)
{
    const int index = fragment.charFormatIndex();
    for (const auto& [known, format] : m_converted) {
        if (known == index)
            return format;
    }
    // A few formats at a time: a document with more pays one conversion more each.
    if (m_converted.size() >= 16)
        m_converted.erase(m_converted.begin());
    m_converted.emplace_back(index, CharFormatFromQt(fragment.charFormat(), m_defaults));
    return m_converted.back().second;
}

RichEdit::RichEdit() : m_ownDocument(std::make_unique<QTextDocument>()), m_document(m_ownDocument.get())
{
    Attach();
}

RichEdit::RichEdit(QTextEdit* edit) : QObject(edit), m_document(edit->document()), m_edit(edit)
{
    m_overwrite = edit->overwriteMode();
    m_caretWidth = std::max(1, edit->cursorWidth());
    Attach();
    m_wrap = std::make_unique<LinearWrap>(m_document, kMostTextHeight);
}

RichEdit::RichEdit(QTextDocument* document) : m_document(document)
{
    Attach();
}

RichEdit::~RichEdit() = default;

void RichEdit::Attach()
{
    m_cursor = QTextCursor(m_document);
    m_default = InitialDefaultFormat();
    ApplyDefaultToDocument();
    connect(m_document, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (removed != 0 || added != 0)
            m_modified = true;
        m_lineCountsValid = std::min(m_lineCountsValid, m_document->findBlock(position).blockNumber());
    });
    // A new width lays every block out again.
    connect(m_document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) {
                if (size.width() != m_layoutWidth) {
                    m_layoutWidth = size.width();
                    m_lineCountsValid = 0;
                }
            });
}

// ---- text and selection -------------------------------------------------------------------

int RichEdit::GetTextLength() const
{
    return std::max(0, m_document->characterCount() - 1);
}

int RichEdit::Clamp(int position) const
{
    return std::clamp(position, 0, GetTextLength());
}

QTextCursor RichEdit::RangeCursor(int from, int to) const
{
    QTextCursor cursor(m_document);
    cursor.setPosition(Clamp(from));
    cursor.setPosition(Clamp(to), QTextCursor::KeepAnchor);
    return cursor;
}

QString RichEdit::GetTextRange(int from, int to) const
{
    if (to < from)
        std::swap(from, to);
    return FromDocumentText(RangeCursor(from, to).selectedText());
}

QTextCursor RichEdit::Cursor() const
{
    return m_edit ? m_edit->textCursor() : m_cursor;
}

void RichEdit::SetCursor(const QTextCursor& cursor)
{
    if (m_edit)
        m_edit->setTextCursor(cursor);
    else
        m_cursor = cursor;
}

void RichEdit::GetSel(int& start, int& end) const
{
    const QTextCursor cursor = Cursor();
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}

void RichEdit::SetSel(int start, int end)
{
    const int length = GetTextLength();
    if (start == 0 && end == -1) {
        end = length;
    } else if (start < 0) {
        start = end = length;
    } else if (end < 0) {
        end = length;
    }
    QTextCursor cursor = Cursor();
    cursor.setPosition(Clamp(start));
    cursor.setPosition(Clamp(end), QTextCursor::KeepAnchor);
    SetCursor(cursor);
}

QString RichEdit::GetSelText() const
{
    return FromDocumentText(Cursor().selectedText());
}

void RichEdit::ForgetLaidOutLines(int from, int to)
{
    if (to < from)
        std::swap(from, to);
    const QTextBlock last = m_document->findBlock(Clamp(to));
    for (QTextBlock block = m_document->findBlock(Clamp(from)); block.isValid(); block = block.next()) {
        if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > 1)
            layout->clearLayout();
        if (block == last)
            break;
    }
}

void RichEdit::RelayOut(int from, int to)
{
    if (to < from)
        std::swap(from, to);
    m_document->markContentsDirty(Clamp(from), Clamp(to) - Clamp(from) + 1);
}

void RichEdit::Clear()
{
    QTextCursor cursor = Cursor();
    if (!cursor.hasSelection())
        return;
    ForgetLaidOutLines(cursor.selectionStart(), cursor.selectionEnd());
    cursor.removeSelectedText();
    SetCursor(cursor);
}

void RichEdit::InsertText(QTextCursor& cursor, const QString& text)
{
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            cursor.insertText(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            flush();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            cursor.insertBlock();
        } else if (!IsStructureCharacter(c)) {
            run.append(c);
        }
    }
    flush();
}

void RichEdit::ReplaceSel(const QString& text, bool canUndo)
{
    QTextCursor cursor = Cursor();
    const int room = m_limit - (GetTextLength() - (cursor.selectionEnd() - cursor.selectionStart()));
    const QString allowed = text.left(std::max(0, room));
    // A document that keeps no undo (the clipboard's scratch text) goes on keeping none.
    const bool undoWasOn = m_document->isUndoRedoEnabled();
    if (!canUndo)
        m_document->setUndoRedoEnabled(false);
    if (cursor.hasSelection())
        ForgetLaidOutLines(cursor.selectionStart(), cursor.selectionEnd());
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertText(cursor, allowed);
    cursor.endEditBlock();
    if (!canUndo && undoWasOn)
        m_document->setUndoRedoEnabled(true);
    SetCursor(cursor);
}

// ---- formats --------------------------------------------------------------------------------

CharFormat RichEdit::GetCharFormat(int from, int to) const
{
    if (to < from)
        std::swap(from, to);
    from = Clamp(from);
    to = Clamp(to);
    if (from == to) {
        QTextCursor cursor(m_document);
        cursor.setPosition(from);
        return CharFormatFromQt(cursor.charFormat(), m_default);
    }
    CharFormat result;
    bool first = true;
    // A long range repeats a few formats many times: each is looked at once.
    std::vector<int> seen;
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        // A block's fragments follow each other: their positions are counted, not looked up.
        int next = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int position = next;
            next += fragment.length();
            if (next <= from || position >= to)
                continue;
            const int formatIndex = fragment.charFormatIndex();
            if (std::find(seen.begin(), seen.end(), formatIndex) != seen.end())
                continue;
            if (seen.size() < 16)
                seen.push_back(formatIndex);
            const CharFormat format = CharFormatFromQt(fragment.charFormat(), m_default);
            if (first) {
                result = format;
                first = false;
                continue;
            }
            uint32_t& mask = result.dwMask;
            if (format.FaceName() != result.FaceName())
                mask &= ~CFM_FACE;
            if (format.yHeight != result.yHeight)
                mask &= ~CFM_SIZE;
            if (format.bCharSet != result.bCharSet)
                mask &= ~CFM_CHARSET;
            const bool autoColor = format.dwEffects & CFE_AUTOCOLOR;
            if (autoColor != bool(result.dwEffects & CFE_AUTOCOLOR) ||
                (!autoColor && format.crTextColor != result.crTextColor))
                mask &= ~CFM_COLOR;
            for (const uint32_t bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED}) {
                if ((format.dwEffects & bit) != (result.dwEffects & bit))
                    mask &= ~bit;
            }
        }
    }
    if (first) {
        // Only paragraph ends in the range.
        QTextCursor cursor(m_document);
        cursor.setPosition(from);
        return CharFormatFromQt(cursor.charFormat(), m_default);
    }
    return result;
}

CharFormat RichEdit::GetSelectionCharFormat() const
{
    const QTextCursor cursor = Cursor();
    if (cursor.hasSelection())
        return GetCharFormat(cursor.selectionStart(), cursor.selectionEnd());
    const QTextCharFormat insertion = m_edit ? m_edit->currentCharFormat() : cursor.charFormat();
    return CharFormatFromQt(insertion, m_default);
}

// A face whose characters are bytes draws each of them as a glyph of its own, with no
// kerning or ligatures (the key tops): its runs skip Qt's text shaper, which would only
// cost time, a long row of keys being a run a key. Every other face is shaped.
QFont::StyleStrategy RichEdit::ShapingOf(const CharFormat& format) const
{
    return m_isByteFace && m_isByteFace(format.FaceName()) ? QFont::PreferNoShaping : QFont::PreferDefault;
}

void RichEdit::ApplyToQt(const CharFormat& format, QTextCharFormat& target) const
{
    ApplyCharFormatToQt(format, target);
    if (format.dwMask & CFM_FACE)
        target.setFontStyleStrategy(ShapingOf(format));
}

void RichEdit::ApplyToFragments(int from, int to, const CharFormat& format)
{
    constexpr int kFewCharacters = 64;
    struct Piece {
        int from;
        int to;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    // Only what changes is set again: an unchanged format would still lay its paragraph
    // out anew, the whole of a long row for a key just recorded in the format it has.
    const auto add = [this, &pieces, &format](int start, int end, const QTextCharFormat& was) {
        QTextCharFormat changed = was;
        ApplyToQt(format, changed);
        if (changed == was)
            return;
        if (!pieces.empty() && pieces.back().to == start && pieces.back().format == changed)
            pieces.back().to = end;
        else
            pieces.push_back({start, end, changed});
    };
    const QTextBlock first = m_document->findBlock(from);
    const bool few = to - from <= kFewCharacters && to <= first.position() + first.length() - 1;
    if (few) {
        // A few characters of one paragraph, one by one: a paragraph's fragments are
        // found only by walking them from its start, and a row of keys has one a key.
        QTextCursor cursor(m_document);
        for (int at = from; at < to; ++at) {
            cursor.setPosition(at);
            cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
            add(at, at + 1, cursor.charFormat());
        }
    }
    for (QTextBlock block = first; !few && block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            add(start, end, fragment.charFormat());
        }
        // An empty paragraph inside the range keeps what typing into it would take.
        if (block.length() == 1 && block.position() >= from) {
            QTextCharFormat changed = block.charFormat();
            ApplyToQt(format, changed);
            QTextCursor cursor(block);
            cursor.setBlockCharFormat(changed);
        }
    }
    // A format set is a change, whether or not the text looks otherwise.
    if (from < to)
        m_modified = true;
    QTextCursor cursor(m_document);
    for (const Piece& piece : pieces) {
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
}

void RichEdit::SetCharFormat(int from, int to, const CharFormat& format)
{
    if (to < from)
        std::swap(from, to);
    from = Clamp(from);
    to = Clamp(to);
    if (from == to)
        return;
    QTextCursor block(m_document);
    block.beginEditBlock();
    ApplyToFragments(from, to, format);
    block.endEditBlock();
}

void RichEdit::SetSelectionCharFormat(const CharFormat& format)
{
    QTextCursor cursor = Cursor();
    if (cursor.hasSelection()) {
        SetCharFormat(cursor.selectionStart(), cursor.selectionEnd(), format);
        return;
    }
    QTextCharFormat insertion = m_edit ? m_edit->currentCharFormat() : cursor.charFormat();
    ApplyToQt(format, insertion);
    if (m_edit) {
        m_edit->setCurrentCharFormat(insertion);
    } else {
        cursor.setCharFormat(insertion);
        m_cursor = cursor;
    }
}

void RichEdit::SetCharFormatAll(const CharFormat& format)
{
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    if ((format.dwMask & CFM_COLOR) && (format.dwEffects & CFE_AUTOCOLOR)) {
        // A colour that follows the window takes a property away: fragment by fragment.
        ApplyToFragments(0, GetTextLength() + 1, format);
    } else {
        // Only properties to set: merged into each paragraph's text at once; of the
        // paragraph marks only those of empty paragraphs change, as fragment by fragment.
        QTextCharFormat changes;
        ApplyToQt(format, changes);
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            cursor.setPosition(block.position());
            if (block.length() > 1) {
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(changes);
            } else {
                QTextCharFormat mark = block.charFormat();
                mark.merge(changes);
                cursor.setBlockCharFormat(mark);
            }
        }
    }
    cursor.endEditBlock();
}

void RichEdit::SetDefaultCharFormat(const CharFormat& format)
{
    const uint32_t mask = format.dwMask;
    if (mask & CFM_FACE) {
        m_default.SetFaceName(format.FaceName());
        m_default.bPitchAndFamily = format.bPitchAndFamily;
    }
    if ((mask & CFM_SIZE) && format.yHeight > 0)
        m_default.yHeight = format.yHeight;
    if (mask & CFM_CHARSET)
        m_default.bCharSet = format.bCharSet;
    if (mask & CFM_COLOR) {
        m_default.crTextColor = format.crTextColor;
        m_default.dwEffects = (m_default.dwEffects & ~CFE_AUTOCOLOR) | (format.dwEffects & CFE_AUTOCOLOR);
    }
    for (const uint32_t bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED}) {
        if (mask & bit)
            m_default.dwEffects = (m_default.dwEffects & ~bit) | (format.dwEffects & bit);
    }
    ApplyDefaultToDocument();
}

void RichEdit::ApplyDefaultToDocument()
{
    QFont font(m_default.FaceName());
    font.setFamilies({m_default.FaceName()});
    if (m_default.yHeight > 0)
        font.setPointSizeF(m_default.yHeight / 20.0);
    font.setBold(m_default.dwEffects & CFE_BOLD);
    font.setItalic(m_default.dwEffects & CFE_ITALIC);
    m_document->setDefaultFont(font);
    m_lineCountsValid = 0;
    if (m_edit && !(m_default.dwEffects & CFE_AUTOCOLOR)) {
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Text, ColorRefToQColor(m_default.crTextColor));
        m_edit->setPalette(palette);
    }
}

ParaFormat RichEdit::GetParaFormat() const
{
    QTextCursor cursor(m_document);
    cursor.setPosition(Cursor().selectionStart());
    return ParaFormatFromQt(cursor.blockFormat());
}

void RichEdit::SetParaFormat(const ParaFormat& format)
{
    const QTextCursor selection = Cursor();
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    for (QTextBlock block = m_document->findBlock(selection.selectionStart());
         block.isValid() && block.position() <= selection.selectionEnd(); block = block.next()) {
        QTextBlockFormat changed = block.blockFormat();
        ApplyParaFormatToQt(format, changed);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(changed);
    }
    cursor.endEditBlock();
}

// ---- rich text in and out -----------------------------------------------------------------

RtfContent RichEdit::ContentOf(int from, int to, bool endLastParagraph) const
{
    RtfContent content;
    const int length = GetTextLength();
    from = Clamp(from);
    to = Clamp(to);
    FragmentFormats formats(m_default);
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int blockEnd = block.position() + block.length() - 1; // its paragraph end
        // A range that ends right after a paragraph end takes nothing of the next
        // paragraph, unless that is the document's empty last paragraph, streamed whole.
        if (block.position() == to && to > from && !(endLastParagraph && blockEnd == length))
            break;
        RtfParagraph paragraph;
        paragraph.format = ParaFormatFromQt(block.blockFormat());
        paragraph.markFormat = CharFormatFromQt(block.charFormat(), m_default);
        // A block's fragments follow each other: their positions are counted, not looked up.
        int next = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int position = next;
            next += fragment.length();
            const int start = std::max(from, position);
            const int end = std::min(to, next);
            if (start >= end)
                continue;
            QString text = fragment.text().mid(start - position, end - start);
            text.removeIf(IsStructureCharacter);
            if (text.isEmpty())
                continue;
            const CharFormat& format = formats.Of(fragment);
            if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
                paragraph.runs.back().text += text;
            else
                paragraph.runs.push_back({format, text});
        }
        if (!paragraph.runs.empty())
            paragraph.markFormat = paragraph.runs.back().format;
        paragraph.ended = blockEnd < to || (blockEnd == length && endLastParagraph);
        content.paragraphs.push_back(std::move(paragraph));
        if (blockEnd >= to)
            break;
    }
    return content;
}

QByteArray RichEdit::StreamOut(StreamMode mode, QString* text) const
{
    RtfWriteOptions options;
    options.defaultFormat = m_default;
    options.isByteFace = m_isByteFace;
    const QTextCursor cursor = Cursor();
    const RtfContent content = mode == StreamMode::Whole
                                   ? ContentOf(0, GetTextLength(), true)
                                   : ContentOf(cursor.selectionStart(), cursor.selectionEnd(), false);
    if (text)
        *text = content.PlainText();
    return WriteRtf(content, options);
}

namespace {

RtfReadResult Read(QByteArrayView rtf, const ByteFacePredicate& isByteFace, const CharFormat& defaults)
{
    RtfReadOptions options;
    options.isByteFace = isByteFace;
    options.defaultFormat = defaults;
    return ReadRtf(rtf, options);
}

} // namespace

std::optional<RtfContent> RichEdit::ReadContent(QByteArrayView rtf) const
{
    RtfReadResult read = Read(rtf, m_isByteFace, m_default);
    if (!read.ok)
        return std::nullopt;
    return std::move(read.content);
}

RichEdit::StreamInResult RichEdit::StreamIn(QByteArrayView rtf, StreamMode mode)
{
    RtfReadResult read = Read(rtf, m_isByteFace, m_default);
    StreamInResult result;
    if (!read.ok)
        return result;
    result.ok = true;
    result.droppedObjects = read.droppedObjects;
    const int before =
        GetTextLength() -
        (mode == StreamMode::Whole ? GetTextLength() : Cursor().selectionEnd() - Cursor().selectionStart());
    InsertContent(read.content, mode);
    result.inserted = GetTextLength() - before;
    return result;
}

void RichEdit::InsertContent(const RtfContent& source, StreamMode mode)
{
    const bool whole = mode == StreamMode::Whole;
    std::vector<const RtfParagraph*> paragraphs;
    for (const RtfParagraph& paragraph : source.paragraphs)
        paragraphs.push_back(&paragraph);
    // The stream's last paragraph end is the document's final one.
    bool lastEnded = !paragraphs.empty() && paragraphs.back()->ended;
    if (whole && paragraphs.size() >= 2 && !paragraphs.back()->ended && paragraphs.back()->IsEmpty() &&
        paragraphs[paragraphs.size() - 2]->ended) {
        paragraphs.pop_back();
        lastEnded = false;
    }
    if (whole)
        lastEnded = false;

    const ScrollBarForInsertion scrollBar(whole ? nullptr : m_edit.data(), source);
    QTextCursor cursor = whole ? QTextCursor(m_document) : Cursor();
    const bool undoWasOn = m_document->isUndoRedoEnabled();
    if (whole)
        m_document->setUndoRedoEnabled(false);
    if (whole)
        ForgetLaidOutLines(0, GetTextLength());
    else if (cursor.hasSelection())
        ForgetLaidOutLines(cursor.selectionStart(), cursor.selectionEnd());
    cursor.beginEditBlock();
    if (whole) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
    } else {
        cursor.removeSelectedText();
    }
    const QTextBlockFormat following = cursor.blockFormat();
    // A key log repeats a few formats many times: each is converted once.
    std::vector<std::pair<CharFormat, QTextCharFormat>> converted;
    const auto toQt = [this, &converted](const CharFormat& format) -> const QTextCharFormat& {
        for (const auto& [from, to] : converted) {
            if (from == format)
                return to;
        }
        if (converted.size() >= 16)
            converted.erase(converted.begin());
        QTextCharFormat qt = ToQt(format);
        qt.setFontStyleStrategy(ShapingOf(format));
        converted.emplace_back(format, qt);
        return converted.back().second;
    };
    // A paragraph that ends (or any, into a whole text) takes the stream's paragraph
    // format over the format it began with. The paragraphs made here begin with the
    // following one's: they are made with the result at once, each result made once.
    const auto takesFormat = [&](size_t i) { return whole || i + 1 < paragraphs.size() || lastEnded; };
    QTextBlockFormat made = following;
    ParaFormat madeFor;
    bool madeValid = false;
    const auto formatOfNew = [&](size_t i) -> const QTextBlockFormat& {
        if (i >= paragraphs.size() || !takesFormat(i))
            return following;
        if (!madeValid || !(madeFor == paragraphs[i]->format)) {
            made = following;
            ApplyParaFormatToQt(paragraphs[i]->format, made);
            madeFor = paragraphs[i]->format;
            madeValid = true;
        }
        return made;
    };
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const RtfParagraph& paragraph = *paragraphs[i];
        const bool last = i + 1 == paragraphs.size();
        const bool ends = last ? lastEnded : true;
        for (const RtfRun& run : paragraph.runs) {
            const QString text = InsertedText(run);
            if (!text.isEmpty())
                cursor.insertText(text, toQt(run.format));
        }
        if (takesFormat(i)) {
            if (i == 0) {
                QTextBlockFormat format = cursor.blockFormat();
                ApplyParaFormatToQt(paragraph.format, format);
                cursor.setBlockFormat(format);
            }
            if (paragraph.IsEmpty())
                cursor.setBlockCharFormat(toQt(paragraph.markFormat));
        }
        if (ends)
            cursor.insertBlock(formatOfNew(i + 1), toQt(paragraph.markFormat));
    }
    cursor.endEditBlock();
    if (whole) {
        m_document->setUndoRedoEnabled(undoWasOn);
        cursor.setPosition(0);
    }
    SetCursor(cursor);
}

RichEdit::Room RichEdit::RoomFor(const RtfContent& content, qsizetype layoutBudget) const
{
    Room room;
    // A document no edit shows has no page width, and Qt lays none of it out.
    if (!m_edit || m_document->pageSize().width() <= 0 || content.paragraphs.empty())
        return room;
    if (MakesLongCharacter(content, *m_document, Cursor().selectionStart(), Cursor().selectionEnd())) {
        room.fits = false;
        room.mostInCharacter = int(kMostInCharacter);
        return room;
    }
    const RtfParagraph& front = content.paragraphs.front();
    ParagraphHeights heights(*m_edit, Cursor().blockFormat());
    const qreal lineHeight =
        heights.LineHeight(front.runs.empty() ? front.markFormat : front.runs.front().format);
    room.mostLines = int(kMostTextHeight / lineHeight);

    // The paragraphs wholly inside the selection go; the two at its ends join the
    // content's first and last, a line more at each join at most.
    const QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    const QTextBlock first = m_document->findBlock(Cursor().selectionStart());
    const QTextBlock last = m_document->findBlock(Cursor().selectionEnd());
    const qreal removed =
        std::max(0.0, layout->blockBoundingRect(last).top() - layout->blockBoundingRect(first).bottom());
    const qreal budget = kMostTextHeight - (layout->documentSize().height() - removed) - 2 * lineHeight;

    qreal least = 0;
    qreal most = 0;
    for (const RtfParagraph& paragraph : content.paragraphs) {
        const ParagraphHeights::Bounds bounds = heights.HeightBounds(paragraph);
        least += bounds.least;
        most += bounds.most;
    }
    room.fits = most <= budget;
    if (room.fits || least > budget)
        return room;
    qreal height = 0;
    for (const RtfParagraph& paragraph : content.paragraphs) {
        qsizetype characters = 0;
        for (const RtfRun& run : paragraph.runs)
            characters += run.text.size();
        if (characters > layoutBudget - room.laidOut) {
            room.overBudget = true;
            return room;
        }
        room.laidOut += characters;
        height += heights.Of(paragraph);
        if (height > budget)
            return room;
    }
    room.fits = true;
    return room;
}

// ---- lines and scrolling ------------------------------------------------------------------

// Qt's rich-text layout leaves each block's line count at one, so the document's own
// line numbering (QTextBlock::firstLineNumber, findBlockByLineNumber) would ignore
// wrapping. Once laid out, blocks get their real counts here, from the first block a
// change touched onwards; a query then costs the document's own lookup plus a binary
// search in one block's lines, and only changed blocks are visited again.
void RichEdit::SyncLineCounts(const QTextBlock& upTo) const
{
    if (!upTo.isValid() || upTo.blockNumber() < m_lineCountsValid)
        return;
    m_document->documentLayout()->blockBoundingRect(upTo);
    for (QTextBlock block = m_document->findBlockByNumber(m_lineCountsValid);
         block.isValid() && block.blockNumber() <= upTo.blockNumber(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int lines = layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
        if (block.lineCount() != lines)
            block.setLineCount(lines);
    }
    m_lineCountsValid = upTo.blockNumber() + 1;
}

int RichEdit::LineFromChar(int position) const
{
    const QTextBlock block = m_document->findBlock(Clamp(position));
    if (!block.isValid())
        return 0;
    SyncLineCounts(block);
    const QTextLayout* layout = block.layout();
    const int first = block.firstLineNumber();
    if (!layout || layout->lineCount() == 0)
        return first;
    return first + LineInLayout(*layout, Clamp(position) - block.position());
}

int RichEdit::GetLineCount() const
{
    const QTextBlock last = m_document->lastBlock();
    SyncLineCounts(last);
    const QTextLayout* layout = last.layout();
    return last.firstLineNumber() + std::max(1, layout ? layout->lineCount() : 1);
}

int RichEdit::GetFirstVisibleLine() const
{
    if (!m_edit)
        return 0;
    const int y = m_edit->verticalScrollBar()->value();
    const int position = m_document->documentLayout()->hitTest(QPointF(0, y + 1), Qt::FuzzyHit);
    return LineFromChar(std::max(0, position));
}

void RichEdit::ScrollToLine(int line)
{
    if (!m_edit)
        return;
    line = std::clamp(line, 0, std::max(0, GetLineCount() - 1)); // counts synced to the end
    QTextBlock block = m_document->findBlockByLineNumber(line);
    if (!block.isValid())
        block = m_document->lastBlock();
    const QRectF rect = m_document->documentLayout()->blockBoundingRect(block);
    double y = rect.top();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const int index = std::clamp(line - block.firstLineNumber(), 0, layout->lineCount() - 1);
        y += layout->lineAt(index).y();
    }
    m_edit->verticalScrollBar()->setValue(int(y));
}

void RichEdit::SetRedraw(bool on)
{
    if (!m_edit)
        return;
    QWidget* viewport = m_edit->viewport();
    if (!on) {
        viewport->setUpdatesEnabled(false);
        return;
    }
    const int scroll = m_edit->verticalScrollBar()->value();
    viewport->setUpdatesEnabled(true);
    m_edit->verticalScrollBar()->setValue(scroll);
    viewport->update();
}

// ---- undo -----------------------------------------------------------------------------------

bool RichEdit::CanUndo() const
{
    return m_document->isUndoAvailable();
}

bool RichEdit::CanRedo() const
{
    return m_document->isRedoAvailable();
}

// An undo or redo may take many runs out of a paragraph (an insertion undone) at places
// not known before: the paragraphs laid out in many lines drop them first, and if any did,
// the text is laid out anew after it, once.
void RichEdit::Undo()
{
    const bool forgot = ForgetLongParagraphsLines();
    if (m_edit)
        m_edit->undo();
    else
        m_document->undo(&m_cursor);
    if (forgot)
        m_document->markContentsDirty(0, m_document->characterCount());
}

void RichEdit::Redo()
{
    const bool forgot = ForgetLongParagraphsLines();
    if (m_edit)
        m_edit->redo();
    else
        m_document->redo(&m_cursor);
    if (forgot)
        m_document->markContentsDirty(0, m_document->characterCount());
}

bool RichEdit::ForgetLongParagraphsLines()
{
    constexpr int kManyLines = 64;
    bool forgot = false;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > kManyLines) {
            layout->clearLayout();
            forgot = true;
        }
    }
    return forgot;
}

void RichEdit::EmptyUndoBuffer()
{
    m_document->clearUndoRedoStacks();
}

// ---- the widget -----------------------------------------------------------------------------

void RichEdit::SetBackgroundColor(COLORREF color)
{
    m_background = color;
    if (!m_edit)
        return;
    QWidget* viewport = m_edit->viewport();
    QPalette palette = viewport->palette();
    palette.setColor(QPalette::Base, ColorRefToQColor(color));
    viewport->setPalette(palette);
    viewport->setBackgroundRole(QPalette::Base);
    viewport->setAutoFillBackground(true);
}

void RichEdit::SetOverwriteMode(bool overwrite)
{
    m_overwrite = overwrite;
    if (m_edit)
        m_edit->setOverwriteMode(overwrite);
}

bool RichEdit::IsOverwriteMode() const
{
    return m_edit ? m_edit->overwriteMode() : m_overwrite;
}

void RichEdit::HideCaret()
{
    if (m_caretHidden)
        return;
    m_caretHidden = true;
    if (m_edit) {
        m_caretWidth = std::max(1, m_edit->cursorWidth());
        m_edit->setCursorWidth(0);
    }
}

void RichEdit::ShowCaret()
{
    if (!m_caretHidden)
        return;
    m_caretHidden = false;
    if (m_edit)
        m_edit->setCursorWidth(m_caretWidth);
}
