#include "CRtfClip.h"

#include "CSubFile.h"
#include "HexDigit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QWidget>
#include <cstring>
#include <string>

namespace {

// The scratch text is never shown: a layout that lays nothing out, so that filling the
// control costs no text shaping.
class ScratchLayout final : public QAbstractTextDocumentLayout {
public:
    explicit ScratchLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

} // namespace

CRtfClip::CRtfClip() = default;
CRtfClip::~CRtfClip() = default;

bool CRtfClip::Create(QWidget* /*parent*/)
{
    // Widgetless: the control needs no window, and none can ever show by mistake.
    if (!m_wndEdit) {
        m_wndEdit = std::make_unique<RichEdit>();
        m_wndEdit->LimitText(RichEdit::kNoLimit);
        // Scratch text is never undone and never shown: no undo records, no layout.
        m_wndEdit->Document()->setUndoRedoEnabled(false);
        m_wndEdit->Document()->setDocumentLayout(new ScratchLayout(m_wndEdit->Document()));
    }
    return true;
}

bool CRtfClip::StreamIn(RichEdit& control, const QByteArray& rtf, bool whole)
{
    return control.StreamIn(rtf, whole ? RichEdit::StreamMode::Whole : RichEdit::StreamMode::Selection).ok;
}

QByteArray CRtfClip::StreamOut(const RichEdit& control, bool selection, QString* text)
{
    return control.StreamOut(selection ? RichEdit::StreamMode::Selection : RichEdit::StreamMode::Whole, text);
}

// ---- the filter -------------------------------------------------------------------------------

namespace {

enum class Follow { Any, CrLf, Blank, Digit, DigitOrMinus };

struct WordRule {
    constexpr WordRule(const char* w, Follow f)
        : word(w), follow(f), length(std::char_traits<char>::length(w))
    {
    }
    const char* word;
    Follow follow;
    size_t length;
};

// Class n is rule n - 1, tried in this order.
constexpr WordRule kRules[] = {
    {"\\row", Follow::CrLf},       {"\\row", Follow::Any},         {"\\tr", Follow::Any},
    {"\\cellx", Follow::Any},      {"\\intbl", Follow::Blank},     {"\\intbl", Follow::Any},
    {"\\cell", Follow::Blank},     {"\\cell", Follow::Any},        {"\\kerning", Follow::Any},
    {"\\slmult", Follow::Digit},   {"\\sl", Follow::DigitOrMinus}, {"\\highlight", Follow::Digit},
    {"\\up", Follow::Digit},       {"\\dn", Follow::Digit},        {"\\sb", Follow::Digit},
    {"\\sa", Follow::Digit},       {"\\super", Follow::Any},       {"\\sub", Follow::Any},
    {"\\nosupersub", Follow::Any},
};

constexpr int kRowEnd = 1;
constexpr int kRow = 2;
constexpr int kIntblBlank = 5;
constexpr int kCellBlank = 7;
constexpr int kCell = 8;
constexpr int kFirstNumeric = 10;
constexpr int kLastNumeric = 16;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return HexDigitValue(c) >= 0;
}

// The target and what the filter needs to know of its end.
class FilterOutput {
public:
    explicit FilterOutput(qsizetype sourceSize) { m_out.reserve(sourceSize + sourceSize / 6 + 8); }

    void Write(const char* from, const char* to)
    {
        if (from >= to)
            return;
        const qsizetype base = m_out.size();
        m_out.append(from, to - from);
        // The last blank and the last backslash of the piece, found from its end.
        bool blank = false;
        bool backslash = false;
        for (const char* p = to; p > from && !(blank && backslash);) {
            --p;
            if (!blank && *p == ' ') {
                m_lastBlank = base + (p - from);
                blank = true;
            } else if (!backslash && *p == '\\') {
                m_lastBackslash = base + (p - from);
                backslash = true;
            }
        }
    }
    void Write(const char* text) { Write(text, text + std::strlen(text)); }

    // Whether text may follow without a blank: the target ends in text (a blank after
    // its last control word) or right after a \'hh escape. Decided only once the target
    // holds more than four bytes; until then the flag keeps its value.
    void UpdateDelimiter()
    {
        if (m_out.size() <= 4)
            return;
        if (m_lastBackslash < 0 || m_lastBlank > m_lastBackslash) {
            m_delimiter = true;
            return;
        }
        const qsizetype b = m_lastBackslash;
        m_delimiter = b + 3 < m_out.size() && m_out[b + 1] == '\'' && IsHexDigit(m_out[b + 2]) &&
                      IsHexDigit(m_out[b + 3]);
    }

    bool Delimiter() const { return m_delimiter; }
    char LastByte() const { return m_out.isEmpty() ? '\0' : m_out.back(); }
    bool IsEmpty() const { return m_out.isEmpty(); }
    QByteArray Take() { return std::move(m_out); }

private:
    QByteArray m_out;
    qsizetype m_lastBlank = -1;
    qsizetype m_lastBackslash = -1;
    bool m_delimiter = false;
};

} // namespace

int CRtfClip::MatchControlWord(const char* p, const char* end)
{
    if (!p || end - p < 3 || *p != '\\')
        return 0;
    // The words begin with these letters: any other is settled at once.
    static constexpr char kFirstLetters[] = "rtcikshudn";
    if (!std::memchr(kFirstLetters, p[1], sizeof(kFirstLetters) - 1))
        return 0;
    const size_t available = size_t(end - p);
    for (size_t i = 0; i < std::size(kRules); ++i) {
        const WordRule& rule = kRules[i];
        if (rule.word[1] != p[1] || available < rule.length || std::memcmp(p, rule.word, rule.length) != 0)
            continue;
        const char* after = p + rule.length;
        bool matches = false;
        switch (rule.follow) {
        case Follow::Any:
            matches = true;
            break;
        case Follow::CrLf:
            matches = end - after >= 2 && after[0] == '\r' && after[1] == '\n';
            break;
        case Follow::Blank:
            matches = after < end && *after == ' ';
            break;
        case Follow::Digit:
            matches = after < end && IsDigit(*after);
            break;
        case Follow::DigitOrMinus:
            matches = after < end && (IsDigit(*after) || *after == '-');
            break;
        }
        if (matches)
            return int(i) + 1;
    }
    return 0;
}

QByteArray CRtfClip::FilterRtfBytes(QByteArrayView source)
{
    const char* const begin = source.data();
    const char* const end = begin + source.size();
    FilterOutput out(source.size());
    // Segments run from a backslash to the byte before the next one. An escaped
    // backslash is text: the pair starts a segment that is copied as it is, and its
    // second backslash starts none, so the word after it stays text.
    const auto segmentEnd = [end](const char* from) {
        const void* found = std::memchr(from, '\\', size_t(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* p = begin;
    while (p < end) {
        const bool pair = *p == '\\' && end - p >= 2 && p[1] == '\\';
        const char* next = segmentEnd(pair ? p + 2 : (*p == '\\' ? p + 1 : p));
        const int kind = pair ? 0 : MatchControlWord(p, next);
        if (kind == 0) {
            out.Write(p, next);
        } else if (kind == kRowEnd) {
            out.Write("\r\n\\par ");
        } else if (kind == kIntblBlank) {
            const char last = out.LastByte();
            if (!out.IsEmpty() && last != '\\' && last != ' ')
                out.Write(" ");
            out.Write(p + 7, next);
        } else if (kind == kCellBlank) {
            out.Write("\\tab ");
            out.Write(p + 6, next);
        } else if (kind == kCell) {
            const int following = MatchControlWord(next, next < end ? segmentEnd(next + 1) : end);
            if (following != kRowEnd && following != kRow)
                out.Write("\\tab ");
        } else if (kind >= kFirstNumeric) {
            // Numeric words lose their number; words of both kinds keep the text after
            // their delimiting blank, without the blank when the target needs none.
            const char* after = p + kRules[kind - 1].length;
            if (kind <= kLastNumeric) {
                while (after < next && (IsDigit(*after) || *after == '-'))
                    ++after;
            }
            if (after < next && *after == ' ')
                out.Write(out.Delimiter() ? after + 1 : after, next);
        }
        out.UpdateDelimiter();
        p = next;
    }
    return out.Take();
}

int CRtfClip::FilterRtf(CSubFile& target, CSubFile& source)
{
    source.SeekToBegin();
    if (source.GetLength() == 0)
        return 0;
    const QByteArray filtered = FilterRtfBytes(source.Data());
    target.Write(filtered.constData(), uint32_t(filtered.size()));
    return int(target.GetLength());
}
