/*
 * Tests the formula half of a cell paste. Run parses SYLK into a FormulaDataGroup. For A1-dialect
 * data it writes the formula values into the text and places the cells through the link, then has
 * PasteFormulas lay out a table of tabs and carriage returns in a guarded byte area. TableCells
 * reads that table back into a map from place to hex bytes, and the tests check the result code,
 * the origin, the capacity needed and which cells land. The last two tests run the reverse
 * direction: CollectFormulas reads a calculator area into a group, and RewriteWithFormulas puts
 * the formula text back over the values.
 */
#include "CellFormulas.h"
#include "ConvStatus.h"
#include "ExcelStringEnglish.h"
#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using namespace exchange;
using Place = std::pair<int, int>; // row, column of the formula table

// The cells of a formula table (tabs and carriage returns) that hold a formula: the
// bytes after their "=".
std::map<Place, std::string> TableCells(const uint8_t* area)
{
    // Places count from row 1, column 1. Only cells whose bytes begin with "=" enter the map, so
    // value cells and empty cells are absent and a test compares formulas alone.
    std::map<Place, std::string> cells;
    int row = 1, column = 1;
    std::string cell;
    // Closes the current cell. It runs at each tab, each carriage return and once more after the
    // loop, because the last cell has no separator after it and would otherwise be lost.
    auto end = [&] {
        if (!cell.empty() && cell[0] == '=')
            cells[{row, column}] = Hex(cell.substr(1));
        cell.clear();
    };
    // The area must end with a zero byte. Reading stops at the first zero, and there is no length
    // bound.
    for (const uint8_t* p = area; *p; ++p) {
        if (*p == 0x09) {
            end();
            ++column;
        } else if (*p == 0x0D) {
            end();
            // A carriage return starts the next row and resets the column. Any other byte, a line
            // feed included, becomes part of the cell.
            ++row;
            column = 1;
        } else {
            cell.push_back(char(*p));
        }
    }
    end();
    return cells;
}

// The office suite's text: LF line ends become CR LF as the clipboard reads them.
std::u16string OfficeText(const QByteArray& text)
{
    QByteArray crlf = text;
    // Every LF becomes CR LF, so a CR already in front of an LF would be followed by a second one.
    crlf.replace("\n", "\r\n");
    const QString unicode = QString::fromUtf8(crlf);
    // QString holds UTF-16 units, so its utf16() buffer copies straight into a u16string of size()
    // units.
    std::u16string out(reinterpret_cast<const char16_t*>(unicode.utf16()), size_t(unicode.size()));
    // Pads each row with tabs to the widest row and drops a trailing line end, so ShapeOf sees an
    // even grid.
    MakeRectangular(out);
    return out;
}

// Outputs of one Run. The origin starts at -1 so a test can tell whether PasteFormulas wrote it.
// capacity goes in as the area size and comes out as the bytes of the table, its zero included, or
// the bytes it would need.
struct Paste {
    int result = 0;
    int capacity = 0;
    int originRow = -1;
    int originColumn = -1;
    std::map<Place, std::string> cells;
    // The text after SubstituteFormulaValues, so a test can check the values that took the place
    // of formula text.
    std::u16string values;
};

class CellFormulas : public ::testing::Test {
protected:
    // The formula paste as the device runs it, over sylk and text (and a link for the
    // office suite's data), into an area of capacity bytes.
    Paste Run(const QByteArray& sylk, std::u16string text, std::optional<LinkOrigin> link = std::nullopt,
              int capacity = 4096)
    {
        FormulaDataGroup group;
        // SylkDialectOf only looks at the data. The dialect is kept only if the full parse into
        // group also succeeds; otherwise the paste goes ahead as if there were no SYLK.
        SylkDialect dialect = SylkDialectOf(sylk.constData(), size_t(sylk.size()));
        if (dialect != SylkDialect::None &&
            !ParseSYLK().Parse(&group, sylk.constData(), uint32_t(sylk.size())))
            dialect = SylkDialect::None;
        // Only A1-dialect data gets its values substituted and its cells placed. R1C1 data skips
        // both steps.
        if (dialect == SylkDialect::A1) {
            SubstituteFormulaValues(text, group);
            PlaceAtSource(group, link);
        }
        Paste paste;
        // Four guard bytes follow the capacity. The check after the paste fails the test if any of
        // them changed, which catches a write past the area.
        std::string area(size_t(capacity) + 4, '\x5A');
        paste.capacity = capacity;
        auto* bytes = reinterpret_cast<uint8_t*>(area.data());
        // The fourth argument is true for R1C1 data or when a link gives the source position.
        // Without either, formulas with relative references do not convert, as the unlinked half
        // of the second test shows.
        paste.result =
            PasteFormulas(group, dialect, dialect == SylkDialect::R1C1 || link.has_value(), m_english,
                          ShapeOf(text), bytes, &paste.capacity, &paste.originRow, &paste.originColumn);
        EXPECT_EQ(area.substr(size_t(capacity)), "\x5A\x5A\x5A\x5A") << "written past the area";
        // An area of zero bytes holds no table, so nothing is read from it.
        if (capacity > 0)
            paste.cells = TableCells(bytes);
        paste.values = text;
        return paste;
    }

    ExcelStringEnglish m_english;
};

// Header records shared by the hand-written cases. Each case appends its C records and the closing
// E record.
const QByteArray kHead = "ID;PWXL;N;E\r\nF;P0;FG0G;X1\r\n";

TEST_F(CellFormulas, OfficeRangeFromTheFirstCellPastesEveryFormula)
{
    // The text, SYLK and link fixtures all come from the same copy of A1:C5, and the link puts the
    // origin at row 1, column 1.
    const Paste paste = Run(Fixture("libreoffice_a1c5.slk"), OfficeText(Fixture("libreoffice_a1c5.txt")),
                            ParseLinkOrigin(Fixture("libreoffice_a1c5.link").toStdString()));
    EXPECT_EQ(paste.result, kFormulaPasteOk);
    EXPECT_EQ(paste.originRow, 1);
    EXPECT_EQ(paste.originColumn, 1);
    // Only the third column holds formulas. Each entry is the calculator bytes after that cell's
    // "=".
    const std::map<Place, std::string> expected = {
        {{1, 3}, "41 31 89 42 31"},
        {{2, 3}, "7F E9 41 31 3A 41 33 29"},
        {{3, 3}, "41 31 A9 24 42 24 31"},
        {{4, 3}, "7F EF 41 31 3E 32 2C 41 31 A8 32 2C 99 41 31 29"},
        {{5, 3}, "7F 86 41 32 B9 33 2C 32 29"},
    };
    EXPECT_EQ(paste.cells, expected);
    // The value table shows the formulas' values, not their text.
    EXPECT_EQ(Utf8(paste.values),
              "3\t4\t7\r\n2.5\t100\t-1.5\r\n-7\t0.00000015\t12\r\nhello\tsemi;colon\t9\r\n"
              "say \"hi\"\t42\t0.83");
}

TEST_F(CellFormulas, OfficeRangeElsewhereKeepsItsReferences)
{
    // B2:C16 as the office suite shows it with its formulas.
    std::u16string text = u"100\t=SUM(A1:A3)\r\n\t\r\n\tline1 line2\r\n\t\r\n\t\r\n\t=MOD(7,2)\r\n"
                          u"\t=POWER(2,POWER(3,2))\r\n\t\r\n\t\r\n\t\r\n\t\r\n\t=1/0\r\n\t=#REF!*2\r\n"
                          u"\t=A4&\"x;y\"\"\"\r\n\t=A$1+$A1";
    const QByteArray sylk = Fixture("libreoffice_b2c16.slk");
    // The link puts the origin at B2, and places count from it. The =SUM in the text's first row,
    // second column therefore lands at (1, 2).
    const Paste linked = Run(sylk, text, ParseLinkOrigin(Fixture("libreoffice_b2c16.link").toStdString()));
    EXPECT_EQ(linked.result, kFormulaPasteNotConverted) << "#REF! and & have no calculator form";
    EXPECT_EQ(linked.originRow, 2);
    EXPECT_EQ(linked.originColumn, 2);
    const std::map<Place, std::string> expected = {
        {{1, 2}, "7F E9 41 31 3A 41 33 29"}, {{6, 2}, "7F 3A 37 2C 32 29"},
        {{7, 2}, "32 A8 28 33 A8 32 29"},    {{12, 2}, "31 B9 30"},
        {{15, 2}, "41 24 31 89 24 41 31"},
    };
    // The formulas in rows 13 and 14 are missing, since they did not convert. The others still
    // land.
    EXPECT_EQ(linked.cells, expected);
    EXPECT_EQ(Utf8(linked.values.substr(0, 18)), "100\t-1.5\r\n\t\r\n\tline")
        << "values replace the formulas";
    EXPECT_NE(linked.values.find(u"\t0\r\n\t20\r\n\thellox;y\"\r\n\t6"), std::u16string::npos);

    // Without the link only formulas without relative references convert.
    const Paste unlinked = Run(sylk, text);
    EXPECT_EQ(unlinked.result, kFormulaPasteNotConverted);
    // Without a link the origin falls back to (1, 1). Only the three formulas with no cell
    // reference at all are kept; both =SUM(A1:A3) and =A$1+$A1 hold a relative part.
    EXPECT_EQ(unlinked.originRow, 1);
    EXPECT_EQ(unlinked.originColumn, 1);
    const std::map<Place, std::string> absolute = {
        {{6, 2}, "7F 3A 37 2C 32 29"}, {{7, 2}, "32 A8 28 33 A8 32 29"}, {{12, 2}, "31 B9 30"}};
    EXPECT_EQ(unlinked.cells, absolute);
}

TEST_F(CellFormulas, TheWorstFailureDecidesTheResult)
{
    struct Case {
        std::string records;
        int result;
    };
    // Each case is a list of SYLK records with the result expected for it. R[-5]C in row 1 points
    // at row 1 - 5 = -4, above the sheet. NotConverted outranks OutsideSheet whichever record
    // comes first, and a formula of 253 digits does not convert either.
    const Case cases[] = {
        {"C;Y1;X1;K1;ER1C2\r\n", kFormulaPasteOk},
        {"C;Y1;X1;K1;ER[-5]C\r\n", kFormulaPasteOutsideSheet},
        {"C;Y1;X1;K1;ER[-5]C\r\nC;Y1;X2;K1;EFOO(\r\n", kFormulaPasteNotConverted},
        {"C;Y1;X1;K1;EFOO(\r\nC;Y1;X2;K1;ER[-5]C\r\n", kFormulaPasteNotConverted},
        {"C;Y1;X1;K1;E" + std::string(253, '1') + "\r\n", kFormulaPasteNotConverted},
        // An error value does not lose the formula.
        {"C;Y1;X1;K#DIV/0!;E1/0\r\n", kFormulaPasteOk},
    };
    for (const Case& c : cases) {
        // For every case the text "1\t2" gives a one-row, two-column shape.
        const Paste paste = Run(kHead + c.records.c_str() + "E\r\n", u"1\t2");
        EXPECT_EQ(paste.result, c.result) << c.records;
        // Only successful cases promise exactly one laid-out cell. Failed cases are not checked
        // for cells.
        if (c.result == kFormulaPasteOk)
            EXPECT_EQ(paste.cells.size(), 1u) << c.records;
    }
}

TEST_F(CellFormulas, FormulasArePlacedByRowAndColumn)
{
    // Out of order, and one beyond the two columns of the values: the others still land.
    const Paste paste =
        Run(kHead + "C;Y1;X1;K1;E8\r\nC;Y2;X2;K1;E9\r\nC;Y1;X2;K1;ER1C1\r\nC;Y1;X5;K1;E7\r\nE\r\n",
            u"1\t2\r\n3\t4");
    EXPECT_EQ(paste.result, kFormulaPasteNotConverted) << "the formula without a place";
    const std::map<Place, std::string> expected = {{{1, 1}, "38"}, {{1, 2}, "24 41 24 31"}, {{2, 2}, "39"}};
    EXPECT_EQ(paste.cells, expected);
}

TEST_F(CellFormulas, TheTableStartsWhereTheTextAndTheSylkAgree)
{
    // A leading tab: the first SYLK cell (1, 2) stands in the text's second column.
    const Paste leading = Run(kHead + "C;Y1;X2;K1;E5\r\nE\r\n", u"\t5");
    // The origin column is the SYLK column minus the text column plus one: 2 - 2 + 1 = 1.
    EXPECT_EQ(leading.result, kFormulaPasteOk);
    EXPECT_EQ(leading.originRow, 1);
    EXPECT_EQ(leading.originColumn, 1);
    EXPECT_EQ(leading.cells, (std::map<Place, std::string>{{{1, 2}, "35"}}));

    // Text and SYLK disagree: the table would start before column 1.
    const Paste before = Run(kHead + "C;Y1;X1;K1;E5\r\nE\r\n", u"\t5");
    EXPECT_EQ(before.result, kFormulaPasteFailed);
    EXPECT_EQ(before.capacity, 0);
    EXPECT_EQ(before.originColumn, 0);
    EXPECT_TRUE(before.cells.empty());

    // A lone value at text (1, 1) that SYLK puts at Y2 X3 gives origin (2, 3). Without a link,
    // placement follows the SYLK coordinates.
    const Paste source = Run(kHead + "C;Y2;X3;K1;E5\r\nE\r\n", u"5");
    EXPECT_EQ(source.originRow, 2);
    EXPECT_EQ(source.originColumn, 3);
}

TEST_F(CellFormulas, ATooSmallAreaTellsTheSizeItNeeds)
{
    // One formula of 20 bytes in a table of 3 columns and 2 rows: "=", 20 bytes, four
    // tabs and a carriage return, and the zero.
    const QByteArray sylk = kHead + "C;Y1;X1;K1;ERC[1]+RC[1]+RC[1]+RC[1]+RC[1]+RC[1]+RC[1]\r\nE\r\n";
    const Paste small = Run(sylk, u"1\t2\t3\r\n4\t5\t6", std::nullopt, 10);
    EXPECT_EQ(small.result, kFormulaPasteAreaTooSmall);
    // The paste reports AreaTooSmall and returns 27 as the capacity it needs. A second paste with
    // exactly 27 then succeeds, so the count includes the zero.
    EXPECT_EQ(small.capacity, 27);
    // On failure the origin is written as 0, not left at the -1 that Paste starts with.
    EXPECT_EQ(small.originRow, 0);
    const Paste exact = Run(sylk, u"1\t2\t3\r\n4\t5\t6", std::nullopt, 27);
    EXPECT_EQ(exact.result, kFormulaPasteOk);
    EXPECT_EQ(exact.capacity, 27);
    EXPECT_EQ(exact.cells.at({1, 1}), "42 31 89 42 31 89 42 31 89 42 31 89 42 31 89 42 31 89 42 31");
}

TEST_F(CellFormulas, WithoutUsableSylkNothingIsLaidOut)
{
    // Data that is not SYLK is no error: the result is Ok and nothing is laid out.
    const Paste none = Run("not sylk", u"1");
    EXPECT_EQ(none.result, kFormulaPasteOk);
    EXPECT_EQ(none.capacity, 0);
    const Paste empty = Run(kHead + "E\r\n", u"1");
    // A header and an end record with no cells count as a failure, not as an empty success.
    EXPECT_EQ(empty.result, kFormulaPasteFailed);
    EXPECT_EQ(empty.capacity, 0);
    // Cells with K values but no E formula give a table of separators only. For two columns that
    // is one tab plus the zero, so the capacity is 2.
    const Paste valuesOnly = Run(kHead + "C;Y1;X1;K1\r\nC;Y1;X2;K2\r\nE\r\n", u"1\t2");
    EXPECT_EQ(valuesOnly.result, kFormulaPasteOk);
    EXPECT_EQ(valuesOnly.capacity, 2) << "a tab and the zero";
    EXPECT_TRUE(valuesOnly.cells.empty());
}

TEST(CellFormulaCopy, WalksTheAreaCodeByCode)
{
    ExcelStringEnglish english;
    FormulaDataGroup group;
    // relative is output only. Starting it at 7 shows that each call overwrites it: 1 when a
    // collected formula has relative references, 0 otherwise, as these cases show.
    uint8_t relative = 7;
    // "=A1+B1", tab, "2", CR, "=MOD(7,2)".
    const std::string area = Bytes("3D 41 31 89 42 31 09 32 0D 3D 7F 3A 37 2C 32 29");
    ASSERT_TRUE(CollectFormulas(group, reinterpret_cast<const uint8_t*>(area.data()), int(area.size()),
                                &english, &relative));
    EXPECT_EQ(relative, 1);
    ASSERT_EQ(group.GetCount(), 2);
    EXPECT_EQ(group.GetAt(0)->text, "A1+B1");
    // Rows and columns come from the tabs and carriage returns crossed. MOD(7,2) follows one
    // carriage return, so it is at row 2, column 1.
    EXPECT_EQ(group.GetAt(1)->row, 2);
    EXPECT_EQ(group.GetAt(1)->column, 1);
    EXPECT_EQ(group.GetAt(1)->text, "MOD(7,2)");
    // Each collected formula, with its "=", replaces the value at its row and column: 3 becomes
    // =A1+B1 and 1 becomes =MOD(7,2), while 2 stays.
    EXPECT_EQ(Utf8(RewriteWithFormulas(u"3\t2\r\n1", group)), "=A1+B1\t2\r\n=MOD(7,2)");

    // A tab, "=" or zero that is the second byte of a code neither ends a cell or the
    // area nor starts a formula: 1{7F09}=3, tab, If (F7 00), tab, =4, the end.
    const std::string tricky = Bytes("31 7F 09 3D 33 09 F7 00 09 3D 34 00 3D 35");
    relative = 7;
    // Each call starts the group afresh. The two formulas of the first area are gone, and only
    // cell 3's "=4" is collected; the "=5" after the ending zero is never read, and with no
    // reference relative drops to 0.
    ASSERT_TRUE(CollectFormulas(group, reinterpret_cast<const uint8_t*>(tricky.data()), int(tricky.size()),
                                &english, &relative));
    ASSERT_EQ(group.GetCount(), 1) << "the zero that starts a code ends the area";
    EXPECT_EQ(group.GetAt(0)->column, 3);
    EXPECT_EQ(group.GetAt(0)->text, "4");
    EXPECT_EQ(relative, 0);

    // The first cell's formula fails to convert. The call still returns true and keeps the formula
    // with failed set, while the trailing bare "=" is not collected.
    const std::string failing = Bytes("3D E5 41 09 3D");
    ASSERT_TRUE(CollectFormulas(group, reinterpret_cast<const uint8_t*>(failing.data()), int(failing.size()),
                                &english, &relative));
    ASSERT_EQ(group.GetCount(), 1) << "an \"=\" alone is no formula";
    EXPECT_TRUE(group.GetAt(0)->failed);
    EXPECT_EQ(Utf8(RewriteWithFormulas(u"x\t", group)), "x\t") << "a failed formula keeps the value";

    // Without a name table CollectFormulas returns false and reports relative as 0.
    EXPECT_FALSE(CollectFormulas(group, reinterpret_cast<const uint8_t*>(area.data()), int(area.size()),
                                 nullptr, &relative));
    EXPECT_EQ(relative, 0);
}

TEST(CellFormulaCopy, RewritingHasNoLengthLimit)
{
    ExcelStringEnglish english;
    FormulaDataGroup group;
    uint8_t relative = 0;
    // 300 times "1+", then "1": a formula far beyond 511 characters.
    std::string area = "=";
    // Each pass adds two bytes, "1" and "+". The area holds "=" plus 601 bytes of formula.
    for (int i = 0; i < 300; ++i)
        area += "1\x89";
    area += "1";
    ASSERT_TRUE(CollectFormulas(group, reinterpret_cast<const uint8_t*>(area.data()), int(area.size()),
                                &english, &relative));
    ASSERT_EQ(group.GetCount(), 1);
    ASSERT_FALSE(group.GetAt(0)->failed);
    const std::u16string rewritten = RewriteWithFormulas(u"301", group);
    // The value "301" is replaced by "=" plus 300 × 2 + 1 = 601 characters. The rewriting does not
    // cut the formula short.
    EXPECT_EQ(rewritten.size(), 1u + 601u);
}

} // namespace
