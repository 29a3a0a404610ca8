/*
 * Swaps the decimal character in place, inside each unit of clipboard text that PlainNumber
 * accepts as a whole, without changing the text's length. The four public calls differ only in the
 * direction of the swap and in whether they take a buffer or a string.
 */
#include "DecimalPoints.h"

namespace {

bool EndsUnit(char16_t ch, bool tableMode)
{
    return ch == u'\r' || ch == u'\n' || (tableMode && ch == u'\t');
}

bool IsDigit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Position of the unit's only decimal character, or -1 when the unit is a plain number
// without one; -2 when it is not a plain number.
ptrdiff_t PlainNumber(const char16_t* unit, size_t length, char16_t point)
{
    size_t i = 0;
    if (i < length && (unit[i] == u'+' || unit[i] == u'-'))
        ++i;
    size_t digits = 0;
    ptrdiff_t pointAt = -1;
    for (; i < length; ++i) {
        if (IsDigit(unit[i]))
            ++digits;
        else if (unit[i] == point && pointAt < 0)
            pointAt = ptrdiff_t(i);
        else
            break;
    }
    if (digits == 0)
        return -2;
    // Only an upper-case E starts an exponent.
    if (i < length && unit[i] == u'E') {
        ++i;
        if (i < length && (unit[i] == u'+' || unit[i] == u'-'))
            ++i;
        size_t exponentDigits = 0;
        for (; i < length && IsDigit(unit[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return -2;
    }
    // Anything left over means the unit is not a plain number: "3.5" gives 1, "7" gives -1 and
    // "MOD(7,2)" gives -2.
    return i == length ? pointAt : -2;
}

void SwapInNumbers(char16_t* text, size_t length, char16_t from, char16_t to, bool tableMode)
{
    if (!text || from == to)
        return;
    size_t start = 0;
    // The test start <= length lets the empty unit after a final CR or tab, or an empty text, be
    // checked too; it has no digits and is left alone.
    while (start <= length) {
        size_t end = start;
        while (end < length && !EndsUnit(text[end], tableMode))
            ++end;
        const ptrdiff_t pointAt = PlainNumber(text + start, end - start, from);
        if (pointAt >= 0)
            text[start + size_t(pointAt)] = to;
        start = end + 1;
    }
}

} // namespace

void LocaliseDecimalPoints(char16_t* text, size_t length, char16_t decimalPoint, bool tableMode)
{
    SwapInNumbers(text, length, u'.', decimalPoint, tableMode);
}

void LocaliseDecimalPoints(std::u16string& text, char16_t decimalPoint, bool tableMode)
{
    LocaliseDecimalPoints(text.data(), text.size(), decimalPoint, tableMode);
}

void DelocaliseDecimalPoints(char16_t* text, size_t length, char16_t decimalPoint, bool tableMode)
{
    SwapInNumbers(text, length, decimalPoint, u'.', tableMode);
}

void DelocaliseDecimalPoints(std::u16string& text, char16_t decimalPoint, bool tableMode)
{
    DelocaliseDecimalPoints(text.data(), text.size(), decimalPoint, tableMode);
}
