// One hexadecimal digit's value: the edges of each range, and what only looks like a digit.
#include "HexDigit.h"

#include <gtest/gtest.h>

namespace {

static_assert(HexDigitValue(u'F') == 15); // usable in constant tables

TEST(HexDigit, ReadsAsciiDigitsOfEitherCaseAndNothingElse)
{
    const struct {
        char16_t c;
        int value;
    } cases[] = {
        {u'0', 0},       {u'9', 9},  {u'a', 10},  {u'f', 15},      {u'A', 10}, {u'F', 15},
        {u'/', -1},      {u':', -1}, {u'`', -1},  {u'g', -1},      {u'@', -1}, {u'G', -1},
        {u'x', -1},      {u' ', -1}, {u'\0', -1}, {u'\uFF10', -1}, // full-width 0
        {u'\u0141', -1},                                           // its low byte is "A"
        {u'\u0130', -1},                                           // its low byte is "0"
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.value) << int(c.c);
}

TEST(HexDigit, ReadsABytePastAsciiAsNoDigit)
{
    for (const char c : {char(0xB0), char(0xC1), char(0xE6), char(0xFF)})
        EXPECT_EQ(HexDigitValue(c), -1) << int(static_cast<unsigned char>(c));
}

} // namespace
