// The converters under a process locale that writes numbers with a decimal comma: a
// number changes its point only for the spreadsheet language's decimal character, never
// for the user's locale.
#include "CommaLocale.h"
#include "ClipText.h"
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "DecimalPoints.h"
#include "FormulaConversion.h"

#include <gtest/gtest.h>

using namespace ConvTest;

TEST(ConvertersInAnyLocale, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << CommaLocale::SkipReason();
    const ExcelStringEnglish english;
    std::string sheet;
    EXPECT_EQ(ConvertCalcToSpreadsheet("1.5_E__%MINUS_3+0.25", sheet, &english), CONV_OK);
    EXPECT_EQ(sheet, "1.5*10^-3+0.25");
    std::string calc;
    EXPECT_EQ(ConvertSpreadsheetToCalc("1.5*2", calc, 1, 1, &english), CONV_OK);
    EXPECT_EQ(Hex(calc), Hex(Bytes("31 2E 35 A9 32")));

    const std::string data = "1.5";
    const auto text = [&](char16_t point) {
        return CalcBytesToText(reinterpret_cast<const uint8_t*>(data.data()), int(data.size()), point, false);
    };
    EXPECT_EQ(text(u'.'), u"1.5");
    EXPECT_EQ(text(u','), u"1,5");
    std::u16string pasted = u"2.75";
    DelocaliseDecimalPoints(pasted, u'.', false);
    EXPECT_EQ(pasted, u"2.75");
}
