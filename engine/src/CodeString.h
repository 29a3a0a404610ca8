#pragma once

// Calculator code strings: the byte form the calculator stores and exchanges (a lead byte
// and its follower make one two-byte code), and the code form the calculator edits (one
// 16-bit value per code).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jorn {

using Codes = std::vector<uint16_t>;

// Reads codes from bytes up to a zero byte that starts a code, or the end: a zero second
// byte belongs to its code (F7 00 is If). A lead byte at the end, with no follower, is
// dropped. With dropLineEnds, CR and LF are skipped.
Codes CodesFromBytes(std::span<const uint8_t> bytes, bool dropLineEnds = false);
// The byte form, without a terminating zero.
std::vector<uint8_t> BytesFromCodes(std::span<const uint16_t> codes);
Codes CodesFromAscii(std::string_view text);

// What a code looks like on the calculator's screen; one character per screen cell.
std::u32string ScreenTextOfCode(uint16_t code);
std::u32string ScreenTextOfCodes(std::span<const uint16_t> codes);

} // namespace jorn
