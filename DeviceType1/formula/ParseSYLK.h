#pragma once
// Reads the cells with formulas out of SYLK clipboard data, as spreadsheet programs
// write it, in two dialects:
// - R1C1 ("ID;PWXL;"): R1C1 formulas with English function names, cells at their
//   source-sheet positions; the cells are read from the first "F" record on;
// - A1 ("ID;PCALCOOO32", the office suite on Linux): A1 formulas with the source
//   sheet's addresses and English names, cells at positions relative to the copied
//   range; every "C" record is read, and a text value does not end its record. A cell
//   of an array formula (its first cell has the formula in an "M" field, the others of
//   its range an "I" field) is marked as one, without a formula: the calculator has no
//   array formulas.
#include "FormulaDataGroup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SylkDialect { None, R1C1, A1 };

// The dialect of SYLK text by its header; None when it is not SYLK this reader knows.
SylkDialect SylkDialectOf(const char* text, size_t length);

class ParseSYLK {
public:
    virtual ~ParseSYLK();

    // Reads up to length bytes of text, or up to its first zero byte when that comes
    // first. TRUE: the group holds the cell records in their order, with the least row
    // and column as origin ((0, 0) without cells). FALSE for data that is not SYLK, which
    // leaves the group untouched, or when memory runs out. Each cell keeps its value;
    // escape sequences go from formulas, and in values ESC, blank, ":" (a line break in
    // the cell) becomes a blank.
    virtual bool Parse(FormulaDataGroup* group, const char* text, uint32_t length);

    // The fields of one record: a field ends at a single ";", a doubled ";;" stands for
    // one ";" inside the field, and empty fields are dropped.
    static std::vector<std::string> SplitFields(std::string_view record);
};
