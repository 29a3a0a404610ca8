/*
 * Converts calculator bytes to PC text and back, and carries the text over the system clipboard. A
 * copy runs CalcBytesToText, which keeps the raw bytes and builds m_text; the Write methods then
 * stage the text, its HTML and the bytes. A paste runs ReadText, which takes the first format
 * offered, and then TextToCalcBytes works on that same m_text.
 */
#include "ClipboardString.h"

#include "CharFormat.h"
#include "CharMaps.h"
#include "ClipText.h"
#include "DecimalPoints.h"
#include "Encodings.h"
#include "ExcelStringEnglish.h"
#include "RtfReader.h"

namespace {

constexpr char16_t kLineSeparator = 0x2028;

// Matches the whole name without regard to case: "SYMBOL" matches, "Symbol MT" does not.
bool IsSymbolFace(const QString& face)
{
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

std::u16string_view ViewOf(const QString& text)
{
    // Borrows the QString's storage, so the view must be used before that string goes; the
    // temporaries ReadText passes in last until the end of their statement.
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

char16_t DecimalOf(char decimalPoint)
{
    // Goes through uint8_t so a high byte is not sign-extended: char 0xB7 gives 0x00B7, not
    // 0xFFB7.
    return char16_t(uint8_t(decimalPoint));
}

} // namespace

CClipboardString::CClipboardString() = default;

CClipboardString::~CClipboardString() = default;

void CClipboardString::Reset()
{
    m_text.Clear();
    m_richText.clear();
    m_calcBytes.clear();
    // clear keeps the capacity, so this also gives back the memory a large copy held.
    m_calcBytes.shrink_to_fit();
    m_formulas.RemoveAll();
}

ExcelStringEnglish& CClipboardString::English()
{
    if (!m_pEnglish)
        m_pEnglish = std::make_unique<ExcelStringEnglish>();
    return *m_pEnglish;
}

void CClipboardString::CalcBytesToText(const uint8_t* data, int length, char decimalPoint)
{
    m_calcBytes.clear();
    if (data && length > 0)
        m_calcBytes.assign(data, data + length);
    // The zero goes in even for null or empty data, so the bytes are never empty after this call;
    // 3 bytes are kept as 4.
    m_calcBytes.push_back(0);
    m_text.Assign(::CalcBytesToText(data, length, DecimalOf(decimalPoint), m_bTableMode));
}

int CClipboardString::TextToCalcBytes(uint8_t* buffer, int capacity, char decimalPoint)
{
    std::u16string& text = m_text.Text();
    // Rewrites m_text in place, so the text keeps the delocalised decimal points after the paste.
    DelocaliseDecimalPoints(text, DecimalOf(decimalPoint), m_bTableMode);
    return ::TextToCalcBytes(text, buffer, capacity, m_bTableMode);
}

bool CClipboardString::ReadText()
{
    m_text.Clear();
    if (const auto utf8 = ClipboardTransaction::GetData(ClipboardFormat::UnicodeText)) {
        // An empty UTF-8 text ends the search: rich text and plain text are not tried.
        if (utf8->isEmpty())
            return false;
        m_text.Assign(ViewOf(QString::fromUtf8(*utf8)));
    } else if (const auto rtf = ClipboardTransaction::GetData(ClipboardFormat::RichText)) {
        // Rich text never makes ReadText fail, even when it yields no characters.
        ReadRichText(*rtf);
    } else if (const auto ansi = ClipboardTransaction::GetData(ClipboardFormat::Text)) {
        if (ansi->isEmpty())
            return false;
        m_text.Assign(ViewOf(Cp1252ToUnicode(*ansi)));
    } else {
        return false;
    }
    if (m_bTableMode)
        MakeRectangular(m_text.Text());
    return true;
}

void CClipboardString::ReadRichText(const QByteArray& rtf)
{
    m_richText = rtf;
    RtfReadOptions options;
    // A Symbol run comes as its bytes, which the Symbol table turns into codes.
    options.isByteFace = IsSymbolFace;
    const RtfReadResult read = ReadRtf(m_richText, options);
    m_richText.clear();

    std::u16string text;
    auto add = [&](char16_t ch) {
        // Characters past the cap are dropped, which can split a CR LF pair.
        if (text.size() < size_t(kMaxRichTextChars))
            text.push_back(ch);
    };
    for (const RtfParagraph& paragraph : read.content.paragraphs) {
        for (const RtfRun& run : paragraph.runs) {
            const bool symbol = IsSymbolFace(run.format.FaceName());
            // A face other than Symbol in the symbol character set has its characters up to 0xFF
            // read as Windows-1252 bytes.
            const bool bytes = !symbol && run.format.bCharSet == SYMBOL_CHARSET;
            for (const QChar qch : run.text) {
                const char16_t ch = qch.unicode();
                // Line separators and tabs are tested first, so in a Symbol run they do not go
                // through the Symbol table.
                if (ch == kLineSeparator) {
                    add(u'\r');
                    add(u'\n');
                } else if (ch == u'\t') {
                    add(ch);
                } else if (symbol && ch <= 0xFF) {
                    const uint32_t code = SymbolCharToCalcChar(uint8_t(ch), m_bTableMode);
                    const char16_t unicode = CalcCharToUnicode(code, m_bTableMode);
                    // A Symbol byte with no Unicode counterpart becomes a space.
                    add(unicode ? unicode : u' ');
                } else if (bytes && ch <= 0xFF) {
                    add(Cp1252CharToUnicode(uint8_t(ch)));
                } else {
                    add(ch);
                }
            }
        }
        // A paragraph the reader leaves unended gets no CR LF.
        if (paragraph.ended) {
            add(u'\r');
            add(u'\n');
        }
    }
    m_text.Assign(text);
}

bool CClipboardString::WriteText(ClipboardTransaction& clipboard) const
{
    const std::u16string_view text = m_text.View();
    return clipboard.SetData(ClipboardFormat::UnicodeText,
                             QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8());
}

bool CClipboardString::WriteHtml(ClipboardTransaction& clipboard) const
{
    const std::string envelope = HtmlEnvelope(HtmlBody(m_text.View(), m_bTableMode));
    return clipboard.SetData(ClipboardFormat::Html, QByteArray(envelope.data(), qsizetype(envelope.size())));
}

bool CClipboardString::WriteCodeText(ClipboardTransaction& clipboard) const
{
    return WriteCalcBytes(clipboard, ClipboardFormat::CodeText);
}

bool CClipboardString::WriteCalcBytes(ClipboardTransaction& clipboard, ClipboardFormat format) const
{
    if (m_calcBytes.empty()) {
        // Before any CalcBytesToText, or after Reset, there are no bytes, and the whole
        // transaction is marked failed.
        clipboard.Fail();
        return false;
    }
    return clipboard.SetData(
        format, QByteArray(reinterpret_cast<const char*>(m_calcBytes.data()), qsizetype(m_calcBytes.size())));
}

bool CClipboardString::HasOwnFormat()
{
    return ClipboardTransaction::IsAvailable(ClipboardFormat::CodeText) ||
           ClipboardTransaction::IsAvailable(ClipboardFormat::CodeSpreadSheet);
}
