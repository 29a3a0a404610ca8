#pragma once
// Formula conversion between calculator codes and spreadsheet formulas.
//
// Calculator to spreadsheet: the calculator bytes become token text (each code the
// grammar must recognise as a fixed token, every other code below 0x80 as its display
// text), the parentheses are balanced, and CtoEGrammar translates the tokens with the
// names of the host's table (its language, decimal character and separator).
// Spreadsheet to calculator: EtoCGrammar translates an R1C1 formula from SYLK data, with
// the English table, into calculator bytes.
//
// Every function returns a status of ConvStatus.h and lets no exception out. The
// converter states are process-wide: one conversion at a time, on the user-interface
// thread.
#include "ConvStatus.h"
#include "FormulaData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ExcelString;

// Converts the cell's calculator bytes into its formula text. A failed conversion
// leaves the text as it was; without a table the cell stays untouched.
uint32_t ConvertFormulaToSheet(FormulaData& cell, const ExcelString* names) noexcept;

// Converts the cell's formula text, relative to the cell's row and column, into its
// calculator bytes. A result of 255 bytes or more is refused with CONV_E_TOO_LONG and
// leaves the bytes as they were; any shorter result is stored, also after a failure.
// Without a table the cell stays untouched.
uint32_t ConvertFormulaToCalc(FormulaData& cell, const ExcelString* english) noexcept;

// Parses token text into spreadsheet text; out is replaced only on success.
uint32_t ConvertCalcToSpreadsheet(const std::string& tokens, std::string& out,
                                  const ExcelString* names) noexcept;

// Parses a spreadsheet formula into calculator bytes; out is replaced when the parse
// matched the whole formula.
uint32_t ConvertSpreadsheetToCalc(const std::string& formula, std::string& out, int32_t row, int32_t column,
                                  const ExcelString* english) noexcept;

// Appends the token text of length calculator bytes to out. A lead byte in the last
// position is read with a zero second byte. FALSE at a code of 0x80 or above without a
// token; what was appended before it stays.
bool CalcBytesToTokens(std::string& out, const uint8_t* bytes, uint32_t length) noexcept;

// Appends the token of one code (with "(" where the code includes it); FALSE, with
// nothing appended, for a code without a token.
bool AppendCalcToken(std::string& out, uint32_t code) noexcept;

// FALSE as soon as a ")" has no "(" before it; otherwise closes every "(" still open.
bool BalanceParentheses(std::string& tokens) noexcept;

// The grammars recurse once per nested level, so a formula nested deeper than this is
// not convertible: the deepest one accepted still parses within a 1 MiB stack.
constexpr size_t kMaxFormulaNesting = 128;

// The deepest nesting of token text, counted up to just above kMaxFormulaNesting:
// brackets, and chains of prefix functions and signs (each prefix opens a level that
// lasts until an operator ends its operand; a prefix directly before "(" shares that
// bracket's level), the operand of "^", "_XROOT_" or "_FRACTION_" one level more. An
// upper bound of the grammar's recursion, in units of a bracket's stack. Never more than
// the text's length.
size_t TokenNestingDepth(std::string_view tokens) noexcept;

// The deepest bracket nesting of a spreadsheet formula (every function call has one).
size_t FormulaBracketDepth(std::string_view formula) noexcept;
