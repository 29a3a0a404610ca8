/*
 * Collects the calculator's formula cells on a copy and lays converted formulas out as a table on
 * a paste. On copy, CollectFormulas walks the calculator's formula area and converts each "=" cell
 * into the group at its 1-based row and column. RewriteWithFormulas then puts the converted
 * formulas in place of those cells in the value text. On paste in the A1 dialect,
 * SubstituteFormulaValues must run while the cells still carry copied-range positions, and so
 * before PlaceAtSource moves them to the source sheet. PasteFormulas then converts each cell,
 * setting its failed flag, and writes the table through TableWriter, which counts bytes even past
 * capacity so the caller learns the size it needs.
 */
#include "CellFormulas.h"

#include "CalcString.h"
#include "ConvStatus.h"
#include "FormulaConversion.h"

#include <climits>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kTabCode = 9;
constexpr uint8_t kCarriageReturnCode = 13;
constexpr uint8_t kEqualsCode = '=';

using Position = std::pair<int64_t, int64_t>; // row, column

// A status with the top bit set abandons the whole operation rather than failing one cell.
bool IsAbandoned(uint32_t status)
{
    return (status & 0x80000000u) != 0;
}

// Rebuilds cell text (cells by tab, rows by CR LF), asking replace for each cell at its
// 1-based row and column; nullopt keeps the cell.
std::u16string ReplaceCells(
    std::u16string_view text,
    const std::function<std::optional<std::u16string>(int row, int column, std::u16string_view cell)>&
        replace)
{
    std::u16string out;
    out.reserve(text.size());
    int row = 1;
    int column = 1;
    size_t cellStart = 0;
    // Each cell is handed over with the row and column current when its separator is met. For
    // "a\tb\r\nc" the cells are (1,1) "a", (1,2) "b" and (2,1) "c".
    auto endCell = [&](size_t end) {
        const std::u16string_view cell = text.substr(cellStart, end - cellStart);
        if (std::optional<std::u16string> replaced = replace(row, column, cell))
            out += *replaced;
        else
            out += cell;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t') {
            endCell(i);
            out.push_back(u'\t');
            ++column;
            cellStart = i + 1;
        } else if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            endCell(i);
            out += u"\r\n";
            ++row;
            column = 1;
            cellStart = i + 2;
            ++i;
        }
    }
    // The piece after the last separator is a cell too, so a text ending in CR LF also asks about
    // an empty cell at the start of the next row.
    endCell(text.size());
    return out;
}

// The cells of the group that hold a formula (array formulas included), by place; the
// first one at a place wins.
std::map<Position, FormulaData*> FormulaCells(FormulaDataGroup& group, bool convertedOnly)
{
    std::map<Position, FormulaData*> cells;
    for (int i = 0; i < group.GetCount(); ++i) {
        FormulaData* cell = group.GetAt(uint32_t(i));
        // Empty non-array cells carry no formula. With convertedOnly, cells the conversion refused
        // are left out as well.
        if ((cell->text.empty() && !cell->arrayFormula) || (convertedOnly && cell->failed))
            continue;
        // emplace keeps the entry already at a position, so a later duplicate is ignored.
        cells.emplace(Position(cell->row, cell->column), cell);
    }
    return cells;
}

// One cell's conversion for a paste: the status that fails the cell, CONV_OK, or an
// abandoning status.
uint32_t ConvertPastedCell(FormulaData& cell, SylkDialect dialect, bool knownSource,
                           const ExcelString& english)
{
    // The length is checked before the A1 rewrite and again after it, because the R1C1 text can be
    // longer than the A1 text.
    if (cell.text.size() > kMaxSheetFormulaLength)
        return CONV_E_NOT_CONVERTIBLE;
    if (dialect == SylkDialect::A1) {
        std::string r1c1;
        // Only a cell at its known source position gets a base. A base of 0 makes every relative
        // part fail, since a base below 1 means the position is unknown.
        const uint32_t rewritten = knownSource
                                       ? ConvertA1FormulaToR1C1(cell.text, cell.row, cell.column, r1c1)
                                       : ConvertA1FormulaToR1C1(cell.text, 0, 0, r1c1);
        if (rewritten != CONV_OK)
            return rewritten;
        if (r1c1.size() > kMaxSheetFormulaLength)
            return CONV_E_NOT_CONVERTIBLE;
        // The cell's text is replaced only when both the rewrite and the length check succeed. Any
        // other dialect goes straight to ConvertFormulaToCalc with the text it has.
        cell.text = std::move(r1c1);
    }
    return ConvertFormulaToCalc(cell, &english);
}

// The most serious failure so far: not convertible before too long before outside.
uint32_t Worse(uint32_t status, uint32_t failure)
{
    // The ranking is not convertible above too long above outside sheet above OK. For example,
    // OUTSIDE_SHEET followed by TOO_LONG gives TOO_LONG, and TOO_LONG followed by OUTSIDE_SHEET
    // stays TOO_LONG. Any other failure value leaves the status as it is.
    if (failure == CONV_E_NOT_CONVERTIBLE)
        return failure;
    if (failure == CONV_E_TOO_LONG)
        return (status == CONV_OK || status == CONV_E_OUTSIDE_SHEET) ? failure : status;
    if (failure == CONV_E_OUTSIDE_SHEET)
        return status == CONV_OK ? failure : status;
    return status;
}

// Writes pieces into area while they fit below capacity, counting all of them.
class TableWriter {
public:
    TableWriter(uint8_t* area, int capacity) : m_area(area), m_capacity(capacity) {}
    void Put(const uint8_t* bytes, size_t length)
    {
        // The strict "<" keeps at least one byte free for the closing zero. Because the count only
        // grows, once one piece is skipped no later piece is written, yet the count still reaches
        // the table's full size.
        if (m_count + int64_t(length) < m_capacity)
            std::copy(bytes, bytes + length, m_area + m_count);
        m_count += int64_t(length);
    }
    void Put(uint8_t byte) { Put(&byte, 1); }
    int64_t Count() const { return m_count; }

private:
    uint8_t* m_area;
    int64_t m_capacity;
    int64_t m_count = 0;
};

} // namespace

bool CollectFormulas(FormulaDataGroup& group, const uint8_t* area, int length, const ExcelString* names,
                     uint8_t* relativeRefs)
{
    // The group is emptied and its origin reset before anything else, so even an empty or null
    // area leaves a (1, 1) group.
    group.RemoveAll();
    group.SetOriginRow(1);
    group.SetOriginCol(1);
    if (relativeRefs)
        *relativeRefs = 0;
    if (!area || length <= 0)
        return true;
    const size_t end = CalcStr::LengthN(area, size_t(length));
    // One code at i: two bytes after a lead byte (one at the very end), else one.
    auto codeLength = [&](size_t i) -> size_t { return CalcStr::IsLeadByte(area[i]) && i + 1 < end ? 2 : 1; };

    int32_t row = 1;
    int32_t column = 1;
    bool cellStart = true;
    for (size_t i = 0; i < end;) {
        const size_t step = codeLength(i);
        if (step == 1 && area[i] == kEqualsCode && cellStart) {
            size_t cellEnd = i + 1;
            // Only single-byte codes end a cell, so a tab or CR value in the second byte of a
            // two-byte code is not taken as a separator.
            while (cellEnd < end && !(codeLength(cellEnd) == 1 &&
                                      (area[cellEnd] == kTabCode || area[cellEnd] == kCarriageReturnCode)))
                cellEnd += codeLength(cellEnd);
            // A lone "=" adds no cell but still uses up its position.
            if (cellEnd > i + 1) {
                auto cell = std::make_unique<FormulaData>();
                cell->row = row;
                cell->column = column;
                cell->SetBytes(area + i + 1, uint32_t(cellEnd - i - 1));
                const uint32_t status = ConvertFormulaToSheet(*cell, names);
                if (IsAbandoned(status)) {
                    if (relativeRefs)
                        *relativeRefs = 0;
                    // Cells added before the abandoning one remain in the group.
                    return false;
                }
                if (status == CONV_W_RELATIVE_REFERENCE && relativeRefs)
                    *relativeRefs = 1;
                // A refused cell stays in the group with its failed flag set. FormulaCells with
                // convertedOnly then skips it, so its value text is kept.
                if (status == CONV_E_NOT_CONVERTIBLE)
                    cell->failed = 1;
                group.Add(std::move(cell));
            }
            cellStart = false;
            // The tab or CR that ended the formula is handled by the next pass, which advances the
            // column or row. For "1\t=A1\r\n=B2" the formulas land at (1,2) and (2,1).
            i = cellEnd;
            continue;
        }
        cellStart = false;
        if (step == 1 && area[i] == kTabCode) {
            ++column;
            cellStart = true;
        } else if (step == 1 && area[i] == kCarriageReturnCode) {
            ++row;
            column = 1;
            cellStart = true;
        }
        i += step;
    }
    return true;
}

std::u16string RewriteWithFormulas(std::u16string_view text, FormulaDataGroup& group)
{
    const std::map<Position, FormulaData*> formulas = FormulaCells(group, true);
    if (formulas.empty())
        return std::u16string(text);
    // Text cell (r, c) maps to group position (r + origin row - 1, c + origin column - 1). With
    // origin (5,3), text cell (1,1) looks up (5,3).
    const int64_t rowBase = group.GetOriginRow() - 1;
    const int64_t columnBase = group.GetOriginCol() - 1;
    return ReplaceCells(text, [&](int row, int column, std::u16string_view) -> std::optional<std::u16string> {
        const auto found = formulas.find(Position(row + rowBase, column + columnBase));
        if (found == formulas.end())
            return std::nullopt;
        return u"=" + Utf8ToUtf16(found->second->text);
    });
}

void SubstituteFormulaValues(std::u16string& text, FormulaDataGroup& group)
{
    // Refused cells are included here, so a formula the conversion rejects still gives its SYLK
    // value to the text.
    const std::map<Position, FormulaData*> formulas = FormulaCells(group, false);
    if (formulas.empty())
        return;
    text = ReplaceCells(text,
                        [&](int row, int column, std::u16string_view cell) -> std::optional<std::u16string> {
                            // Only a cell that shows a formula is replaced. Positions are compared
                            // directly, without the group's origin.
                            if (!cell.starts_with(u"=") && !cell.starts_with(u"{="))
                                return std::nullopt;
                            const auto found = formulas.find(Position(row, column));
                            if (found == formulas.end())
                                return std::nullopt;
                            return Utf8ToUtf16(found->second->value);
                        });
}

void PlaceAtSource(FormulaDataGroup& group, const std::optional<LinkOrigin>& origin)
{
    if (!origin)
        return;
    std::vector<std::unique_ptr<FormulaData>> placed;
    int originRow = INT32_MAX;
    int originColumn = INT32_MAX;
    for (int i = 0; i < group.GetCount(); ++i) {
        const FormulaData* cell = group.GetAt(uint32_t(i));
        // A cell at (2,3) in the copied range with origin row 10 and column 4 moves to (11,6).
        const int64_t row = int64_t(cell->row) + origin->row - 1;
        const int64_t column = int64_t(cell->column) + origin->column - 1;
        // Positions that do not fit in the cell's 32-bit row or column, or fall below 1, are
        // dropped.
        if (row < 1 || row > INT32_MAX || column < 1 || column > INT32_MAX)
            continue;
        auto moved = std::make_unique<FormulaData>(*cell);
        moved->row = int32_t(row);
        moved->column = int32_t(column);
        // The new origin is the smallest placed row and column, which RewriteWithFormulas uses as
        // its offset.
        originRow = std::min(originRow, moved->row);
        originColumn = std::min(originColumn, moved->column);
        placed.push_back(std::move(moved));
    }
    group.RemoveAll();
    if (placed.empty())
        return;
    for (auto& cell : placed)
        group.Add(std::move(cell));
    group.SetOriginRow(originRow);
    group.SetOriginCol(originColumn);
}

int PasteFormulas(FormulaDataGroup& group, SylkDialect dialect, bool knownSource, const ExcelString& english,
                  const TableShape& shape, uint8_t* area, int* capacity, int* originRow, int* originColumn)
{
    if (originRow)
        *originRow = 0;
    if (originColumn)
        *originColumn = 0;
    // Without a capacity there is nowhere to report a size, so nothing is done and the origin
    // outputs stay 0.
    if (!capacity)
        return kFormulaPasteOk;
    if (!area || *capacity <= 0 || dialect == SylkDialect::None) {
        *capacity = 0;
        return kFormulaPasteOk;
    }

    uint32_t status = CONV_OK;
    bool abandoned = false;
    // The loop stops at the first abandoning result, leaving later cells unconverted.
    for (int i = 0; i < group.GetCount() && !abandoned; ++i) {
        FormulaData& cell = *group.GetAt(uint32_t(i));
        if (cell.arrayFormula) {
            // The calculator has no array formulas: the cell keeps the value the copy
            // carries.
            cell.failed = 1;
            status = Worse(status, CONV_E_NOT_CONVERTIBLE);
            continue;
        }
        // A cell with no text keeps whatever failed flag it already had.
        if (cell.text.empty())
            continue;
        // An error value says nothing about the formula: the conversion decides.
        cell.failed = 0;
        const uint32_t result = ConvertPastedCell(cell, dialect, knownSource, english);
        if (IsAbandoned(result)) {
            abandoned = true;
        } else if (result != CONV_OK) {
            cell.failed = 1;
            status = Worse(status, result);
        }
    }
    // area is not written on this path, only *capacity is set to 0.
    if (group.IsEmpty() || abandoned) {
        *capacity = 0;
        return kFormulaPasteFailed;
    }

    // The value table starts where the first cell stands, less the empty rows and cells
    // that come before it in the text.
    const FormulaData& first = *group.GetAt(0);
    // For example, a first cell at (4,2) under a text that starts with one CR LF and one tab gives
    // a table starting at (3,1).
    const int64_t tableRow = int64_t(first.row) - shape.leadingLineEnds;
    const int64_t tableColumn = int64_t(first.column) - shape.leadingTabs;
    if (tableRow < 1 || tableColumn < 1) {
        // The text and the SYLK data disagree: no formula can be placed.
        *capacity = 0;
        area[0] = 0;
        return kFormulaPasteFailed;
    }
    const int64_t lastRow = tableRow + shape.rows - 1;
    const int64_t lastColumn = tableColumn + shape.columns - 1;

    std::map<Position, const FormulaData*> placed;
    for (int i = 0; i < group.GetCount(); ++i) {
        const FormulaData* cell = group.GetAt(uint32_t(i));
        if (cell->failed || cell->GetLength() == 0)
            continue;
        if (cell->row > lastRow || cell->column < tableColumn || cell->column > lastColumn ||
            cell->row < tableRow) {
            // Assigning directly is the same as Worse here, since not convertible is already the
            // highest rank.
            status = CONV_E_NOT_CONVERTIBLE; // a formula with no place in the table
            continue;
        }
        // The first convertible cell at a position wins.
        placed.emplace(Position(cell->row, cell->column), cell);
    }

    TableWriter table(area, *capacity);
    // Every row and column of the shape is written, empty cells included. A 2×2 table with one
    // formula at its second cell of the first row becomes "\t=<codes>", then CR, then "\t".
    for (int64_t row = tableRow; row <= lastRow; ++row) {
        if (row > tableRow)
            table.Put(kCarriageReturnCode);
        for (int64_t column = tableColumn; column <= lastColumn; ++column) {
            if (column > tableColumn)
                table.Put(kTabCode);
            const auto found = placed.find(Position(row, column));
            if (found != placed.end()) {
                table.Put(kEqualsCode);
                table.Put(found->second->GetBytes(), found->second->GetLength());
            }
        }
    }
    const int64_t count = table.Count();
    // needed counts the closing zero, capped at INT_MAX. An empty table needs 0.
    const int needed = count > 0 ? int(std::min<int64_t>(count + 1, INT_MAX)) : 0;
    // When count equals capacity the zero no longer fits, so this case is reported as too small as
    // well.
    if (count >= *capacity) {
        area[0] = 0;
        *capacity = needed;
        return kFormulaPasteAreaTooSmall;
    }
    area[count] = 0;
    if (originRow)
        *originRow = int(tableRow);
    if (originColumn)
        *originColumn = int(tableColumn);
    *capacity = needed;
    if (status == CONV_E_NOT_CONVERTIBLE || status == CONV_E_TOO_LONG)
        return kFormulaPasteNotConverted;
    return status == CONV_E_OUTSIDE_SHEET ? kFormulaPasteOutsideSheet : kFormulaPasteOk;
}
