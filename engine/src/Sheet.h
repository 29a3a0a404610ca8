#pragma once

// The calculator's spreadsheet: cells A1 to E20 holding numbers, texts or formulas ("="
// and codes). Every change is followed by a recalculation; circular references and
// references outside the sheet make a formula show "ERR".
#include "CodeString.h"
#include "Evaluator.h"

#include <array>

namespace jorn {

class Sheet {
public:
    static constexpr int Columns = 5; // A to E
    static constexpr int Rows = 20;

    enum class Kind : uint8_t { Empty = 0, Number = 1, Text = 2, Formula = 3 };
    struct Cell {
        Kind kind = Kind::Empty;
        double number = 0;
        Codes codes; // the text, or the formula without its "="
        bool operator==(const Cell&) const = default;
    };
    struct Value {
        EvalError error = EvalError::None;
        bool isText = false;
        double number = 0;
    };

    static bool Contains(int column, int row)
    {
        return column >= 1 && column <= Columns && row >= 1 && row <= Rows;
    }

    const Cell& At(int column, int row) const;
    void Set(int column, int row, Cell cell);
    // From what the user typed or pasted: "=..." a formula, a number, else a text; empty
    // clears the cell.
    void SetFromCodes(int column, int row, std::span<const uint16_t> codes);
    void Clear();
    bool IsEmpty() const;

    void Recalculate();
    const Value& ValueAt(int column, int row) const;

    // The value as shown: a number in the calculator's format, the text, or "ERR".
    Codes DisplayCodes(int column, int row) const;
    // What a user edits: "=formula", the number, or the text.
    Codes EditCodes(int column, int row) const;

    // Moves every reference part without $ by the offsets; a part that leaves the sheet is
    // written so that it can no longer be followed (column "@", row 0), which shows "ERR".
    static Codes ShiftReferences(std::span<const uint16_t> formula, int columnOffset, int rowOffset);

    static std::u32string ReferenceName(int column, int row);

    const std::array<Cell, Columns * Rows>& Cells() const { return m_cells; }

private:
    static size_t Index(int column, int row) { return size_t((row - 1) * Columns + (column - 1)); }
    EvalResult Resolve(int column, int row, std::array<uint8_t, Columns * Rows>& state);

    std::array<Cell, Columns * Rows> m_cells{};
    std::array<Value, Columns * Rows> m_values{};
};

} // namespace jorn
