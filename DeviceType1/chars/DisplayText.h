#pragma once
// Display texts of calculator codes: what the calculator shows for each code, as a code
// string. A code's display text includes the blank that its table entry says follows
// it, and so does every display length ("sin" and its blank are four bytes).
#include <cstddef>
#include <cstdint>
#include <string>

// Smallest buffer DisplayText writes into: 31 bytes of text, the blank and the zero.
constexpr size_t kDisplayTextSize = 33;

// Writes the display text of code and its zero into out (kDisplayTextSize bytes) and
// returns its length. A code whose high byte has no table writes nothing and returns -1.
int DisplayText(uint32_t code, uint8_t* out);

// Appends the display text of code to out; false, with nothing appended, for a code
// whose high byte has no table.
bool AppendDisplayText(uint32_t code, std::string& out);

// The walks below end at the zero that starts a code (a zero second byte belongs to its
// code, as in CalcString.h) or after byteCount bytes, where a lead byte in the last
// counted place is read with a zero second byte.

// Replaces out by the display texts of the codes, cut or padded with blanks to exactly
// n bytes; n <= 0 gives an empty text. Where the cut would leave the lead byte of a code
// without its second byte, a blank takes the lead byte's place.
void ExpandToWidth(const uint8_t* codes, int n, std::string& out, size_t byteCount = SIZE_MAX);

// Appends the display texts of the codes to the zero-terminated text in buffer, up to
// and not including the first text that would make the length reach size. Returns the
// new length.
size_t AppendDisplayTexts(const uint8_t* codes, uint8_t* buffer, size_t size);

// Sum of the display lengths of the codes.
size_t DisplayLength(const uint8_t* codes, size_t byteCount = SIZE_MAX);

// The display text of code cut to textSize - 1 bytes (never inside a two-byte code) and
// zero-terminated; returns the bytes written before the zero. A null text or a textSize
// below 1 gives 0; a code without a table gives an empty text.
int TokenToText(uint32_t code, char* text, int textSize);
