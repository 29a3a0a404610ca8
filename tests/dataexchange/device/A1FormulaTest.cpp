/*
 * Tests three parsers of copied sheet data: ConvertA1FormulaToR1C1 rewrites A1-style references as
 * the R1C1 form relative to a source cell, ParseLinkOrigin reads the top-left cell of a link's
 * range, and SylkDialectOf tells from a SYLK header whether its formulas are A1 or R1C1. The
 * converter takes the cell's row and column, with 0 for an unknown place, and leaves its output
 * untouched whenever it returns CONV_E_NOT_CONVERTIBLE.
 */
#include "A1Formula.h"
#include "ConvStatus.h"
#include "ParseSYLK.h"

#include <gtest/gtest.h>

namespace {

TEST(A1Formula, RewritesReferencesRelativeToTheSourceCell)
{
    struct Case {
        const char* a1;
        int64_t row, column; // the cell's place in the source sheet; 0: unknown
        const char* r1c1;    // null: not convertible
    };
    // Example: "A1+B1" in row 1, column 3 puts column A at offset 1-3, giving C[-2], and the same
    // row gives a bare R. An absolute $B$1 becomes R1C2, and ';' between arguments becomes ','.
    const Case cases[] = {
        {"A1+B1", 1, 3, "RC[-2]+RC[-1]"},
        {"SUM(A1:A3)", 2, 3, "SUM(R[-1]C[-2]:R[1]C[-2])"},
        {"A1*$B$1", 3, 3, "R[-2]C[-2]*R1C2"},
        {"A$1+$A1", 16, 3, "R1C[-2]+R[-15]C1"},
        {"IF(A1>2;A1^2;-A1)", 4, 3, "IF(R[-3]C[-2]>2,R[-3]C[-2]^2,-R[-3]C[-2])"},
        {"LOG10(A1)", 1, 1, "LOG10(RC)"},                         // a name before "(" is no reference
        {"A4&\"x;y\"\"A1\"", 14, 3, "R[-10]C[-2]&\"x;y\"\"A1\""}, // texts stay as they are
        {"sum(a1)", 1, 1, "sum(a1)"},                             // lower case is no reference
        {"ABCD1+_A1+A1_", 1, 1, "ABCD1+_A1+A1_"},                 // parts of longer names
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", 1, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"},
        {"2.5E3+1.5", 1, 1, "2.5E3+1.5"},
        {"XFD1048576", 1, 1, "R[1048575]C[16383]"},
        {"MOD(7;2)", 0, 0, "MOD(7,2)"},
        {"$A$1*2", 0, 0, "R1C1*2"},
        {"\"#REF!\"", 1, 1, "\"#REF!\""},
        {"XFE1", 1, 1, nullptr}, // column 16385
        {"A1048577", 1, 1, nullptr},
        {"A0", 1, 1, nullptr},
        {"$#REF!.A1*2", 13, 3, nullptr},
        {"#REF!", 1, 1, nullptr},
        {"$Sheet2.A1", 1, 1, nullptr},
        {"'My sheet'.A1", 1, 1, nullptr},
        {"SHEET2.$B$3", 1, 1, nullptr},
        {"A1+1", 0, 0, nullptr}, // relative without a known place
        {"$A1", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The sentinel shows that a refused formula leaves out unchanged.
        std::string out = "unchanged";
        const uint32_t status = ConvertA1FormulaToR1C1(c.a1, c.row, c.column, out);
        if (c.r1c1) {
            EXPECT_EQ(status, CONV_OK) << c.a1;
            EXPECT_EQ(out, c.r1c1) << c.a1;
        } else {
            EXPECT_EQ(status, CONV_E_NOT_CONVERTIBLE) << c.a1;
            EXPECT_EQ(out, "unchanged") << c.a1;
        }
    }
}

TEST(A1Formula, LinkNamesTheRangesTopLeftCell)
{
    using namespace std::string_view_literals;
    struct Case {
        std::string_view link;
        int64_t row, column; // 0: no origin
    };
    // A link is a row of zero-separated fields, and the third holds the range. The origin is its
    // top-left cell even when the corners are reversed, as "C16:B2" gives row 2, column 2. Dollar
    // signs and a quoted sheet name with a doubled quote are accepted.
    const Case cases[] = {
        {"soffice\0test.ods\0Sheet1.A1:C5\0calc:extref\0\0"sv, 1, 1},
        {"soffice\0test.ods\0Sheet1.B2:C16\0calc:extref\0\0"sv, 2, 2},
        {"soffice\0/x/y.ods\0'Q1.2024''s'.$D$7\0\0"sv, 7, 4},
        {"soffice\0t.ods\0Sheet1.C16:B2\0"sv, 2, 2},
        {"soffice\0t.ods\0$Sheet1.$XFD$1048576\0"sv, 1048576, 16384},
        {"soffice\0t.ods\0Sheet1.XFE1\0"sv, 0, 0},
        {"soffice\0t.ods\0Sheet1.A1:C\0"sv, 0, 0},
        {"soffice\0t.ods\0Sheet1.A1x\0"sv, 0, 0},
        {"soffice\0t.ods\0'Sheet.A1\0"sv, 0, 0}, // the quote never closes: no range
        {"soffice\0t.ods"sv, 0, 0},
        {""sv, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<LinkOrigin> origin = ParseLinkOrigin(c.link);
        if (c.row == 0) {
            EXPECT_FALSE(origin) << c.link;
            continue;
        }
        ASSERT_TRUE(origin) << c.link;
        EXPECT_EQ(origin->row, c.row) << c.link;
        EXPECT_EQ(origin->column, c.column) << c.link;
    }
}

TEST(SylkDialect, TheHeaderNamesTheDialect)
{
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        SylkDialect dialect;
    };
    // After "ID;P" only the exact program name counts, followed by a line end, ';' or the end of
    // the text, and case matters. Text after the first zero is ignored.
    const Case cases[] = {
        {"ID;PWXL;N;E\r\nE\r\n"sv, SylkDialect::R1C1},
        {"ID;PCALCOOO32\r\nC;X1;Y1;EA1\r\n"sv, SylkDialect::A1},
        {"ID;PCALCOOO32\nE\n"sv, SylkDialect::A1},
        {"ID;PCALCOOO32;N;E\r\n"sv, SylkDialect::A1},
        {"ID;PCALCOOO32"sv, SylkDialect::A1},
        {"ID;PCALCOOO32\0garbage"sv, SylkDialect::A1}, // text ends at its first zero
        {"ID;PCALCOOO321\r\n"sv, SylkDialect::None},   // another program's name
        {"ID;PCALCOOO3"sv, SylkDialect::None},
        {"ID;PWXL;"sv, SylkDialect::None}, // nothing after the header
        {"id;pcalcooo32\r\n"sv, SylkDialect::None},
        {"\0ID;PCALCOOO32"sv, SylkDialect::None},
        {""sv, SylkDialect::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SylkDialectOf(c.text.data(), c.text.size()), c.dialect) << c.text;
    // A null pointer gives None whatever length is passed.
    EXPECT_EQ(SylkDialectOf(nullptr, 20), SylkDialect::None);
    // The office suite's text is read as far as the length goes, not to a zero after it.
    EXPECT_EQ(SylkDialectOf("ID;PCALCOOO32X", 13), SylkDialect::A1);
}

} // namespace
