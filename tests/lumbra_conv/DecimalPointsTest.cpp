// The user's decimal character in clipboard text: plain numbers only.
#include "DecimalPoints.h"

#include <gtest/gtest.h>

TEST(DecimalPoints, LocaliseAndDelocalise)
{
    struct Case {
        const char16_t* calc; // as the calculator writes it
        const char16_t* user; // as the clipboard carries it
        char16_t point;
        bool tableMode;
    };
    const Case cases[] = {
        {u"1.5", u"1,5", u',', false},
        {u"-1.5", u"-1,5", u',', false},
        {u"+.5", u"+,5", u',', false},
        {u"5.", u"5,", u',', false},
        {u"1.5E-3", u"1,5E-3", u',', false},
        {u"1.5E+12", u"1,5E+12", u',', false},
        {u"12", u"12", u',', false},
        {u"MOD(7.5,2)", u"MOD(7.5,2)", u',', false},
        {u"1.5E", u"1.5E", u',', false},
        {u"1.5e3", u"1.5e3", u',', false},
        {u".", u".", u',', false},
        {u"1.2.3", u"1.2.3", u',', false},
        {u"abc", u"abc", u',', false},
        {u"1.5\r\n2.5\n3.5\r", u"1,5\r\n2,5\n3,5\r", u',', false},
        // Outside table mode a tab belongs to the line; in table mode it ends a cell.
        {u"1.5\t2.5", u"1.5\t2.5", u',', false},
        {u"1.5\t2.5\r\n\"x.y\"\t-3.25", u"1,5\t2,5\r\n\"x.y\"\t-3,25", u',', true},
        {u"1.5", u"1.5", u'.', false},
        {u"", u"", u',', false},
    };
    for (const Case& c : cases) {
        std::u16string copied = c.calc;
        LocaliseDecimalPoints(copied, c.point, c.tableMode);
        EXPECT_EQ(copied, c.user);
        std::u16string pasted = c.user;
        DelocaliseDecimalPoints(pasted, c.point, c.tableMode);
        EXPECT_EQ(pasted, c.calc);
    }
}

// With "," as decimal character, a swap over the whole text would turn the argument
// separator of a formula into a decimal point.
TEST(DecimalPoints, FormulasPassUntouched)
{
    struct Case {
        const char16_t* pasted;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"MOD(7,2)", u"MOD(7,2)"}, {u"1,5", u"1.5"}, {u"1,5\t=MOD(7,2)\t2,25", u"1.5\t=MOD(7,2)\t2.25"},
        {u"1,2,3", u"1,2,3"},       {u"A,1", u"A,1"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.pasted;
        DelocaliseDecimalPoints(text.data(), text.size(), u',', true);
        EXPECT_EQ(text, c.expected);
    }
}
