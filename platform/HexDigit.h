#pragma once

// The value of one hexadecimal digit, 0..15, or -1 for any other character. ASCII digits
// and letters of either case only: the settings, profile files, rich text and key texts that
// carry hexadecimal numbers never write other scripts' digits, so a full-width digit is text.
// A char argument above 0x7F (negative where char is signed) is never a digit.
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
