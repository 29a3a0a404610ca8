/*
 * Rewrites an A1-style formula as R1C1 text in one pass. Quoted texts are copied as they stand,
 * ";" becomes ",", and each A1 reference found by ReadReference becomes R and C parts relative to
 * a base cell. The conversion gives up with CONV_E_NOT_CONVERTIBLE on #REF!, on a sheet-qualified
 * reference, on a reference outside the sheet, and on relative parts without a base.
 * ParseLinkOrigin reads link data of three zero-separated fields and, with the same reader,
 * returns the top-left cell of the range in the third.
 */
#include "A1Formula.h"

#include "ConvStatus.h"

#include <algorithm>

namespace {

bool IsUpper(char ch)
{
    return ch >= 'A' && ch <= 'Z';
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsLetter(char ch)
{
    return IsUpper(ch) || (ch >= 'a' && ch <= 'z');
}

// What may not stand right before or after a reference.
bool IsNameChar(char ch)
{
    return IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == '.';
}

// A parsed reference holds its column and row numbers and which of them carry a "$".
struct Reference {
    int64_t column = 0;
    int64_t row = 0;
    bool absoluteColumn = false;
    bool absoluteRow = false;
    size_t end = 0; // the position after it
};

// [$] one to three letters [$] digits at i, with its value; the caller checks what
// stands around it. Values saturate beyond the sheet's limits.
std::optional<Reference> ReadReference(std::string_view text, size_t i)
{
    Reference ref;
    if (i < text.size() && text[i] == '$') {
        ref.absoluteColumn = true;
        ++i;
    }
    size_t letters = 0;
    for (; i < text.size() && IsUpper(text[i]); ++i, ++letters) {
        if (letters == 3)
            return std::nullopt; // a name, not a column
        // Letters count in base 26 without a zero digit: A is 1, Z is 26, and AB is 1 * 26 + 2 =
        // 28.
        ref.column = ref.column * 26 + (text[i] - 'A' + 1);
    }
    if (letters == 0)
        return std::nullopt;
    if (i < text.size() && text[i] == '$') {
        ref.absoluteRow = true;
        ++i;
    }
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        ref.row = std::min<int64_t>(ref.row * 10 + (text[i] - '0'), kSheetMaxRow + 1);
    if (digits == 0)
        return std::nullopt;
    ref.end = i;
    return ref;
}

bool InSheet(const Reference& ref)
{
    return ref.column >= 1 && ref.column <= kSheetMaxColumn && ref.row >= 1 && ref.row <= kSheetMaxRow;
}

// "R" or "C" with the part's number: absolute, or the distance from the base.
void AppendPart(std::string& out, char letter, int64_t value, bool absolute, int64_t base)
{
    out.push_back(letter);
    if (absolute) {
        out += std::to_string(value);
    } else if (value != base) {
        out.push_back('[');
        out += std::to_string(value - base);
        out.push_back(']');
    }
}

// A "." that qualifies a reference with a sheet: a reference follows, and the name
// before it holds a letter or ends a quoted name (a number such as 2.5 does not).
bool QualifiesReference(std::string_view text, size_t dot)
{
    if (!ReadReference(text, dot + 1))
        return false;
    if (dot > 0 && text[dot - 1] == '\'')
        return true;
    // Walks back over the name before the dot. In x+2.A1 the 2 is preceded by "+", which is no
    // name character, so the dot is no sheet qualifier.
    for (size_t i = dot; i > 0;) {
        const char ch = text[--i];
        if (IsLetter(ch))
            return true;
        if (!IsDigit(ch) && ch != '_' && ch != '$')
            return false;
    }
    return false;
}

} // namespace

uint32_t ConvertA1FormulaToR1C1(std::string_view text, int64_t baseRow, int64_t baseColumn, std::string& out)
{
    const bool knownBase = baseRow >= 1 && baseColumn >= 1;
    std::string r1c1;
    r1c1.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '"') {
            // A text: up to the closing quotation mark that is not doubled.
            size_t end = i + 1;
            while (end < text.size()) {
                // A doubled quotation mark inside a text stands for one mark and does not close
                // the text.
                if (text[end] == '"' && end + 1 < text.size() && text[end + 1] == '"')
                    end += 2;
                else if (text[end] == '"')
                    break;
                else
                    ++end;
            }
            end = std::min(end + 1, text.size());
            r1c1.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (ch == ';') {
            r1c1.push_back(',');
            ++i;
            continue;
        }
        if (ch == '#' && text.substr(i, 5) == "#REF!")
            return CONV_E_NOT_CONVERTIBLE;
        if (ch == '.' && QualifiesReference(text, i))
            return CONV_E_NOT_CONVERTIBLE;
        if ((ch == '$' || IsUpper(ch)) && (i == 0 || !IsNameChar(text[i - 1]))) {
            const std::optional<Reference> ref = ReadReference(text, i);
            // A reference followed by "(" is a function name such as LOG10 and is copied as plain
            // text. Each copied letter is a name character, so the rest of such a name is never
            // read as a reference.
            if (ref && (ref->end == text.size() || (!IsNameChar(text[ref->end]) && text[ref->end] != '('))) {
                if (!InSheet(*ref))
                    return CONV_E_NOT_CONVERTIBLE;
                // Without a base cell, only fully absolute references such as $B$2 can be written.
                if (!knownBase && (!ref->absoluteRow || !ref->absoluteColumn))
                    return CONV_E_NOT_CONVERTIBLE;
                AppendPart(r1c1, 'R', ref->row, ref->absoluteRow, baseRow);
                AppendPart(r1c1, 'C', ref->column, ref->absoluteColumn, baseColumn);
                i = ref->end;
                continue;
            }
        }
        r1c1.push_back(ch);
        ++i;
    }
    out.swap(r1c1);
    return CONV_OK;
}

std::optional<LinkOrigin> ParseLinkOrigin(std::string_view bytes)
{
    // Program, file, range.
    std::string_view range = bytes;
    // Skips the program and file fields; a missing zero after either means there is no range.
    for (int field = 0; field < 2; ++field) {
        const size_t zero = range.find('\0');
        if (zero == std::string_view::npos)
            return std::nullopt;
        range.remove_prefix(zero + 1);
    }
    range = range.substr(0, range.find('\0'));
    bool quoted = false;
    size_t lastDot = std::string_view::npos;
    // Dots inside quoted sheet names do not count. The last other dot ends the sheet part, which
    // is dropped.
    for (size_t i = 0; i < range.size(); ++i) {
        if (range[i] == '\'')
            quoted = !quoted;
        else if (range[i] == '.' && !quoted)
            lastDot = i;
    }
    if (lastDot != std::string_view::npos)
        range.remove_prefix(lastDot + 1);

    const std::optional<Reference> first = ReadReference(range, 0);
    if (!first || !InSheet(*first))
        return std::nullopt;
    LinkOrigin origin{first->row, first->column};
    if (first->end == range.size())
        return origin;
    if (range[first->end] != ':')
        return std::nullopt;
    const std::optional<Reference> second = ReadReference(range, first->end + 1);
    if (!second || !InSheet(*second) || second->end != range.size())
        return std::nullopt;
    // The smaller row and column give the top-left cell whichever way the corners are written:
    // B5:A2 gives row 2, column 1.
    origin.row = std::min(origin.row, second->row);
    origin.column = std::min(origin.column, second->column);
    return origin;
}
