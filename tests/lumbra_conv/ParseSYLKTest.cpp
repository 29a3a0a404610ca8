// Reading formula cells out of SYLK clipboard data.
#include "ParseSYLK.h"
#include "ConvStatus.h"
#include "ConvTestUtil.h"
#include "FormulaConversion.h"
#include "FormulaDataGroup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace ConvTest;
using namespace std::string_literals;

namespace {

// A comparable snapshot of one parsed cell: its position, formula text and failed flag. With it, a
// whole group is checked by one EXPECT_EQ.
struct Cell {
    int32_t row;
    int32_t column;
    std::string formula;
    bool failed;
    bool operator==(const Cell&) const = default;
};

// Lets gtest print mismatching cell vectors readably.
std::ostream& operator<<(std::ostream& os, const Cell& c)
{
    return os << "(" << c.row << ", " << c.column << ", \"" << c.formula << "\""
              << (c.failed ? ", failed" : "") << ")";
}

// Copies the group's cells in index order; any nonzero failed value becomes true.
std::vector<Cell> CellsOf(FormulaDataGroup& group)
{
    std::vector<Cell> cells;
    for (int i = 0; i < group.GetCount(); ++i) {
        const FormulaData* cell = group.GetAt(uint32_t(i));
        cells.push_back({cell->row, cell->column, cell->text, cell->failed != 0});
    }
    return cells;
}

// A group that already holds one cell at (7, 7), to see what a parse leaves of it.
void PreFill(FormulaDataGroup& group)
{
    // The group is emptied first, so it holds exactly the marker cell even when it is reused
    // between parses.
    group.RemoveAll();
    auto* cell = new FormulaData;
    cell->row = 7;
    cell->column = 7;
    cell->text = "before";
    group.Add(cell);
    // An origin of (7, 7) shows whether a parse touched it. Failed parses keep it, while
    // successful ones replace it, with (0, 0) when no cell was read.
    group.SetOriginRow(7);
    group.SetOriginCol(7);
}

// Reads the whole file in binary mode so that CR LF pairs survive. A missing file yields an empty
// string, which the fixture test asserts against.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(LUMBRA_CONV_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ID record plus one format record; cells that come before the first F record are dropped, so
// the cases append their C records after this header.
const std::string kHead = "ID;PWXL;N;E\r\nF;P0;FG0G;X1\r\n";

} // namespace

TEST(ParseSYLK, Records)
{
    struct Case {
        const char* what;
        std::string text;
        bool result;
        std::vector<Cell> cells; // after a FALSE: the pre-filled cell
        // With no cells read, a successful parse leaves the origin at (0, 0).
        int originRow;
        int originColumn;
    };
    // In "running row and column", a C record without Y keeps the previous row and one without X
    // keeps the previous column. So "C;X4" lands at (3, 4) and "C;Y5" at (5, 4), and the origin is
    // the least of each: (3, 2).
    const Case cases[] = {
        {"8 bytes", "ID;PWXL;", false, {{7, 7, "before", false}}, 7, 7},
        {"no semicolon", "ID;PWXL\r\nF;X1\r\nC;Y1;X1;ER1C1", false, {{7, 7, "before", false}}, 7, 7},
        {"other dialect", "ID;PSCALC3\r\nF;X1\r\nC;Y1;X1;ER1C1", false, {{7, 7, "before", false}}, 7, 7},
        {"one cell",
         "ID;PWXL;N;E\r\nF;P0;FG0G;X1\r\nC;Y2;X3;K5;ER1C1*2\r\nE",
         true,
         {{2, 3, "R1C1*2", false}},
         2,
         3},
        {"LF line ends",
         "ID;PWXL;N;E\nF;P0;FG0G;X1\nC;Y2;X3;K5;ER1C1*2\nE\n",
         true,
         {{2, 3, "R1C1*2", false}},
         2,
         3},
        {"text value", kHead + "F;Y5;X1\r\nC;X4;K\"t\";ER1C1", true, {{5, 4, "", false}}, 5, 4},
        {"error value", kHead + "C;Y1;X2;K#N/A", true, {{1, 2, "", true}}, 1, 2},
        {"annotation",
         kHead + "C;Y1;X1;ER1C1;AComment\r\nC;Y2;X1;ER2C1",
         true,
         {{2, 1, "R2C1", false}},
         2,
         1},
        {"escapes",
         kHead + "C;Y1;X1;ER1C1\x1B :+1\r\nC;Y1;X2;E1\x1B:2\x1B",
         true,
         {{1, 1, "R1C1+1", false}, {1, 2, "1:2", false}},
         1,
         1},
        {"running row and column",
         kHead + "C;Y3;X2;ER1C1\r\nC;X4;E1\r\nC;Y5;E2",
         true,
         {{3, 2, "R1C1", false}, {3, 4, "1", false}, {5, 4, "2", false}},
         3,
         2},
        // ";;" is a ";" inside a field, not a field break.
        {";; in a formula",
         kHead + "C;Y1;X1;K0;EIF(RC[-1]>0,\"a;;X9\",\"b\")",
         true,
         {{1, 1, "IF(RC[-1]>0,\"a;X9\",\"b\")", false}},
         1,
         1},
        {";; in a text value", kHead + "C;Y1;X2;K\"a;;X9\";ER1C1", true, {{1, 2, "", false}}, 1, 2},
        // A record with a row or column outside 1 to INT32_MAX is skipped whole.
        {"X of 0", kHead + "F;Y1;X1\r\nC;Y2;X0;ER1C1\r\nC;Y3;E2", true, {{3, 1, "2", false}}, 3, 1},
        {"X of -1", kHead + "F;Y1;X1\r\nC;Y2;X-1;ER1C1\r\nC;Y3;E2", true, {{3, 1, "2", false}}, 3, 1},
        {"X too large",
         kHead + "F;Y1;X1\r\nC;Y2;X99999999999;ER1C1\r\nC;E2",
         true,
         {{1, 1, "2", false}},
         1,
         1},
        {"X of 20 digits",
         kHead + "F;Y1;X1\r\nC;Y2;X99999999999999999999;ER1C1\r\nC;E2",
         true,
         {{1, 1, "2", false}},
         1,
         1},
        {"Y of INT32_MAX", kHead + "C;Y2147483647;X1;E1", true, {{2147483647, 1, "1", false}}, 2147483647, 1},
        {"Y past INT32_MAX", kHead + "C;Y2147483648;X1;E1", true, {}, 0, 0},
        {"X not a number", kHead + "C;Y1;X1a;E1", true, {}, 0, 0},
        // The origin is the least row and column of the cells, wherever they are.
        {"far cells",
         kHead + "C;Y70000;X300;E1\r\nC;Y70001;X299;E2",
         true,
         {{70000, 300, "1", false}, {70001, 299, "2", false}},
         70000,
         299},
        {"embedded zero",
         kHead + "C;Y1;X1;E1\r\nC;Y2;X1;E2\0\r\nC;Y3;X1;E3"s,
         true,
         {{1, 1, "1", false}, {2, 1, "2", false}},
         1,
         1},
        {"no format record", "ID;PWXL;N;E\r\nC;Y1;X1;ER1C1\r\nE", true, {}, 0, 0},
        {"cells before the first format record",
         "ID;PWXL;N;E\r\nC;Y1;X1;E1\r\nF;Y1;X1\r\nC;Y2;X1;E2",
         true,
         {{2, 1, "2", false}},
         2,
         1},
        {"first cell without position",
         kHead.substr(0, 13) + "F;P0\r\nC;E1",
         true,
         {{256, 65536, "1", false}},
         256,
         65536},
    };
    // Every case starts from the pre-filled group. A false result must leave that cell and origin
    // untouched, and a true one must replace them.
    for (const Case& c : cases) {
        FormulaDataGroup group;
        PreFill(group);
        ParseSYLK parser;
        EXPECT_EQ(parser.Parse(&group, c.text.data(), uint32_t(c.text.size())), c.result) << c.what;
        // Cells with only a value have empty text. An error value such as "K#N/A" sets failed
        // instead.
        EXPECT_EQ(CellsOf(group), c.cells) << c.what;
        EXPECT_EQ(group.GetOriginRow(), c.originRow) << c.what;
        EXPECT_EQ(group.GetOriginCol(), c.originColumn) << c.what;
    }
}

TEST(ParseSYLK, LengthAndNullArguments)
{
    // Two cells follow the header, the first with formula "12".
    const std::string text = kHead + "C;Y1;X1;E12\r\nC;Y2;X1;E3";
    FormulaDataGroup group;
    ParseSYLK parser;
    // Only the given length is read, however long the buffer.
    ASSERT_TRUE(parser.Parse(&group, text.data(), uint32_t(kHead.size() + 10)));
    // The length ends 10 bytes past the header, which is exactly "C;Y1;X1;E1", so the formula is
    // cut to "1" and the second cell is never reached.
    EXPECT_EQ(CellsOf(group), (std::vector<Cell>{{1, 1, "1", false}}));

    // Refills the marker cell so that the two null-argument calls can be seen to leave it alone.
    PreFill(group);
    EXPECT_FALSE(parser.Parse(&group, nullptr, 100));
    EXPECT_FALSE(parser.Parse(nullptr, text.data(), uint32_t(text.size())));
    EXPECT_EQ(group.GetCount(), 1);
    // An index past the end gives nullptr.
    EXPECT_EQ(group.GetAt(1), nullptr);
}

TEST(ParseSYLK, SplitFields)
{
    // ";;" becomes a literal ";" inside its field. A final break adds no empty field: "Y1;;;"
    // splits into "Y1;" and the next field.
    EXPECT_EQ(ParseSYLK::SplitFields("C;Y1;;;X2;;;"), (std::vector<std::string>{"C", "Y1;", "X2;"}));
    // Empty input gives no fields at all.
    EXPECT_EQ(ParseSYLK::SplitFields(";;;"), (std::vector<std::string>{";"}));
    EXPECT_EQ(ParseSYLK::SplitFields(""), (std::vector<std::string>{}));
}

// The same cells whether the lines end with CR LF or, as on Linux clipboards, with LF.
TEST(ParseSYLK, FixtureInBothLineEnds)
{
    // The two fixtures hold the same cells and differ only in line ends.
    for (const char* name : {"cells.slk", "cells_lf.slk"}) {
        const std::string text = ReadFixture(name);
        ASSERT_FALSE(text.empty()) << name;
        FormulaDataGroup group;
        ParseSYLK parser;
        ASSERT_TRUE(parser.Parse(&group, text.data(), uint32_t(text.size()))) << name;
        const std::vector<Cell> expected = {
            {1, 1, "", false},         {1, 2, "RC[-1]*2", false},           {2, 1, "", false},
            {2, 2, "RC[-1]*2", false}, {3, 1, "SUM(R[-2]C:R[-1]C)", false}, {3, 2, "", false},
        };
        EXPECT_EQ(CellsOf(group), expected) << name;
        EXPECT_EQ(group.GetOriginRow(), 1);
        EXPECT_EQ(group.GetOriginCol(), 1);

        const ExcelStringEnglish english;
        // nullptr marks value-only cells, which have no formula to convert and are skipped; the
        // others list the expected calculator bytes in hex.
        const char* const bytes[] = {
            nullptr, "41 31 A9 32", nullptr, "41 32 A9 32", "7F E9 41 31 3A 41 32 29", nullptr};
        for (int i = 0; i < group.GetCount(); ++i) {
            FormulaData& cell = *group.GetAt(uint32_t(i));
            if (!bytes[i])
                continue;
            EXPECT_EQ(ConvertFormulaToCalc(cell, &english), CONV_OK) << name << " cell " << i;
            EXPECT_EQ(Hex(cell), bytes[i]) << name << " cell " << i;
        }
    }
}

// Cutting a formula at an escaped ";" would move the cell to the column named after the
// cut; the cell stays in place and its formula honestly fails to convert.
TEST(ParseSYLK, EscapedSemicolonStaysInTheFormula)
{
    const std::string text = kHead + "C;Y1;X1;K0;EIF(RC[-1]>0,\"a;;X9\",\"b\")\r\nE";
    FormulaDataGroup group;
    ParseSYLK parser;
    ASSERT_TRUE(parser.Parse(&group, text.data(), uint32_t(text.size())));
    ASSERT_EQ(group.GetCount(), 1);
    FormulaData& cell = *group.GetAt(0);
    // The "X9" inside the escaped string must not be read as a column field.
    EXPECT_EQ(cell.column, 1);
    const ExcelStringEnglish english;
    // The cell keeps its whole formula, and because that formula holds a quoted string it does not
    // convert.
    EXPECT_EQ(ConvertFormulaToCalc(cell, &english), CONV_E_NOT_CONVERTIBLE);
}

// The office suite writes an array formula in an "M" field of its first cell and an
// "I" field in the others of its range: both cells are marked, without a formula, and
// keep their values. The other dialect's records are read as they always were.
TEST(ParseSYLK, ArrayFormulaCellsAreMarkedInTheOfficeDialect)
{
    const std::string office = "ID;PCALCOOO32\nC;X1;Y1;K6;R2;C1;MLEN(B2:B3)\nC;X1;Y2;K11;I;R1;C1\n"
                               "C;X2;Y1;K3;ELEN(B3)\nE\n";
    FormulaDataGroup group;
    ParseSYLK parser;
    ASSERT_TRUE(parser.Parse(&group, office.data(), uint32_t(office.size())));
    ASSERT_EQ(group.GetCount(), 3);
    const bool marked[] = {true, true, false};
    const char* const values[] = {"6", "11", "3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group.GetAt(uint32_t(i))->arrayFormula, marked[i]) << i;
        EXPECT_EQ(group.GetAt(uint32_t(i))->value, values[i]) << i;
    }
    // Array cells carry no formula text. The ordinary E cell keeps its formula.
    EXPECT_EQ(CellsOf(group),
              (std::vector<Cell>{{1, 1, "", false}, {2, 1, "", false}, {1, 2, "LEN(B3)", false}}));

    const std::string windows = kHead + "C;Y1;X1;K6;MLEN(R2C2)\r\nE";
    // The same parser and group are reused. The count of 1 afterwards shows that Parse replaces
    // the earlier cells.
    ASSERT_TRUE(parser.Parse(&group, windows.data(), uint32_t(windows.size())));
    ASSERT_EQ(group.GetCount(), 1);
    // In the other dialect an M field does not mark the cell.
    EXPECT_FALSE(group.GetAt(0)->arrayFormula);
}

TEST(FormulaData, BytesAndClear)
{
    FormulaData cell = CellWithBytes("\x31\x32");
    cell.text = "R1C1";
    cell.row = 3;
    cell.failed = 1;
    cell.arrayFormula = true;
    // The copy is taken before the bytes change, so the check after SetBytes can show it holds its
    // own buffer.
    const FormulaData copy = cell;
    EXPECT_EQ(Hex(copy), "31 32");
    EXPECT_EQ(copy.text, "R1C1");
    // A length of 0 leaves no bytes, whatever the pointer.
    cell.SetBytes(reinterpret_cast<const uint8_t*>("x"), 0);
    EXPECT_EQ(cell.GetBytes(), nullptr);
    EXPECT_EQ(Hex(copy), "31 32"); // a deep copy
    // Clear resets text, row, the failed flag and the array flag together.
    cell.Clear();
    EXPECT_EQ(cell.text, "");
    EXPECT_EQ(cell.row, 0);
    EXPECT_EQ(cell.failed, 0);
    EXPECT_FALSE(cell.arrayFormula);
}
