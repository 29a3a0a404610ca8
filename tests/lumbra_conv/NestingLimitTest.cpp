// Formulas nested beyond the converters' limit are refused before the grammars recurse,
// so no input from outside can exhaust the stack: every case runs on a thread with a
// 1 MiB stack, the deepest accepted ones included.
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "ExcelStringEnglish.h"
#include "FormulaConversion.h"
#include "FormulaDataGroup.h"
#include "ParseSYLK.h"

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>

using namespace ConvTest;

namespace {

constexpr size_t kLimit = kMaxFormulaNesting;
constexpr size_t kCopyLimit = 0xFFFF; // the most a calculator copy may carry

std::string Repeat(const std::string& piece, size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Runs the work on a thread of its own with a 1 MiB stack and waits for it.
void OnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t(1) << 20), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

} // namespace

TEST(NestingLimit, CalculatorFormulas)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t status;
    };
    const std::string open = Bytes("28");
    const Case cases[] = {
        {"brackets at the limit", Repeat(open, kLimit) + "1", CONV_OK},
        {"brackets one above", Repeat(open, kLimit + 1) + "1", CONV_E_NOT_CONVERTIBLE},
        {"two-argument calls at the limit",
         Repeat(Bytes("7F 3A 31 2C"), kLimit - 1) + Bytes("7F 3A 31 2C 31"), CONV_OK},
        // The deepest accepted shapes need most of the stack per level.
        {"negated brackets at the limit", Repeat(Bytes("87 28"), kLimit) + "1", CONV_OK},
        {"signed brackets at the limit", Repeat(Bytes("2D 28"), kLimit) + "1", CONV_OK},
        {"bracketed roots at the limit", Repeat(Bytes("32 B8 28"), kLimit / 2) + "1", CONV_OK},
        {"bracketed roots one above", Repeat(Bytes("32 B8 28"), kLimit / 2 + 1) + "1",
         CONV_E_NOT_CONVERTIBLE},
        {"prefix functions at the limit", Repeat(Bytes("86"), kLimit) + "2", CONV_OK},
        {"prefix functions one above", Repeat(Bytes("86"), kLimit + 1) + "2", CONV_E_NOT_CONVERTIBLE},
        {"prefix calls one above", Repeat(Bytes("86 28"), kLimit + 1) + "2", CONV_E_NOT_CONVERTIBLE},
        {"powers of negations at the limit", "2" + Repeat(Bytes("A8 87 32"), kLimit), CONV_OK},
        {"powers of negations one above", "2" + Repeat(Bytes("A8 87 32"), kLimit + 1),
         CONV_E_NOT_CONVERTIBLE},
        {"flat sum of many calls", Repeat(Bytes("86 32 89"), 300) + "2", CONV_OK},
        {"40,001 bytes", Repeat(open, 20000) + "1" + Repeat(Bytes("29"), 20000), CONV_E_NOT_CONVERTIBLE},
        {"a whole copy of brackets", Repeat(open, kCopyLimit), CONV_E_NOT_CONVERTIBLE},
    };
    OnSmallStack([&] {
        const ExcelStringEnglish english;
        for (const Case& c : cases) {
            FormulaData cell = CellWithBytes(c.bytes);
            cell.text = "before";
            EXPECT_EQ(ConvertFormulaToSheet(cell, &english), c.status) << c.name;
            if (c.status != CONV_OK)
                EXPECT_EQ(cell.text, "before") << c.name;
        }
    });
}

TEST(NestingLimit, SpreadsheetFormulas)
{
    struct Case {
        const char* name;
        std::string formula;
        uint32_t status;
    };
    const Case cases[] = {
        {"brackets at the limit", Repeat("(", kLimit) + "1" + Repeat(")", kLimit), CONV_OK},
        {"brackets one above", Repeat("(", kLimit + 1) + "1" + Repeat(")", kLimit + 1),
         CONV_E_NOT_CONVERTIBLE},
        {"calls at the limit", Repeat("TAN(", kLimit) + "1" + Repeat(")", kLimit), CONV_OK},
        {"two-argument calls at the limit", Repeat("OR(1,", kLimit) + "1" + Repeat(")", kLimit), CONV_OK},
        {"calls one above", Repeat("TAN(", kLimit + 1) + "1" + Repeat(")", kLimit + 1),
         CONV_E_NOT_CONVERTIBLE},
        {"a whole copy of brackets", Repeat("(", kCopyLimit), CONV_E_NOT_CONVERTIBLE},
    };
    OnSmallStack([&] {
        const ExcelStringEnglish english;
        for (const Case& c : cases) {
            std::string bytes = "before";
            EXPECT_EQ(ConvertSpreadsheetToCalc(c.formula, bytes, 1, 1, &english), c.status) << c.name;
        }
    });
}

// A SYLK cell is converted like any formula: too deep a one is a cell that does not
// convert, and the cells beside it still do.
TEST(NestingLimit, SylkCell)
{
    const std::string text =
        "ID;PWXL;N;E\r\nF;P0;FG0G;X1\r\nC;X1;Y1;E" + Repeat("(", kCopyLimit) + "\r\nC;X2;Y1;E1+2\r\nE\r\n";
    OnSmallStack([&] {
        FormulaDataGroup group;
        ParseSYLK parser;
        ASSERT_TRUE(parser.Parse(&group, text.data(), uint32_t(text.size())));
        ASSERT_EQ(group.GetCount(), 2);
        const ExcelStringEnglish english;
        EXPECT_EQ(ConvertFormulaToCalc(*group.GetAt(0), &english), CONV_E_NOT_CONVERTIBLE);
        EXPECT_EQ(ConvertFormulaToCalc(*group.GetAt(1), &english), CONV_OK);
    });
}
