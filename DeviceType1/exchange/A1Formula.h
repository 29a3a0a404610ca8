#pragma once
// The office suite's side of a cell copy on Linux. Its SYLK carries formulas in A1
// notation with the source sheet's addresses (and the cell positions relative to the
// copied range), and its "Link" format names the range in the source sheet. These turn
// an A1 formula into the R1C1 text the spreadsheet-to-calculator converter reads, and
// the link into the range's first row and column.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The source sheet's limits.
constexpr int64_t kSheetMaxColumn = 16384;
constexpr int64_t kSheetMaxRow = 1048576;

// Rewrites an A1 formula (without "=") as R1C1 relative to the cell at baseRow and
// baseColumn of the source sheet: an absolute part gives R<n> or C<n>, a relative one R
// or C, or R[<d>] or C[<d>] for a distance. Texts in quotation marks (with doubled
// quotation marks inside) are copied as they are; ";" outside them becomes ",". A
// reference is an optional "$", one to three letters A to Z, an optional "$" and
// digits, standing neither after a letter, digit, "_" or "." nor before one of them or
// "(" (LOG10( is a name). A base below 1 means the position is unknown.
//
// CONV_OK with out replaced, or CONV_E_NOT_CONVERTIBLE with out unchanged: a reference
// to another sheet, "#REF!" outside a text, a reference beyond the sheet's limits, or a
// relative part without a known position.
uint32_t ConvertA1FormulaToR1C1(std::string_view text, int64_t baseRow, int64_t baseColumn, std::string& out);

struct LinkOrigin {
    int64_t row = 0;
    int64_t column = 0;
};

// The top-left cell of the range a "Link" names: program, file and range, each ended
// by a zero. The range is the part of the third field after its last "." outside
// single quotes: [$]column[$]row, optionally ":" and another corner. Nothing for
// anything else or a corner beyond the sheet's limits.
std::optional<LinkOrigin> ParseLinkOrigin(std::string_view bytes);
