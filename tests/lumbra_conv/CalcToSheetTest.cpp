// Calculator formulas into spreadsheet text: the worked examples, the grammar's edge
// cases and the faults the converter guards against.
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "CtoEConverterState.h"
#include "FormulaConversion.h"
#include "RetryingCtoEGrammar.h"

#include <gtest/gtest.h>

using namespace ConvTest;

namespace {

struct TokenCase {
    const char* tokens;
    const char* expected; // nullptr: not convertible
    uint32_t status;
};

void ExpectTokens(const TokenCase& c, const ExcelString& names)
{
    std::string out = "unchanged";
    const uint32_t status = ConvertCalcToSpreadsheet(c.tokens, out, &names);
    EXPECT_EQ(status, c.status) << c.tokens;
    EXPECT_EQ(out, c.expected ? c.expected : "unchanged") << c.tokens;
}

} // namespace

TEST(CalcToSheet, WorkedExamplesFromTokens)
{
    const TokenCase cases[] = {
        {"_%MINUS_2^2", "-(2^2)", CONV_OK},
        {"2_PI_", "2*PI()", CONV_OK},
        {"A1/2_PI_", "A1/(2*PI())", CONV_W_RELATIVE_REFERENCE},
        {"3_XROOT_8", "8^(1/3)", CONV_OK},
        {"(1+2)_^2_", "(1+2)^2", CONV_OK},
        {"1_FRACTION_2+3", "1/2+3", CONV_OK},
        {"1.5_E__%MINUS_3", "1.5*10^-3", CONV_OK},
        {"_E_3", "10^3", CONV_OK},
        {"_%LOGAB_(2,8)", "LOG(8,2)", CONV_OK},
        {"_%RNDFIX_($A$1)", "ROUND($A$1,0)", CONV_OK},
        {"_%RNDFIX_($A$1,2)", "ROUND($A$1,2)", CONV_OK},
        {"_%GCD_(12,18,24)", "GCD(12,18,24)", CONV_OK},
        {"1<2_AND_3>2", "AND(1<2,3>2)", CONV_OK},
        {"_%CELLSUM_(A$1:$B$3)", "SUM(A$1:$B$3)", CONV_W_RELATIVE_REFERENCE},
        {"_%SIN_30_^2_", "SIN(30^2)", CONV_OK},
    };
    const ExcelStringEnglish english;
    for (const TokenCase& c : cases)
        ExpectTokens(c, english);
}

TEST(CalcToSheet, GrammarEdgeCases)
{
    const TokenCase cases[] = {
        {"1 +2", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"1_FRACTION_2_FRACTION_3", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_E_12", "10^12", CONV_OK},
        {"_E_123", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"5.", nullptr, CONV_E_NOT_CONVERTIBLE},
        {".5", ".5", CONV_OK},
        {"_RAN_3", "RAND()*3", CONV_OK},
        {"_RAN_34", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_PI_2", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"Z999", "Z999", CONV_W_RELATIVE_REFERENCE},
        {"A", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"1<2<3", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_%CELLSUM_(1,2)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_%CELLIF_(1,2)", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_%CELLIF_(A1>0,1,2)", "IF(A1>0,1,2)", CONV_W_RELATIVE_REFERENCE},
        {"--3", "--3", CONV_OK},
        {"2^-3", "2^-3", CONV_OK},
        {"2^3^4", "2^3^4", CONV_OK},
        {"2^_%SIN_30", "2^SIN(30)", CONV_OK},
        {"$A$1_%SIN_30", "$A$1*SIN(30)", CONV_OK},
        {"2(3)", "2*(3)", CONV_OK},
        {"3A1", "3*A1", CONV_W_RELATIVE_REFERENCE},
        {"_%SIN_(30)", "SIN((30))", CONV_OK},
        {"2_PERMUT_3", "PERMUT(2,3)", CONV_OK},
        {"1_OR_2_AND_3", "OR(1,AND(2,3))", CONV_OK},
        {"_%10^__%MINUS_2", "10^-2", CONV_OK},
        {"8_%QBRT_", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_%QBRT_8", "8^(1/3)", CONV_OK},
        {"3!", "FACT(3)", CONV_OK},
        {"_%MOD_(7,2)", "MOD(7,2)", CONV_OK},
        {"", nullptr, CONV_E_NOT_CONVERTIBLE},
    };
    const ExcelStringEnglish english;
    for (const TokenCase& c : cases)
        ExpectTokens(c, english);
}

namespace {

struct BytesCase {
    const char* bytes;
    const char* tokens;   // nullptr: no token text
    const char* expected; // nullptr: not convertible
    uint32_t status;
};

} // namespace

TEST(CalcToSheet, WorkedExamplesFromBytes)
{
    const BytesCase cases[] = {
        {"32 A9 81 33 30 89 24 41 24 31", "2*_%SIN_30+$A$1", "2*SIN(30)+$A$1", CONV_OK},
        {"28 41 31 89 32", "(A1+2", "(A1+2)", CONV_W_RELATIVE_REFERENCE},
        {"7F 3A 37 2C 32 29", "_%MOD_(7,2)", "MOD(7,2)", CONV_OK},
        {"29 32 28", ")2(", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"E5 41", nullptr, nullptr, CONV_E_NOT_CONVERTIBLE},
    };
    const ExcelStringEnglish english;
    for (const BytesCase& c : cases) {
        const std::string bytes = Bytes(c.bytes);
        std::string tokens;
        const bool tokenised =
            CalcBytesToTokens(tokens, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        EXPECT_EQ(tokenised, c.tokens != nullptr) << c.bytes;
        if (c.tokens)
            EXPECT_EQ(tokens, c.tokens);

        FormulaData cell = CellWithBytes(bytes);
        cell.text = "old";
        EXPECT_EQ(ConvertFormulaToSheet(cell, &english), c.status) << c.bytes;
        EXPECT_EQ(cell.text, c.expected ? c.expected : "old") << c.bytes;
    }
}

TEST(CalcToSheet, CommaDecimalLanguage)
{
    const TokenCase cases[] = {
        {"1.5", "1,5", CONV_OK},
        {"_%MOD_(7.5,2)", "MOD(7,5;2)", CONV_OK},
        {"_%RNDFIX_($A$1)", "ROUND($A$1;0)", CONV_OK},
        {"_%RNDFIX_($A$1,2)", "ROUND($A$1;2)", CONV_OK},
        {"_%CELLIF_($A$1>0,1.5,2)", "IF($A$1>0;1,5;2)", CONV_OK},
        {"1.5_E_3", "1,5*10^3", CONV_OK},
        {"_%LOGAB_(2,8)", "LOG(8;2)", CONV_OK},
    };
    const CommaTable comma;
    for (const TokenCase& c : cases)
        ExpectTokens(c, comma);
}

// ROUND's digits replace the separator and the "0" of the partial call; taking back a
// fixed two bytes would break every separator longer than one byte.
TEST(CalcToSheet, RoundDigitsWithLongSeparators)
{
    struct Case {
        const char* separator;
        const char* expected;
    };
    const Case cases[] = {
        {"; ", "ROUND($A$1; 2)"},
        {"\xEF\xBC\x8C", "ROUND($A$1\xEF\xBC\x8C"
                         "2)"}, // full-width comma in UTF-8
        {",", "ROUND($A$1,2)"},
    };
    for (const Case& c : cases) {
        ExcelStringEnglish names;
        names.SetName(c.separator, 42);
        ExpectTokens({"_%RNDFIX_($A$1,2)", c.expected, CONV_OK}, names);
    }
}

// A code 0x5C reaches the token text as a backslash; it must not pass for an operand
// after "^", "_XROOT_" or "_FRACTION_".
TEST(CalcToSheet, BackslashIsNoOperand)
{
    const ExcelStringEnglish english;
    FormulaData cell = CellWithBytes(Bytes("32 A8 5C"));
    EXPECT_EQ(ConvertFormulaToSheet(cell, &english), CONV_E_NOT_CONVERTIBLE);
    EXPECT_EQ(cell.text, "");
    for (const char* tokens : {"2^\\", "2_XROOT_\\", "1_FRACTION_\\", "\\"})
        ExpectTokens({tokens, nullptr, CONV_E_NOT_CONVERTIBLE}, english);
}

// A name that the host's table lacks fails the conversion instead of writing the
// table's placeholder into the formula; names the formula does not use do not matter.
TEST(CalcToSheet, MissingNameFailsOnlyWhereUsed)
{
    ExcelString partial;
    const ExcelStringEnglish english;
    for (int id = 0; id < 45; ++id) {
        if (id != 21 && id != 41)
            partial.SetName(english.GetName(id), id);
    }
    const TokenCase cases[] = {
        {"_%SIN_30", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"1.5", nullptr, CONV_E_NOT_CONVERTIBLE},
        {"_%COS_30", "COS(30)", CONV_OK},
        {"1+2", "1+2", CONV_OK},
    };
    for (const TokenCase& c : cases)
        ExpectTokens(c, partial);
}

namespace {

std::string Repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace

// Parsing an operand in full before looking at its first token doubles the work at
// every nested level; these must finish as quickly as flat formulas.
TEST(CalcToSheet, DeeplyNestedFormulasConvert)
{
    struct Case {
        std::string bytes;
        std::string expected; // empty: not convertible
    };
    const Case cases[] = {
        {Repeat(Bytes("31 89 28"), 83) + "1", Repeat("1+(", 83) + "1" + Repeat(")", 83)},
        {Repeat(Bytes("31 28"), 124) + "1", Repeat("1*(", 124) + "1" + Repeat(")", 124)},
        {Repeat(Bytes("86 28"), 124) + "2", Repeat("SQRT((", 124) + "2" + Repeat("))", 124)},
        {Repeat(Bytes("32 A8 7F 86 28"), 49) + "2,", ""},
        {Repeat(Bytes("2B 28"), 124) + "2", Repeat("+(", 124) + "2" + Repeat(")", 124)},
    };
    const ExcelStringEnglish english;
    for (const Case& c : cases) {
        ASSERT_GE(c.bytes.size(), 245u);
        FormulaData cell = CellWithBytes(c.bytes);
        const uint32_t status = ConvertFormulaToSheet(cell, &english);
        EXPECT_EQ(status, c.expected.empty() ? CONV_E_NOT_CONVERTIBLE : CONV_OK) << Hex(c.bytes);
        EXPECT_EQ(cell.text, c.expected);
    }
}

// A prefix function's operand stops before an operator whose operand fails; every
// enclosing loop then meets the same operator again. With the failure nested inside,
// trying it afresh each time would double the work per level.
TEST(CalcToSheet, FailedOperandsAreNotParsedAgain)
{
    // 5 xroot cos 5 xroot NormSDist( ... 1,  nested 40 times.
    const std::string bytes = Repeat(Bytes("35 B8 82 35 B8 FB"), 40) + Bytes("31 2C");
    const ExcelStringEnglish english;
    FormulaData cell = CellWithBytes(bytes);
    EXPECT_EQ(ConvertFormulaToSheet(cell, &english), CONV_E_NOT_CONVERTIBLE);

    // The same shape converts when the innermost operand is sound.
    FormulaData sound = CellWithBytes(Repeat(Bytes("35 B8 82 35 B8 FB"), 3) + "1");
    EXPECT_EQ(ConvertFormulaToSheet(sound, &english), CONV_OK);
    EXPECT_EQ(sound.text,
              "COS(NORMSDIST(COS(NORMSDIST(COS(NORMSDIST(1)^(1/5))^(1/5))^(1/5))^(1/5))^(1/5))^(1/5)");
    std::string tokens;
    ASSERT_TRUE(CalcBytesToTokens(tokens, sound.GetBytes(), sound.GetLength()));
    ASSERT_TRUE(BalanceParentheses(tokens));
    std::string retrying;
    EXPECT_EQ(ConvertWithRetryingRules(tokens, retrying, &english), CONV_OK);
    EXPECT_EQ(retrying, sound.text);
}

// The linear rules give what the retrying ones give, on every formula that converts and
// on those that do not.
TEST(CalcToSheet, LinearRulesMatchRetryingRules)
{
    const char* const formulas[] = {
        "_%MINUS_2^2",
        "2_PI_",
        "A1/2_PI_",
        "3_XROOT_8",
        "(1+2)_^2_",
        "1_FRACTION_2+3",
        "1.5_E__%MINUS_3",
        "_%SIN_30_^2_",
        "2(3)(4)",
        "2_%SIN_30_%COS_60",
        "$A$1_%SIN_30",
        "3A1B2",
        "2_PI__RAN_",
        "2_RAN_3",
        "2^-3",
        "2^_%SIN_30",
        "2^_%RNDFIX_(2^_%RNDFIX_(2,",
        "1+(1+(1+(1))",
        "1(1(1(1)))",
        "-+-3",
        "2^3^4",
        "1_FRACTION__%MINUS_2",
        "4_XROOT__%SQRT_16",
        "2_PERMUT_3_COMBIN_4",
        "1<2_AND_3>2_OR_1",
        "_%GCD_(1,2)_%LCM_(3,4)",
        "_%CELLSUM_(A1:B2)_PI_",
        "A1:B2",
        "2_%10^_3!",
        "_%ABS_-2_^2_",
        "_E_-3",
        "5_E_--12",
        "1.2.3",
        "2^",
        "(",
        "2_XROOT_A1_FRACTION_3",
    };
    const ExcelStringEnglish english;
    for (const char* formula : formulas) {
        std::string tokens = formula;
        ASSERT_TRUE(BalanceParentheses(tokens)) << formula;
        std::string linear = "none";
        std::string retrying = "none";
        const uint32_t linearStatus = ConvertCalcToSpreadsheet(tokens, linear, &english);
        const uint32_t retryingStatus = ConvertWithRetryingRules(tokens, retrying, &english);
        EXPECT_EQ(linearStatus, retryingStatus) << formula;
        EXPECT_EQ(linear, retrying) << formula;
    }
}
