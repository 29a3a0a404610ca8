#pragma once

// Evaluates the calculator's expressions, given as code strings. Precedence, highest first:
// parentheses (closing ones missing at the end are added); sin, cos, tan, log and ln on the
// next operand (angles in degrees); postfix x²; ^ (right-associative); (-); ×, ÷ and implicit
// multiplication; + and −. Sheet formulas add cell references ($ for absolute parts) and
// CellSum( over references and ranges.
#include "CodeString.h"

#include <array>
#include <functional>
#include <string>

namespace jorn {

enum class EvalError : uint8_t { None, Syntax, Math, Ref };

struct EvalResult {
    EvalError error = EvalError::None;
    double value = 0;
    int assignTo = -1; // variable index 0..5 (A..F) for "expr → A"
};

class Evaluator {
public:
    // Value of a sheet cell (column and row 1-based); EvalError::Ref for a reference that
    // cannot be followed (outside the sheet, circular, text).
    using CellLookup = std::function<EvalResult(int column, int row)>;

    struct Context {
        double ans = 0;
        std::array<double, 6> variables{};
        CellLookup cells; // set for sheet formulas: letters then name cells, not variables
    };

    static EvalResult Evaluate(std::span<const uint16_t> codes, const Context& context);

    // 10 significant digits; exponent form outside 1E-2 <= |x| < 1E10 ("1.099511628E+12").
    static std::string FormatNumber(double value);
    // The same as calculator codes that read right on the PC: (-) for the sign, the exponent
    // mark for E.
    static Codes NumberCodes(double value);
    // True when the whole code string is one number, with an optional leading sign.
    static bool ParseNumber(std::span<const uint16_t> codes, double& value);
    // Results keep 15 significant digits, so sin 30 is exactly 0.5.
    static double Normalise(double value);
};

} // namespace jorn
