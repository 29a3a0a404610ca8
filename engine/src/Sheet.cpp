/*
 * Keeps the 5 x 20 cells as entered in m_cells and their computed values in m_values, both indexed
 * row by row. SetFromCodes sorts typed input into a kind; Recalculate runs Resolve on every cell,
 * which evaluates formulas depth first through Evaluator and a per-pass state array that catches
 * cycles. DisplayCodes and EditCodes read back the value and the source. Values change only in
 * Recalculate and Clear, so after Set or SetFromCodes a caller must recalculate before reading
 * values. ShiftReferences rewrites the references in a formula by offsets.
 */
#include "Sheet.h"

#include "KeyCodes.h"

namespace jorn {

namespace {
// These are what At and ValueAt return for positions outside the sheet, so callers get an empty
// cell instead of an out-of-range read.
const Sheet::Cell kEmptyCell{};
const Sheet::Value kEmptyValue{};

enum : uint8_t { Unvisited = 0, InProgress = 1, Done = 2 };
} // namespace

const Sheet::Cell& Sheet::At(int column, int row) const
{
    // The index is (row - 1) * 5 + column - 1, so C2 is 7.
    return Contains(column, row) ? m_cells[Index(column, row)] : kEmptyCell;
}

void Sheet::Set(int column, int row, Cell cell)
{
    if (Contains(column, row))
        m_cells[Index(column, row)] = std::move(cell);
}

// A leading "=" is stripped and the rest is kept unparsed. A number is stored only as a double, so
// its typed form is lost and EditCodes formats it again.
void Sheet::SetFromCodes(int column, int row, std::span<const uint16_t> codes)
{
    Cell cell;
    double number = 0;
    if (codes.empty()) {
        cell.kind = Kind::Empty;
    } else if (codes[0] == '=') {
        cell.kind = Kind::Formula;
        cell.codes.assign(codes.begin() + 1, codes.end());
    } else if (Evaluator::ParseNumber(codes, number)) {
        cell.kind = Kind::Number;
        cell.number = number;
    } else {
        cell.kind = Kind::Text;
        cell.codes.assign(codes.begin(), codes.end());
    }
    Set(column, row, std::move(cell));
}

void Sheet::Clear()
{
    m_cells = {};
    m_values = {};
}

bool Sheet::IsEmpty() const
{
    for (const Cell& cell : m_cells)
        if (cell.kind != Kind::Empty)
            return false;
    return true;
}

// Gives the value of one cell to a formula that refers to it. Empty cells give 0, and text cells
// give Ref so that formulas cannot compute with them. For A1 "=B1" and B1 "=A1", A1 is marked in
// progress and evaluates B1, which reaches A1 again and gets Ref, so B1 is stored with that error.
EvalResult Sheet::Resolve(int column, int row, std::array<uint8_t, Columns * Rows>& state)
{
    EvalResult result;
    if (!Contains(column, row)) {
        result.error = EvalError::Ref;
        return result;
    }
    const size_t i = Index(column, row);
    if (state[i] == InProgress) {
        result.error = EvalError::Ref; // circular
        return result;
    }
    // A finished cell is reused, so each cell is evaluated at most once per pass however many
    // formulas refer to it.
    if (state[i] == Done) {
        const Value& v = m_values[i];
        result.error = v.isText ? EvalError::Ref : v.error;
        result.value = v.number;
        return result;
    }
    const Cell& cell = m_cells[i];
    Value value;
    switch (cell.kind) {
    case Kind::Empty:
        break;
    case Kind::Number:
        value.number = cell.number;
        break;
    case Kind::Text:
        value.isText = true;
        break;
    case Kind::Formula: {
        state[i] = InProgress;
        Evaluator::Context context;
        // The lambda captures state by reference, so nested references share this pass; the depth
        // stays within 100 cells, because a cell already in progress cannot be entered again.
        context.cells = [this, &state](int c, int r) { return Resolve(c, r, state); };
        const EvalResult r = Evaluator::Evaluate(cell.codes, context);
        value.error = r.error;
        value.number = r.value;
        break;
    }
    }
    m_values[i] = value;
    state[i] = Done;
    result.error = value.isText ? EvalError::Ref : value.error;
    result.value = value.number;
    return result;
}

void Sheet::Recalculate()
{
    // Every pass starts with all cells unvisited, so values from an earlier pass are all computed
    // again.
    std::array<uint8_t, Columns * Rows> state{};
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column)
            Resolve(column, row, state);
}

const Sheet::Value& Sheet::ValueAt(int column, int row) const
{
    return Contains(column, row) ? m_values[Index(column, row)] : kEmptyValue;
}

Codes Sheet::DisplayCodes(int column, int row) const
{
    const Cell& cell = At(column, row);
    const Value& value = ValueAt(column, row);
    switch (cell.kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return cell.codes;
    case Kind::Number:
        return Evaluator::NumberCodes(cell.number);
    case Kind::Formula:
        // Only formulas can show ERR; a number cell shows its own number, not the stored value.
        if (value.error != EvalError::None)
            return CodesFromAscii("ERR");
        return Evaluator::NumberCodes(value.number);
    }
    return {};
}

Codes Sheet::EditCodes(int column, int row) const
{
    const Cell& cell = At(column, row);
    switch (cell.kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return cell.codes;
    case Kind::Number:
        return Evaluator::NumberCodes(cell.number);
    case Kind::Formula: {
        Codes codes{'='};
        codes.insert(codes.end(), cell.codes.begin(), cell.codes.end());
        return codes;
    }
    }
    return {};
}

// Walks the formula once. A reference is an optional "$", a letter A to Z or "@", an optional "$"
// and digits; everything else is copied unchanged. With offsets 1 and 1, "A1+$B2" becomes
// "B2+$B3".
Codes Sheet::ShiftReferences(std::span<const uint16_t> formula, int columnOffset, int rowOffset)
{
    Codes out;
    size_t i = 0;
    auto isLetter = [](uint16_t c) { return (c >= 'A' && c <= 'Z') || c == '@'; };
    auto isDigit = [](uint16_t c) { return c >= '0' && c <= '9'; };
    while (i < formula.size()) {
        // A reference: [$]letter[$]digits, not glued to a preceding letter or digit.
        size_t j = i;
        // A letter directly after a letter or digit does not start a reference, so "AB1" is copied
        // unchanged.
        const bool previousJoins = i > 0 && (isLetter(formula[i - 1]) || isDigit(formula[i - 1]));
        bool absColumn = false, absRow = false;
        if (j < formula.size() && formula[j] == '$') {
            absColumn = true;
            ++j;
        }
        if (!previousJoins && j < formula.size() && isLetter(formula[j])) {
            const uint16_t letter = formula[j];
            size_t k = j + 1;
            if (k < formula.size() && formula[k] == '$') {
                absRow = true;
                ++k;
            }
            if (k < formula.size() && isDigit(formula[k])) {
                long row = 0;
                while (k < formula.size() && isDigit(formula[k])) {
                    // The row is capped at 1000000, so a long run of digits cannot overflow.
                    row = std::min<long>(row * 10 + (formula[k] - '0'), 1000000);
                    ++k;
                }
                long column = letter == '@' ? 0 : letter - 'A' + 1;
                if (!absColumn)
                    column += columnOffset;
                if (!absRow)
                    row += rowOffset;
                if (absColumn)
                    out.push_back('$');
                // "@" counts as column 0. Columns outside 1 to 26 are written as "@" and rows
                // below 0 as 0, so A1 shifted by -1 column becomes "@1".
                out.push_back(column >= 1 && column <= 26 ? uint16_t('A' + column - 1) : uint16_t('@'));
                if (absRow)
                    out.push_back('$');
                for (char ch : std::to_string(std::max<long>(row, 0)))
                    out.push_back(uint8_t(ch));
                i = k;
                continue;
            }
        }
        out.push_back(formula[i]);
        ++i;
    }
    return out;
}

// There is no range check; columns 1 to 26 give the letters A to Z.
std::u32string Sheet::ReferenceName(int column, int row)
{
    std::u32string name(1, char32_t(U'A' + column - 1));
    for (char ch : std::to_string(row))
        name += char32_t(ch);
    return name;
}

} // namespace jorn
