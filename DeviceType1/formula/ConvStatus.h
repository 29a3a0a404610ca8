#pragma once
// Status codes of the formula converters. The top nibble is the class: 0x4 warning,
// 0x6 the one formula failed, 0xA the whole copy or paste is abandoned (every 0xA code
// is negative as a signed value).
#include <cstdint>

// Converted.
constexpr uint32_t CONV_OK = 0;
// Converted; a cell reference of the calculator formula lacks one or both absolute marks.
constexpr uint32_t CONV_W_RELATIVE_REFERENCE = 0x40000005;
// The formula cannot be converted.
constexpr uint32_t CONV_E_NOT_CONVERTIBLE = 0x60000003;
// A cell reference lies outside the calculator sheet; the result holds "?" in its place.
constexpr uint32_t CONV_E_OUTSIDE_SHEET = 0x60000004;
// The calculator result would be 255 bytes or longer.
constexpr uint32_t CONV_E_TOO_LONG = 0x60000006;
// An exception (such as memory exhaustion) ended the conversion.
constexpr uint32_t CONV_E_INTERNAL = 0xA0000001;
// No name table was given.
constexpr uint32_t CONV_E_NO_NAME_TABLE = 0xA0000002;

// The calculator result must stay below this many bytes.
constexpr uint32_t kMaxCalcFormulaBytes = 255;
