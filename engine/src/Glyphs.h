#pragma once

// The calculator's two bitmap fonts, drawn for this calculator: 5 x 7 text glyphs in 6 x 8
// cells, and 3 x 5 glyphs for the function-key menu labels.
#include <array>
#include <cstdint>

namespace jorn {

// Rows top to bottom; bit 4 is the leftmost of the five pixels. nullptr when the font has no
// glyph for the character.
const std::array<uint8_t, 7>* TextGlyph(char32_t ch);
// Rows top to bottom; bit 2 is the leftmost of the three pixels.
const std::array<uint8_t, 5>* LabelGlyph(char32_t ch);

} // namespace jorn
