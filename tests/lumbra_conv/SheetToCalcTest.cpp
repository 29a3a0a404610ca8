// Spreadsheet formulas (R1C1, English names) into calculator bytes.
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "FormulaConversion.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ConvTest;

namespace {

// One formula, the bytes expected from it and the status expected from it.
struct FormulaCase {
    const char* formula;
    const char* bytes; // hexadecimal; nullptr: not convertible
    // CONV_E_OUTSIDE_SHEET cases still give bytes; only CONV_E_NOT_CONVERTIBLE leaves the output
    // unchanged.
    uint32_t status;
};

// Converts each case as if it sat in the given row and column, which relative references are
// resolved against.
void ExpectFormulas(const FormulaCase* cases, size_t count, int32_t row, int32_t column)
{
    const ExcelStringEnglish english;
    for (size_t i = 0; i < count; ++i) {
        const FormulaCase& c = cases[i];
        // The preset text shows whether a refused formula left the output untouched.
        std::string out = "unchanged";
        const uint32_t status = ConvertSpreadsheetToCalc(c.formula, out, row, column, &english);
        EXPECT_EQ(status, c.status) << c.formula;
        if (c.bytes)
            EXPECT_EQ(Hex(out), Hex(Bytes(c.bytes))) << c.formula;
        else
            EXPECT_EQ(out, "unchanged") << c.formula;
    }
}

} // namespace

TEST(SheetToCalc, WorkedExamplesAtRow3Column2)
{
    // At row 3, "R[-1]C" refers to row 2 and converts. "R[-3]C" refers to row 0 and "R[-5]C" to
    // row -2, and both come out as outside the sheet.
    const FormulaCase cases[] = {
        {"SUM(R1C1:R[2]C)", "7F E9 24 41 24 31 3A 42 35 29", CONV_OK},
        {"R[-1]C*2+1", "42 32 A9 32 89 31", CONV_OK},
        {"POWER(RC+1,2)", "28 42 33 89 31 29 A8 32", CONV_OK},
        {"-R1C1^2", "28 99 24 41 24 31 29 A8 32", CONV_OK},
        {"SQRT(R1C1+1)", "86 28 24 41 24 31 89 31 29", CONV_OK},
        {"LOG(8,2)", "7F 85 32 2C 38 29", CONV_OK},
        {"ROUND(R1C1,2)", "7F 86 24 41 24 31 2C 32 29", CONV_OK},
        {"IF(RC>1,1,0)", "7F EF 42 33 3E 31 2C 31 2C 30 29", CONV_OK},
        {"AND(R1C1>0,R1C2<5)", "24 41 24 31 3E 30 7F B0 24 42 24 31 3C 35", CONV_OK},
        {"PI()*2", "D0 A9 32", CONV_OK},
        {"R1C27", "3F 24 31", CONV_E_OUTSIDE_SHEET},
        {"R[-5]C", "42 3F", CONV_E_OUTSIDE_SHEET},
        {"ROUND(R1C1)", nullptr, CONV_E_NOT_CONVERTIBLE},
        // Edge cases.
        {"RC", "42 33", CONV_OK},
        {"R[0]C[0]", "42 33", CONV_OK},
        {"R0C1", "24 41 3F", CONV_E_OUTSIDE_SHEET},
        {"R1000C1", "24 41 3F", CONV_E_OUTSIDE_SHEET},
        {"R1C0", "3F 24 31", CONV_E_OUTSIDE_SHEET},
        {"R[-3]C", "42 3F", CONV_E_OUTSIDE_SHEET},
        {"--R1C1", "99 99 24 41 24 31", CONV_OK},
        {"LOG(8)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"LOG10(8)", "95 38", CONV_OK},
        {"1<2<3", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"SUM(1,2)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"POWER(2,3)^2", "32 A8 33 A8 32", CONV_OK},
        {"OR(AND(1,2),3)", "31 7F B0 32 7F B1 33", CONV_OK},
        {"AND(OR(1,2),3)", "28 31 7F B1 32 29 7F B0 33", CONV_OK},
        {"1.5*R1C1", "31 2E 35 A9 24 41 24 31", CONV_OK},
        {"GCD(4,6,8)", "7F 3C 34 2C 36 2C 38 29", CONV_OK},
        {"PERMUT(5,2)", "35 88 32", CONV_OK},
        {"FACT(3)", "33 AB", CONV_OK},
        {"MOD(7,2)", "7F 3A 37 2C 32 29", CONV_OK},
        {"RAND()", "C1", CONV_OK},
        {"ASINH(1)+SIN(1)", "B1 31 89 81 31", CONV_OK},
        {"", nullptr, CONV_E_NOT_CONVERTIBLE},
    };
    // Row 3, column 2 is the cell that every relative reference above is counted from.
    ExpectFormulas(cases, std::size(cases), 3, 2);
}

TEST(SheetToCalc, MoreExamplesAtRow4Column2)
{
    // At row 4, column 2, "RC[-1]" refers to column 1 of the same row.
    const FormulaCase cases[] = {
        {"RC[-1]*2", "41 34 A9 32", CONV_OK},
        {"R1C[-1]", "41 24 31", CONV_OK},
        {"2^-1", "32 A8 28 99 31 29", CONV_OK},
        {"FACT(R1C1+1)", "28 24 41 24 31 89 31 29 AB", CONV_OK},
        {"SUM(R1C1,R2C1)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"IF(R1C1>0,\"yes\",\"no\")", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"Sheet2!R1C1", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"R1C1 + 1", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"sum(R1C1)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"50%", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"1E3", nullptr, CONV_E_NOT_CONVERTIBLE},
    };
    // These cases are refused outright: a second sum argument, strings, sheet names, blanks,
    // lower-case names, percent and exponent notation.
    ExpectFormulas(cases, std::size(cases), 4, 2);
}

// The calculator reads a chain of powers, nPr or nCr from the left, so a right operand
// of the same kind keeps its parentheses; a left one needs none.
TEST(SheetToCalc, RightOperandsOfPowersKeepParentheses)
{
    // The nested operand on the right of POWER, PERMUT or COMBIN is bracketed, but the one on the
    // left is not.
    const FormulaCase cases[] = {
        {"POWER(2,POWER(3,2))", "32 A8 28 33 A8 32 29", CONV_OK},
        {"2^POWER(3,2)", "32 A8 28 33 A8 32 29", CONV_OK},
        {"POWER(2,3)^2", "32 A8 33 A8 32", CONV_OK},
        {"2^3^2", "32 A8 33 A8 32", CONV_OK},
        {"POWER(2,FACT(3))", "32 A8 33 AB", CONV_OK},
        {"POWER(2,-1)", "32 A8 28 99 31 29", CONV_OK},
        {"PERMUT(5,PERMUT(4,2))", "35 88 28 34 88 32 29", CONV_OK},
        {"PERMUT(PERMUT(5,2),2)", "35 88 32 88 32", CONV_OK},
        {"COMBIN(5,COMBIN(4,2))", "35 98 28 34 98 32 29", CONV_OK},
        {"COMBIN(5,POWER(2,2))", "35 98 32 A8 32", CONV_OK},
    };
    // None of these formulas has a relative reference, so row 1, column 1 is only a placeholder
    // position.
    ExpectFormulas(cases, std::size(cases), 1, 1);
}

// Offsets near the ends of 32 bits: added to the base in 64 bits, and numbers that do
// not fit 32 bits do not match at all.
TEST(SheetToCalc, ReferenceArithmeticNeverOverflows)
{
    // 3 + 2147483647 exceeds 32 bits but is summed in 64 bits and reported outside the sheet.
    // 2147483648 and 4294967296 do not fit 32 bits, so the reference does not match and the
    // formula does not convert. 4294967295 still fits, so that reference matches and lands outside
    // the sheet.
    const FormulaCase cases[] = {
        {"R[2147483647]C", "42 3F", CONV_E_OUTSIDE_SHEET},
        {"R[-2147483648]C", "42 3F", CONV_E_OUTSIDE_SHEET},
        {"RC[2147483647]", "3F 33", CONV_E_OUTSIDE_SHEET},
        {"R[2147483648]C", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"R4294967295C1", "24 41 3F", CONV_E_OUTSIDE_SHEET},
        {"R4294967296C1", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"R1C99999999999", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"R[+1]C", "42 34", CONV_OK},
    };
    ExpectFormulas(cases, std::size(cases), 3, 2);

    const ExcelStringEnglish english;
    std::string out;
    // Adding 1 to INT32_MAX in both directions must give an outside-sheet status, not a wrapped
    // position.
    EXPECT_EQ(ConvertSpreadsheetToCalc("R[1]C[1]", out, INT32_MAX, INT32_MAX, &english),
              CONV_E_OUTSIDE_SHEET);
    EXPECT_EQ(Hex(out), "3F 3F");
    EXPECT_EQ(ConvertSpreadsheetToCalc("R[-1]C[-1]", out, INT32_MIN, INT32_MIN, &english),
              CONV_E_OUTSIDE_SHEET);
    // Even a plain "RC" fails when the base cell itself is at row 0 and column -5, so the base is
    // checked as well as the offset.
    EXPECT_EQ(ConvertSpreadsheetToCalc("RC", out, 0, -5, &english), CONV_E_OUTSIDE_SHEET);
    EXPECT_EQ(Hex(out), "3F 3F");
}

namespace {

// Repeats the piece count times; a count of zero or less gives an empty string.
std::string Repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(SheetToCalc, DeeplyNestedFormulasConvert)
{
    struct Case {
        std::string formula;
        std::string bytes;
    };
    // Each case nests deeply or chains many arguments, and the expected bytes are built by the
    // same repetition.
    const Case cases[] = {
        {Repeat("1+(", 62) + "1" + Repeat(")", 62), Repeat(Bytes("31 89 28"), 62) + "1" + Repeat(")", 62)},
        {Repeat("SQRT(", 41) + "2" + Repeat(")", 41), Repeat(Bytes("86"), 41) + "2"},
        {Repeat("ABS(-", 41) + "2" + Repeat(")", 41), Repeat(Bytes("97 99"), 41) + "2"},
        {"GCD(" + Repeat("1,", 120) + "1)", Bytes("7F 3C") + Repeat("1,", 120) + "1)"},
    };
    const ExcelStringEnglish english;
    for (const Case& c : cases) {
        // Guards that every case stays at least 240 characters long.
        ASSERT_GE(c.formula.size(), 240u);
        // The cell sits at row 1, column 1; none of these formulas has a reference.
        FormulaData cell = CellWithFormula(c.formula, 1, 1);
        EXPECT_EQ(ConvertFormulaToCalc(cell, &english), CONV_OK) << c.formula;
        EXPECT_EQ(Hex(cell), Hex(c.bytes));
    }
}
