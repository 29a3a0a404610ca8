#pragma once
// The user's decimal character in clipboard text. A copy writes the calculator's "." as
// the user's decimal character and a paste reads it back, but only inside a unit that
// is a plain number as a whole: a formula such as MOD(7,2) uses the same character as
// its argument separator and must pass untouched.
//
// A unit is a line, or in table mode a cell; units end at CR and LF, and in table mode
// also at a tab. A plain number is an optional "+" or "-", digits with at most one
// decimal character (at least one digit), and an optional exponent: "E", an optional
// sign, digits.
#include <cstddef>
#include <string>

// Copy: "." becomes decimalPoint in every plain-number unit.
void LocaliseDecimalPoints(char16_t* text, size_t length, char16_t decimalPoint, bool tableMode);
void LocaliseDecimalPoints(std::u16string& text, char16_t decimalPoint, bool tableMode);

// Paste: decimalPoint becomes "." in every plain-number unit.
void DelocaliseDecimalPoints(char16_t* text, size_t length, char16_t decimalPoint, bool tableMode);
void DelocaliseDecimalPoints(std::u16string& text, char16_t decimalPoint, bool tableMode);
