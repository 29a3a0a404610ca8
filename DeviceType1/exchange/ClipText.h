#pragma once
// Calculator data as PC text, without any clipboard: code bytes to UTF-16 and back, the
// HTML a copy offers, and the table shape of cell text.
//
// Table mode is the spreadsheet cells' mode: the tab travels as itself (a cell
// separator), CR LF separates rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Copy direction: the display texts of the codes (up to the zero that starts a code, or
// length bytes) as UTF-16. A code without a character becomes a blank, the carriage return
// CR LF; in table mode quotation marks that open a cell go. Every "." of a cell or line
// that is a plain number becomes decimalPoint.
std::u16string CalcBytesToText(const uint8_t* data, int length, char16_t decimalPoint, bool tableMode);

// Paste direction: the codes of the text into buffer. Line feeds and zeros give
// nothing, a character without a code 0xD8 (outside table mode the tab as well).
// Writing stops, with a zero, where a code would reach capacity; the result counts the
// whole text, so a result of capacity or more means the buffer holds a cut text. The
// text's decimal characters are the caller's business (DelocaliseDecimalPoints).
// A null buffer or a capacity below 1 gives 0 and writes nothing.
int TextToCalcBytes(std::u16string_view text, uint8_t* buffer, int capacity, bool tableMode);

// The HTML body of a copy in UTF-8: characters with an entity written as it (the blank
// as "&#160;"); outside table mode line ends become "<br>" lines, in table mode the
// text becomes a table of one row per line and one cell per tab-separated piece.
std::string HtmlBody(std::u16string_view text, bool tableMode);
// The "HTML Format" envelope around a body: the header with its offsets (StartHTML 97,
// StartFragment 361), the fixed head, the body and the closing part.
std::string HtmlEnvelope(std::string_view body);

// Cell text made rectangular: a final CR LF goes, and every line gets tabs appended
// until it has as many as the widest line.
void MakeRectangular(std::u16string& text);

struct TableShape {
    int rows = 0;    // lines; 0 for an empty text
    int columns = 0; // tabs of the widest line + 1; 0 for an empty text
    // The line ends (CR LF) at the very start, and the tabs after the last of them.
    int leadingLineEnds = 0;
    int leadingTabs = 0;
};
TableShape ShapeOf(std::u16string_view text);

// Minimal UTF conversions for the formula texts, which are UTF-8. Invalid input
// becomes U+FFFD; nothing throws but memory exhaustion.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
