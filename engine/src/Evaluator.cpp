/*
 * Evaluates calculator code strings by recursive descent, with a fresh Parser per call holding the
 * codes, the read position and a nesting depth. Each grammar level calls the next tighter one,
 * from Expression (+, −) through Term (×, ÷, implicit multiplication), Unary, Power, Postfix and
 * Applied down to Primary. Every failure is thrown as a Failure, which Run turns into an
 * EvalResult carrying only the error. Any intermediate value that is not finite, or whose
 * magnitude reaches 1e100, becomes a Math error. The file also formats numbers to ten significant
 * digits, turns them back into calculator codes and reads a code string that is a single number.
 */
#include "Evaluator.h"

#include "DecimalText.h"
#include "KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace jorn {

namespace {

constexpr double kLimit = 1e100;
// Nesting bound for DepthGuard. Deep input, such as a long run of open parentheses, ends as a
// Syntax error instead of exhausting the stack.
constexpr int kMaxDepth = 200;
constexpr double kPi = 3.14159265358979323846;

bool IsDigit(uint16_t c)
{
    return c >= '0' && c <= '9';
}
// Each operator test accepts both the calculator's own code and the ASCII character, so typed or
// pasted text parses the same as keyed input.
bool IsPlus(uint16_t c)
{
    return c == code::Plus || c == '+';
}
bool IsMinus(uint16_t c)
{
    return c == code::Minus || c == '-';
}
bool IsNegative(uint16_t c)
{
    return c == code::Negative;
}
bool IsTimes(uint16_t c)
{
    return c == code::Times || c == '*';
}
bool IsDivide(uint16_t c)
{
    return c == code::Divide || c == '/';
}
bool IsPower(uint16_t c)
{
    return c == code::Power || c == '^';
}
bool IsFunction(uint16_t c)
{
    return c == code::Sin || c == code::Cos || c == code::Tan || c == code::Log || c == code::Ln;
}

struct Failure {
    EvalError error;
};

// A fraction without its trailing zeros, and without the point when nothing is left.
std::string WithoutTrailingZeros(std::string digits)
{
    // Without a point, zeros are significant, so "120" comes back unchanged. With a point, "1.500"
    // becomes "1.5" and "2.000" loses its point to become "2".
    if (digits.find('.') == std::string::npos)
        return digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.')
        digits.pop_back();
    return digits;
}

class Parser {
public:
    Parser(std::span<const uint16_t> codes, const Evaluator::Context& context)
        : m_codes(codes), m_ctx(context)
    {
    }

    EvalResult Run()
    {
        EvalResult result;
        try {
            if (m_codes.empty())
                throw Failure{EvalError::Syntax};
            result.value = Expression();
            // Assignment is taken only at the very end and only outside sheet formulas, where
            // letters name cells. For example, "3+4→B" gives value 7 and assignTo 1.
            if (Peek() == code::Store) {
                if (m_ctx.cells)
                    throw Failure{EvalError::Syntax};
                ++m_pos;
                const uint16_t target = Peek();
                if (target < 'A' || target > 'F')
                    throw Failure{EvalError::Syntax};
                ++m_pos;
                result.assignTo = target - 'A';
            }
            if (!AtEnd())
                throw Failure{EvalError::Syntax};
            result.value = Evaluator::Normalise(result.value);
        } catch (const Failure& failure) {
            result = {};
            result.error = failure.error;
        }
        return result;
    }

private:
    bool AtEnd() const { return m_pos >= m_codes.size(); }
    uint16_t Peek(size_t ahead = 0) const
    {
        // Past the end Peek yields 0, which matches no token, so every loop stops there.
        return m_pos + ahead < m_codes.size() ? m_codes[m_pos + ahead] : uint16_t(0);
    }

    static double Check(double v)
    {
        if (!std::isfinite(v) || std::fabs(v) >= kLimit)
            throw Failure{EvalError::Math};
        return v;
    }

    struct DepthGuard {
        explicit DepthGuard(int& depth) : m_depth(depth)
        {
            if (++m_depth > kMaxDepth)
                throw Failure{EvalError::Syntax};
        }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };

    // Left-associative: 8−3−2 reads 8, then subtracts 3 and then 2, giving 3.
    double Expression()
    {
        DepthGuard guard(m_depth);
        double value = Term();
        for (;;) {
            const uint16_t c = Peek();
            if (IsPlus(c)) {
                ++m_pos;
                value = Check(value + Term());
            } else if (IsMinus(c)) {
                ++m_pos;
                value = Check(value - Term());
            } else {
                return value;
            }
        }
    }

    // Decides whether the token after an operand starts another one, for implicit multiplication.
    // Letters count only as the context allows: any column letter, $ and @ with cells, and A..F
    // otherwise.
    bool StartsOperand(uint16_t c) const
    {
        if (IsDigit(c) || c == '.' || c == code::Exp || c == '(' || c == code::Ans || IsFunction(c) ||
            c == code::CellSum)
            return true;
        if (m_ctx.cells)
            return c == '$' || (c >= 'A' && c <= 'Z') || c == '@';
        return c >= 'A' && c <= 'F';
    }

    double Term()
    {
        double value = Unary();
        for (;;) {
            const uint16_t c = Peek();
            if (IsTimes(c)) {
                ++m_pos;
                value = Check(value * Unary());
            } else if (IsDivide(c)) {
                ++m_pos;
                const double divisor = Unary();
                // Division by exactly zero is a Math error, raised before dividing.
                if (divisor == 0)
                    throw Failure{EvalError::Math};
                value = Check(value / divisor);
            } else if (StartsOperand(c)) {
                value = Check(value * Power()); // implicit multiplication: 2(3), 2Ans
            } else {
                return value;
            }
        }
    }

    // (-) binds looser than ^ and x², so (-)2^2 is −(2^2) = −4. Signs recurse, so (-)(-)5 is 5.
    double Unary()
    {
        DepthGuard guard(m_depth);
        const uint16_t c = Peek();
        if (IsNegative(c) || IsMinus(c)) {
            ++m_pos;
            return Check(-Unary());
        }
        return Power();
    }

    // Right-associative because the exponent is read by PowerOperand, which calls back into Power.
    // For example, 2^3^2 is 2^9 = 512.
    double Power()
    {
        DepthGuard guard(m_depth);
        const double base = Postfix();
        if (!IsPower(Peek()))
            return base;
        ++m_pos;
        const double exponent = PowerOperand();
        return Pow(base, exponent);
    }

    // The right side of ^ may carry its own sign: 2^(-)2.
    double PowerOperand()
    {
        DepthGuard guard(m_depth);
        const uint16_t c = Peek();
        if (IsNegative(c) || IsMinus(c)) {
            ++m_pos;
            return Check(-PowerOperand());
        }
        return Power();
    }

    // Before calling std::pow, rejects 0 raised to a zero or negative power, and a negative base
    // with a fractional exponent. So (-8)^0.5 is a Math error, while (-8)^3 is −512.
    static double Pow(double base, double exponent)
    {
        if (base == 0 && exponent <= 0)
            throw Failure{EvalError::Math};
        if (base < 0 && exponent != std::floor(exponent))
            throw Failure{EvalError::Math};
        return Check(std::pow(base, exponent));
    }

    // x² repeats and applies to what Applied returned, so sin 30² squares sin 30, and 3²² is 81.
    double Postfix()
    {
        double value = Applied();
        while (Peek() == code::Square) {
            ++m_pos;
            value = Check(value * value);
        }
        return value;
    }

    // A function takes only the next signed operand, which may itself be a function. So sin(-)30
    // is −0.5, and sin 2^3 is (sin 2)^3.
    double Applied()
    {
        DepthGuard guard(m_depth);
        const uint16_t c = Peek();
        if (!IsFunction(c))
            return Primary();
        ++m_pos;
        return ApplyFunction(c, SignedOperand());
    }

    double SignedOperand()
    {
        DepthGuard guard(m_depth);
        const uint16_t c = Peek();
        if (IsNegative(c) || IsMinus(c)) {
            ++m_pos;
            return Check(-SignedOperand());
        }
        return Applied();
    }

    static double ApplyFunction(uint16_t function, double x)
    {
        switch (function) {
        case code::Sin:
        case code::Cos:
        case code::Tan: {
            if (std::fabs(x) >= 1e10)
                throw Failure{EvalError::Math};
            // The angle is reduced modulo 360, keeping its sign, before conversion to radians. Tan
            // is refused when the absolute reduced angle modulo 180 is 90: 450 reduces to 90, and
            // −270 stays −270, whose absolute value modulo 180 is 90.
            const double reduced = std::fmod(x, 360.0);
            if (function == code::Tan) {
                const double half = std::fmod(std::fabs(reduced), 180.0);
                if (half == 90.0)
                    throw Failure{EvalError::Math};
            }
            const double radians = reduced * kPi / 180.0;
            const double v = function == code::Sin   ? std::sin(radians)
                             : function == code::Cos ? std::cos(radians)
                                                     : std::tan(radians);
            return Check(v);
        }
        case code::Log:
            if (x <= 0)
                throw Failure{EvalError::Math};
            return Check(std::log10(x));
        case code::Ln:
            if (x <= 0)
                throw Failure{EvalError::Math};
            return Check(std::log(x));
        default:
            throw Failure{EvalError::Syntax};
        }
    }

    double Primary()
    {
        const uint16_t c = Peek();
        if (IsDigit(c) || c == '.' || c == code::Exp)
            return Number();
        // A missing ")" is accepted only at the end of input, so "2×(3+4" evaluates to 14.
        if (c == '(') {
            ++m_pos;
            const double value = Expression();
            if (Peek() == ')')
                ++m_pos;
            else if (!AtEnd())
                throw Failure{EvalError::Syntax};
            return value;
        }
        if (c == code::Ans) {
            ++m_pos;
            return m_ctx.ans;
        }
        // CellSum and references work only in sheet formulas. Without cells, the letters A..F read
        // the variables instead.
        if (c == code::CellSum && m_ctx.cells)
            return CellSum();
        if (m_ctx.cells && (c == '$' || (c >= 'A' && c <= 'Z') || c == '@')) {
            const auto [column, row] = Reference();
            return CellValue(column, row);
        }
        if (!m_ctx.cells && c >= 'A' && c <= 'F') {
            ++m_pos;
            return m_ctx.variables[size_t(c - 'A')];
        }
        throw Failure{EvalError::Syntax};
    }

    // Reads digits with at most one point, then an optional exponent of one to three digits. A
    // bare exponent mark stands for 1, so Exp 3 is 1000, and a four-digit exponent is a Syntax
    // error.
    double Number()
    {
        std::string text;
        int dots = 0;
        while (IsDigit(Peek()) || Peek() == '.') {
            if (Peek() == '.' && ++dots > 1)
                throw Failure{EvalError::Syntax};
            text += char(Peek());
            ++m_pos;
        }
        const bool hasMantissa = !text.empty();
        if (hasMantissa && text == ".")
            throw Failure{EvalError::Syntax};
        // The exponent: the mark, or a pasted E right after a mantissa when digits follow.
        const bool pastedE =
            hasMantissa && Peek() == 'E' && !m_ctx.cells &&
            (IsDigit(Peek(1)) ||
             ((IsPlus(Peek(1)) || IsMinus(Peek(1)) || IsNegative(Peek(1))) && IsDigit(Peek(2))));
        // A pasted E is never taken in sheet formulas, where E is a column letter. There, 2E3
        // stays 2 times cell E3.
        if (Peek() == code::Exp || pastedE) {
            ++m_pos;
            if (!hasMantissa)
                text = "1";
            text += 'e';
            if (IsPlus(Peek())) {
                ++m_pos;
            } else if (IsMinus(Peek()) || IsNegative(Peek())) {
                text += '-';
                ++m_pos;
            }
            int digits = 0;
            while (IsDigit(Peek())) {
                text += char(Peek());
                ++m_pos;
                ++digits;
            }
            if (digits == 0 || digits > 3)
                throw Failure{EvalError::Syntax};
        }
        double value = 0;
        if (!ReadDecimal(text, value))
            throw Failure{EvalError::Syntax};
        return Check(value);
    }

    // Reads [$]letter[$]digits and returns (column, row), with @ as column 0 and A as column 1.
    // For example, $B$12 gives (2, 12); the $ marks are read past and not reported.
    std::pair<int, int> Reference()
    {
        if (Peek() == '$')
            ++m_pos;
        const uint16_t letter = Peek();
        if (!((letter >= 'A' && letter <= 'Z') || letter == '@'))
            throw Failure{EvalError::Syntax};
        ++m_pos;
        if (Peek() == '$')
            ++m_pos;
        if (!IsDigit(Peek()))
            throw Failure{EvalError::Syntax};
        long row = 0;
        while (IsDigit(Peek())) {
            // Clamping keeps a long digit run from overflowing row.
            row = std::min<long>(row * 10 + (Peek() - '0'), 1000000);
            ++m_pos;
        }
        return {letter == '@' ? 0 : letter - 'A' + 1, int(row)};
    }

    double CellValue(int column, int row)
    {
        // An error from the lookup, such as Ref, aborts the whole formula with that same error.
        const EvalResult r = m_ctx.cells(column, row);
        if (r.error != EvalError::None)
            throw Failure{r.error};
        return r.value;
    }

    // Sums comma-separated references and ranges. Corners may come in either order, so B3:A1
    // covers A1..B3, six cells, and an item listed twice is added twice.
    double CellSum()
    {
        ++m_pos; // the code carries its own "("
        double sum = 0;
        for (;;) {
            const auto [c1, r1] = Reference();
            int c2 = c1, r2 = r1;
            if (Peek() == ':') {
                ++m_pos;
                std::tie(c2, r2) = Reference();
            }
            for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
                for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
                    sum = Check(sum + CellValue(c, r));
            if (Peek() != ',')
                break;
            ++m_pos;
        }
        if (Peek() == ')')
            ++m_pos;
        else if (!AtEnd())
            throw Failure{EvalError::Syntax};
        return sum;
    }

    std::span<const uint16_t> m_codes;
    const Evaluator::Context& m_ctx;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

EvalResult Evaluator::Evaluate(std::span<const uint16_t> codes, const Context& context)
{
    return Parser(codes, context).Run();
}

double Evaluator::Normalise(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? 0.0 : value; // also turns -0 into 0
    double normal = value;
    // Round-trips through 15 significant digits, which drops binary noise: 0.30000000000000004
    // comes back as 0.3.
    ReadDecimal(WriteDecimal(value, std::chars_format::general, 15), normal);
    return normal;
}

std::string Evaluator::FormatNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return "0";
    // Nine digits after the point give ten significant digits. The exponent is read past the sign
    // character that follows e.
    const std::string scientific = WriteDecimal(value, std::chars_format::scientific, 9);
    const size_t mark = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + mark + 2, scientific.data() + scientific.size(), exponent);
    if (scientific[mark + 1] == '-')
        exponent = -exponent;
    // In this range, the fixed form keeps 9 − exponent decimals, again ten significant digits. For
    // example, 123.456 has exponent 2, writes as 123.4560000 and trims to 123.456.
    if (exponent >= -2 && exponent < 10)
        return WithoutTrailingZeros(WriteDecimal(value, std::chars_format::fixed, std::max(0, 9 - exponent)));
    // The sign and at least two digits, as the calculator shows its exponent.
    return WithoutTrailingZeros(scientific.substr(0, mark)) + 'E' + scientific.substr(mark + 1);
}

Codes Evaluator::NumberCodes(double value)
{
    Codes codes;
    bool afterExponent = false;
    // A leading sign becomes (-), and a sign after E becomes minus or plus, as Number and
    // ParseNumber read them back. So 1.099511628E+12 yields its digits and point, then Exp, Plus,
    // 1, 2.
    for (char ch : FormatNumber(value)) {
        if (ch == 'E') {
            codes.push_back(code::Exp);
            afterExponent = true;
        } else if (ch == '-') {
            codes.push_back(afterExponent ? code::Minus : code::Negative);
        } else if (ch == '+') {
            codes.push_back(code::Plus);
        } else {
            codes.push_back(uint8_t(ch));
        }
    }
    return codes;
}

// Unlike Number, this takes a plain E as the exponent mark in any context. It needs at least one
// mantissa digit, so "E3" fails while ".5" and "5." pass. On false, value is left untouched.
bool Evaluator::ParseNumber(std::span<const uint16_t> codes, double& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < codes.size() && (IsNegative(codes[i]) || IsMinus(codes[i]))) {
        negative = true;
        ++i;
    } else if (i < codes.size() && IsPlus(codes[i])) {
        ++i;
    }
    std::string text;
    int dots = 0;
    int digits = 0;
    for (; i < codes.size() && (IsDigit(codes[i]) || codes[i] == '.'); ++i) {
        if (codes[i] == '.')
            ++dots;
        else
            ++digits;
        text += char(codes[i]);
    }
    if (dots > 1 || digits == 0)
        return false;
    if (i < codes.size() && (codes[i] == code::Exp || codes[i] == 'E')) {
        ++i;
        text += 'e';
        if (i < codes.size() && IsPlus(codes[i])) {
            ++i;
        } else if (i < codes.size() && (IsMinus(codes[i]) || IsNegative(codes[i]))) {
            text += '-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < codes.size() && IsDigit(codes[i]); ++i, ++exponentDigits)
            text += char(codes[i]);
        if (exponentDigits == 0 || exponentDigits > 3)
            return false;
    }
    if (i != codes.size())
        return false;
    double v = 0;
    if (!ReadDecimal(text, v) || !std::isfinite(v) || std::fabs(v) >= kLimit)
        return false;
    // The sign is applied before Normalise, so "-0" yields 0.
    value = Normalise(negative ? -v : v);
    return true;
}

} // namespace jorn
