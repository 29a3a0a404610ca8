/*
 * Converts between the calculator's code bytes and UTF-16 text, builds the HTML body and "HTML
 * Format" envelope a copy offers, and measures and pads tab and CR LF cell text. HtmlBody,
 * MakeRectangular and ShapeOf all split rows with SplitRows, so they agree that a final CR LF does
 * not start another row. HtmlEnvelope's offsets hold only while kHtmlHeaderSize matches the header
 * it prints and kHtmlHead and kHtmlTail keep their fragment comments at the ends used in the
 * arithmetic.
 */
#include "ClipText.h"

#include "CalcString.h"
#include "CharMaps.h"
#include "DecimalPoints.h"
#include "DisplayText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kQuote = u'"';
// The calculator's carriage return code, written as CR LF in the text.
constexpr uint32_t kCarriageReturnCode = 13;

// Everything of the envelope before the body. The blank lines of the style sheet and
// the order of the lines are what programs that read the clipboard have seen for years.
constexpr std::string_view kHtmlHead =
    "<html>\r\n<head>\r\n<style>\r\n<!--\r\ntable\r\n\t{border-collapse:collapse;\r\n\tborder: none;\r\n"
    "\tempty-cells: show;}\r\ntd\r\n\t{border: 0px solid #000000;\r\n\tfont-size:11.0pt;\r\n"
    "\tfont-weight:400;\r\n\twidth: 85pt;\r\n\theight: 13.5pt;}\r\n-->\r\n</style>\r\n</head>\r\n"
    "<body>\r\n<!--StartFragment-->\r\n";
constexpr std::string_view kHtmlTail = "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
// "Version:0.9" and the four offset lines of eight digits each.
constexpr size_t kHtmlHeaderSize = 13 + 20 + 18 + 24 + 22;

bool IsLineEnd(char16_t ch)
{
    return ch == u'\r' || ch == u'\n';
}

// The length of the line end at i (CR LF, a lone CR or a lone LF), 0 when none.
size_t LineEndAt(std::u16string_view text, size_t i)
{
    if (i >= text.size() || !IsLineEnd(text[i]))
        return 0;
    // For "\r\nx" the line end at 0 has length 2. A lone "\n" has length 1.
    return (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
}

// The lines of cell text, split at CR LF; a final CR LF ends the last line without
// starting another.
std::vector<std::u16string_view> SplitRows(std::u16string_view text)
{
    std::vector<std::u16string_view> rows;
    size_t start = 0;
    while (start < text.size()) {
        // "a\r\nb\r\n" gives "a" and "b", "a\r\n\r\nb" gives "a", "" and "b", "\r\n" gives one
        // empty row, and "" gives none.
        const size_t end = text.find(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            rows.push_back(text.substr(start));
            break;
        }
        rows.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return rows;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Standard UTF-8 by range: 1 to 4 bytes with the lead bits 0, 110, 1110 or 11110. Surrogates
    // are not checked here, because Utf16ToUtf8 replaces lone ones before calling.
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::u16string CalcBytesToText(const uint8_t* data, int length, char16_t decimalPoint, bool tableMode)
{
    if (!data || length <= 0)
        return {};
    // Both walks stop at the data's end: a lead byte there is read with a zero second
    // byte, never the byte after the data.
    const size_t width = DisplayLength(data, size_t(length));
    std::string display;
    ExpandToWidth(data, int(std::min<size_t>(width, INT_MAX)), display, size_t(length));

    std::u16string text;
    text.reserve(display.size() + display.size() / 8);
    const auto* p = reinterpret_cast<const uint8_t*>(display.c_str());
    while (*p) {
        const uint32_t code = CalcStr::CodeAt(p);
        p = CalcStr::Next(p);
        // The codes are read from the expanded display text, not from data, and end at its zero.
        if (code == kCarriageReturnCode) {
            text += u"\r\n";
            continue;
        }
        const char16_t ch = CalcCharToUnicode(code, tableMode);
        text.push_back(ch ? ch : u' ');
    }
    if (tableMode) {
        // A text cell's opening quotation mark belongs to the calculator, not the cell.
        std::u16string kept;
        kept.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // The test looks at the original text, so after the leading quote goes, a second quote
            // right behind it stays. The text "\"abc\t\"\"x" becomes "abc\t\"x".
            const bool opensCell = i == 0 || text[i - 1] == kTab || text[i - 1] == u'\n';
            if (!(text[i] == kQuote && opensCell))
                kept.push_back(text[i]);
        }
        text.swap(kept);
    }
    // The decimal points are localised after the quotes are stripped, so a quoted number's opening
    // mark does not hide it.
    LocaliseDecimalPoints(text, decimalPoint, tableMode);
    return text;
}

int TextToCalcBytes(std::u16string_view text, uint8_t* buffer, int capacity, bool tableMode)
{
    if (!buffer || capacity < 1)
        return 0;
    int64_t count = 0;
    bool writing = true;
    for (const char16_t ch : text) {
        const uint32_t code = UnicodeToCalcChar(ch, tableMode);
        if (code == 0)
            continue;
        // A code above 0xFF is written as two bytes, high byte first.
        const int bytes = code > 0xFF ? 2 : 1;
        // The strict "<" keeps room for the closing zero. With capacity 4 and four one-byte codes,
        // three are written, the zero goes at index 3, and the result 4 shows the cut.
        if (writing && count + bytes < capacity) {
            if (bytes == 2)
                buffer[count] = uint8_t(code >> 8);
            buffer[count + bytes - 1] = uint8_t(code);
        } else if (writing) {
            buffer[count] = 0;
            writing = false;
        }
        count += bytes;
    }
    if (writing)
        buffer[count] = 0;
    return int(std::min<int64_t>(count, INT_MAX));
}

std::string HtmlBody(std::u16string_view text, bool tableMode)
{
    std::u16string escaped;
    escaped.reserve(text.size() + text.size() / 4);
    for (const char16_t ch : text) {
        // Escaping works per UTF-16 unit and comes before any line or tab handling.
        const std::u16string_view entity = HtmlEntityOf(ch);
        if (entity.empty())
            escaped.push_back(ch);
        else
            escaped.append(entity);
    }
    std::u16string body;
    body.reserve(escaped.size() + 64);
    if (!tableMode) {
        for (size_t i = 0; i < escaped.size();) {
            // Every kind of line end (CR LF, a lone CR or a lone LF) becomes one "<br>" line.
            if (const size_t end = LineEndAt(escaped, i)) {
                body += u"<br>\r\n";
                i += end;
            } else {
                body.push_back(escaped[i++]);
            }
        }
        return Utf16ToUtf8(body);
    }
    body += u"<table>\r\n";
    // Here only CR LF splits rows, so a lone CR or LF stays inside a cell. An empty text gives an
    // empty table.
    for (std::u16string_view row : SplitRows(escaped)) {
        body += u"<tr><td>";
        for (const char16_t ch : row) {
            if (ch == kTab)
                body += u"</td><td>";
            else
                body.push_back(ch);
        }
        body += u"</td></tr>\r\n";
    }
    body += u"</table>";
    return Utf16ToUtf8(body);
}

std::string HtmlEnvelope(std::string_view body)
{
    // The fragment starts right after its comment, before the line end; it ends where
    // the closing comment starts, after the body's line end.
    const size_t startHtml = kHtmlHeaderSize;
    const size_t bodyStart = startHtml + kHtmlHead.size();
    // All parts are single-byte ASCII or UTF-8, so these are byte offsets into the envelope.
    const size_t startFragment = bodyStart - 2;
    const size_t endFragment = bodyStart + body.size() + 2;
    const size_t endHtml = bodyStart + body.size() + kHtmlTail.size();
    char header[kHtmlHeaderSize + 1];
    // %08u pads each offset to the eight digits that kHtmlHeaderSize counts.
    std::snprintf(
        header, sizeof header,
        "Version:0.9\r\nStartHTML:%08u\r\nEndHTML:%08u\r\nStartFragment:%08u\r\nEndFragment:%08u\r\n",
        unsigned(startHtml), unsigned(endHtml), unsigned(startFragment), unsigned(endFragment));
    std::string envelope;
    envelope.reserve(endHtml);
    envelope.append(header);
    envelope.append(kHtmlHead);
    envelope.append(body);
    envelope.append(kHtmlTail);
    return envelope;
}

void MakeRectangular(std::u16string& text)
{
    // Only one final CR LF is cut here, and SplitRows ignores the next, so "a\r\n\r\n" ends as the
    // single row "a".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
        text.resize(text.size() - 2);
    const std::vector<std::u16string_view> rows = SplitRows(text);
    size_t widest = 0;
    std::vector<size_t> tabs;
    tabs.reserve(rows.size());
    for (std::u16string_view row : rows) {
        tabs.push_back(size_t(std::count(row.begin(), row.end(), kTab)));
        widest = std::max(widest, tabs.back());
    }
    std::u16string out;
    out.reserve(text.size() + rows.size() * 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += u"\r\n";
        out.append(rows[i]);
        // "a\tb\r\nc" becomes "a\tb\r\nc\t".
        out.append(widest - tabs[i], kTab);
    }
    text.swap(out);
}

TableShape ShapeOf(std::u16string_view text)
{
    TableShape shape;
    const std::vector<std::u16string_view> rows = SplitRows(text);
    if (rows.empty())
        return shape;
    size_t widest = 0;
    for (std::u16string_view row : rows)
        widest = std::max(widest, size_t(std::count(row.begin(), row.end(), kTab)));
    // The rows come from SplitRows, so a final CR LF adds no row. "\r\n\tx" gives 2 rows, 2
    // columns, 1 leading line end and 1 leading tab.
    shape.rows = int(std::min<size_t>(rows.size(), INT_MAX));
    shape.columns = int(std::min<size_t>(widest + 1, INT_MAX));
    size_t i = 0;
    while (text.substr(i, 2) == u"\r\n") {
        ++shape.leadingLineEnds;
        i += 2;
    }
    while (i < text.size() && text[i] == kTab) {
        ++shape.leadingTabs;
        ++i;
    }
    return shape;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = uint8_t(text[i]);
        // The lead byte's bits give the number of continuation bytes. A continuation byte or 0xF8
        // and above gives -1, which is invalid.
        int extra = byte < 0x80         ? 0
                    : (byte >> 5) == 6  ? 1
                    : (byte >> 4) == 14 ? 2
                    : (byte >> 3) == 30 ? 3
                                        : -1;
        char32_t cp = extra == 0   ? byte
                      : extra == 1 ? (byte & 0x1F)
                      : extra == 2 ? (byte & 0x0F)
                                   : (byte & 0x07);
        // For a lead byte, there must be extra bytes left after i. The check never converts a
        // negative extra, since extra >= 0 is tested first.
        bool valid = extra >= 0 && i + size_t(extra) < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = uint8_t(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (valid) {
            constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
            // The checks reject overlong forms, values above U+10FFFF, and surrogate values. For
            // example, C0 80 decodes to 0, which is below 0x80.
            valid = cp >= kLeast[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is consumed, so any following continuation bytes each become
            // their own U+FFFD. C0 80 gives two of them.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 becomes D83D DE00: 0xF600 shifted right by 10 is 0x3D, and 0xF600 masked
            // with 0x3FF is 0x200.
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += size_t(extra) + 1;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}
