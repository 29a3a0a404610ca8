#pragma once

// Decimal numbers as text with "." for the decimal point whatever the process locale.
// strtod and printf take the decimal character of the C locale, which Qt sets from the
// user's environment at start-up: under a French LANG they read "1.5" as 1 and write 2.5
// as "2,5". Pure functions, safe on any thread.
#include <charconv>
#include <string>
#include <string_view>

// Reads the whole text as one decimal number: an optional "-", digits with at most one
// "." (at least one digit), then optionally "e" or "E", an optional sign and digits. A
// value beyond a double's range reads as infinity and one too small for it as 0, as
// strtod reads them. False, with value untouched, for any other text.
bool ReadDecimal(std::string_view text, double& value);

// The value as printf writes it in the C locale with %.*e, %.*f or %.*g for scientific,
// fixed and general.
std::string WriteDecimal(double value, std::chars_format format, int precision);
