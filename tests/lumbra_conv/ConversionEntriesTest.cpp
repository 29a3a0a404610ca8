// The conversion entries: token text, parentheses, the cells' fields and statuses.
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "FormulaConversion.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ConvTest;

namespace {

std::string Tokens(std::string_view hex, bool* ok = nullptr)
{
    const std::string bytes = Bytes(hex);
    std::string out;
    const bool result =
        CalcBytesToTokens(out, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    if (ok)
        *ok = result;
    return out;
}

// A table that fails while it is read, as a table running out of memory would.
class ThrowingTable : public ExcelStringEnglish {
public:
    const std::string& GetName(const int&) const override { throw std::runtime_error("table broke"); }
};

} // namespace

TEST(ConversionEntries, CalcTokens)
{
    struct Case {
        uint32_t code;
        const char* token; // nullptr: none
    };
    const Case cases[] = {
        {0x0F, "_E_"},
        {0x10, "<="},
        {0x11, "_<>_"},
        {0x81, "_%SIN_"},
        {0x89, "+"},
        {0x8B, "_^2_"},
        {0x98, "_COMBIN_"},
        {0xB5, "_%10^_"},
        {0xBB, "_FRACTION_"},
        {0xD0, "_PI_"},
        {0xFB, "_%NORMSDIST_("},
        {0x7F3A, "_%MOD_("},
        {0x7F86, "_%RNDFIX_("},
        {0x7FB0, "_AND_"},
        {0x7FB3, "_%NOT_"},
        {0x7FEF, "_%CELLIF_("},
        {0x45, nullptr},
        {0x28, nullptr},
        {0x84, nullptr},
        {0x7F3B, nullptr},
        {0xE551, nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        EXPECT_EQ(AppendCalcToken(out, c.code), c.token != nullptr) << std::hex << c.code;
        EXPECT_EQ(out, std::string("<") + (c.token ? c.token : "")) << std::hex << c.code;
    }
}

TEST(ConversionEntries, CalcBytesToTokens)
{
    struct Case {
        const char* bytes;
        bool ok;
        const char* tokens;
    };
    const Case cases[] = {
        {"31 0F 32", true, "1_E_2"}, // the exponent code
        {"31 45 32", true, "1E2"},   // the letter E
        {"7F 3A 37 2C 32 29", true, "_%MOD_(7,2)"},
        {"04 31", true,
         "\xE6\x4B"
         "1"},                    // display text of a code below 0x80
        {"31 00 32", true, "12"}, // the zero code has an empty display text
        {"31 84 32", false, "1"}, // above 0x7F without a token; "1" stays
        {"31 7F", false, "1"},    // lead byte last: 7F00, which has no token
        {"", true, ""},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Tokens(c.bytes, &ok), c.tokens) << c.bytes;
        EXPECT_EQ(ok, c.ok) << c.bytes;
    }
    std::string out = "kept";
    EXPECT_TRUE(CalcBytesToTokens(out, nullptr, 0));
    EXPECT_EQ(out, "kept");
}

TEST(ConversionEntries, BalanceParentheses)
{
    struct Case {
        const char* tokens;
        bool ok;
        const char* balanced;
    };
    const Case cases[] = {
        {"((1)", true, "((1))"}, {"(1", true, "(1)"}, {"1", true, "1"},
        {"", true, ""},          {")(", false, ")("}, {"(1))(", false, "(1))("},
    };
    for (const Case& c : cases) {
        std::string tokens = c.tokens;
        EXPECT_EQ(BalanceParentheses(tokens), c.ok) << c.tokens;
        EXPECT_EQ(tokens, c.balanced);
    }
}

TEST(ConversionEntries, EmptyFormulas)
{
    const ExcelStringEnglish english;
    FormulaData toSheet;
    EXPECT_EQ(ConvertFormulaToSheet(toSheet, &english), CONV_E_NOT_CONVERTIBLE);

    FormulaData toCalc = CellWithBytes("old");
    EXPECT_EQ(ConvertFormulaToCalc(toCalc, &english), CONV_E_NOT_CONVERTIBLE);
    EXPECT_EQ(toCalc.GetLength(), 0u); // a failed result is stored too: empty
}

TEST(ConversionEntries, ResultLengthLimit)
{
    const ExcelStringEnglish english;
    // "11" then "+1" 126 times: 254 calculator bytes.
    std::string formula = "11";
    for (int i = 0; i < 126; ++i)
        formula += "+1";
    FormulaData fits = CellWithFormula(formula, 1, 1);
    EXPECT_EQ(ConvertFormulaToCalc(fits, &english), CONV_OK);
    EXPECT_EQ(fits.GetLength(), 254u);

    FormulaData tooLong = CellWithFormula("1" + formula, 1, 1);
    tooLong.SetBytes(reinterpret_cast<const uint8_t*>("\x31"), 1);
    EXPECT_EQ(ConvertFormulaToCalc(tooLong, &english), CONV_E_TOO_LONG);
    EXPECT_EQ(Hex(tooLong), "31");

    // A result outside the sheet is stored with its "?" marks.
    FormulaData outside = CellWithFormula("R1C27+1", 1, 1);
    EXPECT_EQ(ConvertFormulaToCalc(outside, &english), CONV_E_OUTSIDE_SHEET);
    EXPECT_EQ(Hex(outside), "3F 24 31 89 31");
}

TEST(ConversionEntries, MissingTablesLeaveTheCellUntouched)
{
    FormulaData cell = CellWithBytes(Bytes("31 89 32"));
    cell.text = "R1C1";
    cell.row = 2;
    cell.column = 3;
    EXPECT_EQ(ConvertFormulaToSheet(cell, nullptr), CONV_E_NO_NAME_TABLE);
    EXPECT_EQ(ConvertFormulaToCalc(cell, nullptr), CONV_E_NO_NAME_TABLE);
    EXPECT_EQ(cell.text, "R1C1");
    EXPECT_EQ(Hex(cell), "31 89 32");

    std::string out = "kept";
    EXPECT_EQ(ConvertCalcToSpreadsheet("1", out, nullptr), CONV_E_NO_NAME_TABLE);
    EXPECT_EQ(ConvertSpreadsheetToCalc("1", out, 1, 1, nullptr), CONV_E_NO_NAME_TABLE);
    EXPECT_EQ(out, "kept");
}

TEST(ConversionEntries, ExceptionsBecomeInternalFailures)
{
    const ThrowingTable broken;
    FormulaData toSheet = CellWithBytes(Bytes("81 33 30")); // sin 30 reads a name
    toSheet.text = "old";
    EXPECT_EQ(ConvertFormulaToSheet(toSheet, &broken), CONV_E_INTERNAL);
    EXPECT_EQ(toSheet.text, "old");

    FormulaData toCalc = CellWithFormula("R1C1", 1, 1);
    EXPECT_EQ(ConvertFormulaToCalc(toCalc, &broken), CONV_E_INTERNAL);

    // The converters recover: the next conversions with a sound table work.
    const ExcelStringEnglish english;
    EXPECT_EQ(ConvertFormulaToSheet(toSheet, &english), CONV_OK);
    EXPECT_EQ(toSheet.text, "SIN(30)");
    EXPECT_EQ(ConvertFormulaToCalc(toCalc, &english), CONV_OK);
    EXPECT_EQ(Hex(toCalc), "24 41 24 31");
}

// The spreadsheet-to-calculator grammar is built from the table's names: a table with
// other contents gets a grammar of its own.
TEST(ConversionEntries, GrammarFollowsTheTable)
{
    ExcelStringEnglish renamed;
    renamed.SetName("SUMME", 5);
    FormulaData cell = CellWithFormula("SUMME(R1C1:R2C1)", 1, 1);
    EXPECT_EQ(ConvertFormulaToCalc(cell, &renamed), CONV_OK);
    EXPECT_EQ(Hex(cell), "7F E9 24 41 24 31 3A 24 41 24 32 29");

    const ExcelStringEnglish english;
    EXPECT_EQ(ConvertFormulaToCalc(cell, &english), CONV_E_NOT_CONVERTIBLE);
    renamed.SetName("SUM", 5);
    cell.text = "SUM(R1C1:R2C1)";
    EXPECT_EQ(ConvertFormulaToCalc(cell, &renamed), CONV_OK);
}

// A conversion that failed half-way leaves entries behind; the next one starts clean.
TEST(ConversionEntries, EachConversionStartsClean)
{
    const ExcelStringEnglish english;
    std::string out;
    EXPECT_EQ(ConvertCalcToSpreadsheet("_%MOD_(1,2", out, &english), CONV_E_NOT_CONVERTIBLE);
    EXPECT_EQ(ConvertCalcToSpreadsheet("3", out, &english), CONV_OK);
    EXPECT_EQ(out, "3");
    EXPECT_EQ(ConvertSpreadsheetToCalc("MOD(1,2", out, 1, 1, &english), CONV_E_NOT_CONVERTIBLE);
    EXPECT_EQ(ConvertSpreadsheetToCalc("R[5", out, 1, 1, &english), CONV_E_NOT_CONVERTIBLE);
    EXPECT_EQ(ConvertSpreadsheetToCalc("3", out, 1, 1, &english), CONV_OK);
    EXPECT_EQ(out, "3");
}
