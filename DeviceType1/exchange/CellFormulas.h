#pragma once
// The formulas of spreadsheet cells on their way through the clipboard, without the
// clipboard itself.
//
// Copy: the calculator hands the cells' values as text and their formulas in a second
// area laid out the same way (cells by tab 9, rows by carriage return 13, a formula cell
// "=" and codes). The formulas are collected and converted, then put in place of their
// cells' values.
//
// Paste: the SYLK cells (ParseSYLK) are converted and laid out as a formula table that
// matches the value table, from the origin on: cells by tab, rows by carriage return, a
// formula cell "=" and its codes.
#include "A1Formula.h"
#include "ClipText.h"
#include "FormulaDataGroup.h"
#include "ParseSYLK.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ExcelString;

// Results of a formula paste (the messages the program shows).
constexpr int kFormulaPasteOk = 0;
constexpr int kFormulaPasteNotConverted = 74;
constexpr int kFormulaPasteOutsideSheet = 75;
constexpr int kFormulaPasteAreaTooSmall = 76;
constexpr int kFormulaPasteFailed = -1;

// Longest spreadsheet formula handed to the converter, in bytes.
constexpr size_t kMaxSheetFormulaLength = 252;

// Walks the formula area (up to the zero that starts a code, or length bytes) code by
// code and converts each formula cell with names into the group, with its 1-based row
// and column; the group's origin is (1, 1). *relativeRefs becomes 1 when a converted
// formula has a relative reference. False, with *relativeRefs 0, when a conversion
// failed as a whole (no table, an internal failure): then no formula may be used.
bool CollectFormulas(FormulaDataGroup& group, const uint8_t* area, int length, const ExcelString* names,
                     uint8_t* relativeRefs);

// The value text with every cell that has a converted formula in the group replaced by
// "=" and the formula.
std::u16string RewriteWithFormulas(std::u16string_view text, FormulaDataGroup& group);

// The office suite's dialect: a text cell that shows a formula (it starts with "=", or
// "{=" for an array formula) takes the value of the SYLK cell at its place that holds a
// formula, so that the value table holds values; a cell whose formula the conversion
// refuses keeps that value. Positions are those of the copied range.
void SubstituteFormulaValues(std::u16string& text, FormulaDataGroup& group);

// The office suite's dialect: moves each cell from its place in the copied range to its
// place in the source sheet (the range starts at origin); a cell beyond the largest
// position is dropped. Without an origin the cells stay where they are.
void PlaceAtSource(FormulaDataGroup& group, const std::optional<LinkOrigin>& origin);

// Converts the group's formulas and lays them out into area (*capacity bytes; on return
// the size the table needs, zero included, or 0), with the origin of the table in the
// source sheet. dialect None: there was no SYLK. knownSource: the cells stand at their
// source-sheet positions (always in the R1C1 dialect). shape is the value table's.
// Returns kFormulaPasteOk, NotConverted (a formula failed, was an array formula or had
// no place in the table), OutsideSheet, AreaTooSmall or Failed (no usable formula data,
// an internal failure, or a table that would start before the first row or column).
int PasteFormulas(FormulaDataGroup& group, SylkDialect dialect, bool knownSource, const ExcelString& english,
                  const TableShape& shape, uint8_t* area, int* capacity, int* originRow, int* originColumn);
