/*
 * Builds the spreadsheet text of a calculator formula bottom-up. The grammar calls each action
 * once its rule has matched. The action pops its operands' translations from the shared stack of
 * CtoEState(), joins them with names from the borrowed table, and pushes the result with its
 * binding level. Operands come off the stack last written first. Calls with several arguments are
 * built in steps: a First action opens the call without its closing parenthesis, NextArg or
 * RoundDigits add arguments, and Close finishes it. Mark, Commit and Rollback bracket trial
 * parses, so a failed attempt leaves no translation behind.
 */
#include "CtoEActions.h"

#include "CtoEConverterState.h"
#include "FunctionNameId.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace CtoEActions {

namespace {

using namespace FunctionNameId;

// Pop level for operands that sit between delimiters of their own, such as a call's parentheses or
// separators.
constexpr int32_t kNever = ExpressionStack::kLevelNever;

CtoEConverterState& State()
{
    return CtoEState();
}

// The level is how loose an operand the receiving place takes as it stands. A power's operand is
// popped at 3, so a sum (11) must not come back bare there.
std::string Pop(int32_t level)
{
    std::string text;
    State().stack.Pop(text, level);
    return text;
}

void Push(std::string text, int32_t level)
{
    State().stack.Push(std::move(text), level);
}

// Every name goes through the state, so a name the table lacks marks the conversion as failed
// instead of stopping here.
const std::string& N(int id)
{
    return State().Name(id);
}

// Concatenates any mix of strings, views and literals, reserving the total length first.
template <typename... Parts> std::string Join(const Parts&... parts)
{
    std::string out;
    out.reserve((std::string_view(parts).size() + ...));
    (out.append(std::string_view(parts)), ...);
    return out;
}

// name(x)
void Call1(int id)
{
    // Popped at kNever because the argument sits inside the call's own parentheses.
    const std::string x = Pop(kNever);
    Push(Join(N(id), "(", x, ")"), 1);
}

// name(a, b); the first pop takes the operand written last.
void Call2(int id, int32_t level)
{
    // With separator "," and a then b on the stack, the result is name(a,b), for example
    // name(7,3).
    const std::string b = Pop(level);
    const std::string a = Pop(level);
    Push(Join(N(id), "(", a, N(kSeparator), b, ")"), 1);
}

void Infix(std::string_view op, int32_t level, int32_t resultLevel)
{
    // b is the operand written after op. The result level lets an enclosing operator decide
    // whether to wrap it.
    const std::string b = Pop(level);
    const std::string a = Pop(level);
    Push(Join(a, op, b), resultLevel);
}

// Replaces the first occurrence of what at or after from by the name of id; returns the
// position after the replacement, or npos when there was none. The name is looked up
// only when it is written: a table may lack names that a formula does not need.
size_t ReplaceFirst(std::string& text, char what, int id, size_t from)
{
    const size_t at = text.find(what, from);
    if (at == std::string::npos)
        return at;
    const std::string& with = N(id);
    text.replace(at, 1, with);
    return at + with.size();
}

} // namespace

void Mantissa(const char* first, const char* last)
{
    // The digits stay as written. Only the decimal point takes the table's name, so a table whose
    // decimal point is "," turns 1.5 into 1,5. A mantissa holds at most one '.', so replacing the
    // first is enough.
    std::string text(first, last);
    ReplaceFirst(text, '.', kDecimalPoint, 0);
    Push(std::move(text), 0);
}

void Exponent(const char* first, const char* last)
{
    static constexpr std::string_view kMinus = "_%MINUS_";
    std::string text;
    // Each _%MINUS_ token becomes '-' and every other character is copied, so "+_%MINUS_12" gives
    // "+-12".
    for (std::string_view rest(first, size_t(last - first)); !rest.empty();) {
        if (rest.substr(0, kMinus.size()) == kMinus) {
            text.push_back('-');
            rest.remove_prefix(kMinus.size());
        } else {
            text.push_back(rest.front());
            rest.remove_prefix(1);
        }
    }
    Push(std::move(text), 2);
}

void MantissaExp(const char*, const char*)
{
    // The exponent is on top, above the mantissa. With a "." decimal point, 1.5_E_3 gives
    // "1.5*10^3" at level 11.
    const std::string e = Pop(3);
    const std::string m = Pop(10);
    Push(Join(m, "*10^", e), 11);
}

void BareExp(const char*, const char*)
{
    // _E_3 alone gives "10^3". The exponent, pushed at level 2, stays bare under Pop(3).
    const std::string e = Pop(3);
    Push(Join("10^", e), 4);
}

void Pi(const char*, const char*)
{
    Push(Join(N(kPi), "()"), 0);
}

void Ran(const char*, const char*)
{
    Push(Join(N(kRand), "()"), 0);
}

void RanDigit(char digit)
{
    // Follows Ran: the matched digit multiplies the RAND() call on top, so _RAN_5 gives name()*5
    // at level 11.
    const std::string x = Pop(10);
    Push(Join(x, "*", std::string_view(&digit, 1)), 11);
}

void CellRef(const char* first, const char* last)
{
    std::string text(first, last);
    // Only the first two '$' are replaced. The second search starts after the first replacement,
    // so a mark name containing '$' is not hit again.
    const size_t afterFirst = ReplaceFirst(text, '$', kAbsoluteMark, 0);
    const size_t afterSecond =
        afterFirst == std::string::npos ? afterFirst : ReplaceFirst(text, '$', kAbsoluteMark, afterFirst);
    // Fewer than two marks, as in A$1 or A1, still converts but sets the warning status.
    if (afterSecond == std::string::npos)
        State().status = CONV_W_RELATIVE_REFERENCE;
    Push(std::move(text), 0);
}

void Range_(const char*, const char*)
{
    // The top reference is the end of the range, so A1 then B2 gives A1 and B2 joined by the
    // table's range colon.
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    Push(Join(a, N(kRangeColon), b), 0);
}

void Paren(const char*, const char*)
{
    const std::string x = Pop(kNever);
    // Level 1 binds as tightly as a call, so no operator around the group wraps it again.
    Push(Join("(", x, ")"), 1);
}

void If(const char*, const char*)
{
    // c is the last of the three arguments, popped first.
    const std::string c = Pop(kNever);
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    const std::string& sep = N(kSeparator);
    Push(Join(N(kIf), "(", a, sep, b, sep, c, ")"), 1);
}

void Min(const char*, const char*)
{
    Call1(kMin);
}
void Max(const char*, const char*)
{
    Call1(kMax);
}
void Mean(const char*, const char*)
{
    Call1(kAverage);
}
void Median(const char*, const char*)
{
    Call1(kMedian);
}
void Sum(const char*, const char*)
{
    Call1(kSum);
}
void Prod(const char*, const char*)
{
    Call1(kProduct);
}

void RoundFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    // Leaves the call open with a digit count of 0. If no count follows, Close appends ")", giving
    // name(A1,0) with separator ",".
    Push(Join(N(kRound), "(", x, N(kSeparator), "0"), 1);
}

void RoundDigits(const char*, const char*)
{
    // n is the digit count and p the open call from RoundFirst. With ",", p "name(A1,0" loses 2
    // characters and becomes "name(A1,2", which Close finishes.
    const std::string n = Pop(kNever);
    std::string p = Pop(kNever);
    const std::string& sep = N(kSeparator);
    // Take back the separator and the "0" that RoundFirst wrote, whatever the
    // separator's length.
    p.resize(p.size() - std::min(p.size(), sep.size() + 1));
    Push(Join(p, sep, n), 1);
}

void GcdFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    // Opens the call without closing it. NextArg adds each further argument and Close ends it, so
    // 4 and 6 give name(4,6).
    Push(Join(N(kGcd), "(", x), 1);
}

void LcmFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    Push(Join(N(kLcm), "(", x), 1);
}

void NextArg(const char*, const char*)
{
    // n is the argument just parsed and p the open call below it. The result stays open at level
    // 1.
    const std::string n = Pop(kNever);
    const std::string p = Pop(kNever);
    Push(Join(p, N(kSeparator), n), 1);
}

void Close(const char*, const char*)
{
    // Appends the parenthesis that the First actions left off.
    const std::string p = Pop(kNever);
    Push(Join(p, ")"), 1);
}

void LogAB(const char*, const char*)
{
    // The calculator writes the base first, the spreadsheet the value.
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    Push(Join(N(kLog), "(", b, N(kSeparator), a, ")"), 1);
}

void Mod(const char*, const char*)
{
    Call2(kMod, kNever);
}
void NormSDist(const char*, const char*)
{
    Call1(kNormSDist);
}

void Square(const char*, const char*)
{
    // Powers and tighter operands stay bare, while an x^2 operand (level 4) is wrapped before
    // "^2".
    const std::string x = Pop(3);
    Push(Join(x, "^2"), 4);
}

void Reciprocal(const char*, const char*)
{
    const std::string x = Pop(3);
    Push(Join(x, "^-1"), 4);
}

void Fact(const char*, const char*)
{
    Call1(kFact);
}

void Pow(const char*, const char*)
{
    // Both sides are popped at 3 and the result is pushed at 3, so a chain a^b^c built from the
    // left needs no parentheses.
    Infix("^", 3, 3);
}

void XRoot(const char*, const char*)
{
    // y, written after _XROOT_, is the radicand and n the index before it, so 3_XROOT_8 gives
    // 8^(1/3). n is popped at 10, so a sum used as index comes back parenthesised.
    const std::string y = Pop(3);
    const std::string n = Pop(10);
    Push(Join(y, "^(1/", n, ")"), 3);
}

void Frac(const char*, const char*)
{
    // a_FRACTION_b gives a/b pushed at 11, not 10, so a product or quotient around it (popped at
    // 10) wraps it.
    Infix("/", 10, 11);
}
void ImplicitAtom(const char*, const char*)
{
    Infix("*", 10, 11);
}
void ImplicitCall(const char*, const char*)
{
    Infix("*", 10, 11);
}

void Discard(const char*, const char*)
{
    // Drops the top translation. The retrying rule form calls it when a look-ahead refuses an
    // operand it has already translated.
    Pop(kNever);
}

void Sin(const char*, const char*)
{
    Call1(kSin);
}
void Cos(const char*, const char*)
{
    Call1(kCos);
}
void Tan(const char*, const char*)
{
    Call1(kTan);
}
void Asin(const char*, const char*)
{
    Call1(kAsin);
}
void Acos(const char*, const char*)
{
    Call1(kAcos);
}
void Atan(const char*, const char*)
{
    Call1(kAtan);
}
void Sinh(const char*, const char*)
{
    Call1(kSinh);
}
void Cosh(const char*, const char*)
{
    Call1(kCosh);
}
void Tanh(const char*, const char*)
{
    Call1(kTanh);
}
void Asinh(const char*, const char*)
{
    Call1(kAsinh);
}
void Acosh(const char*, const char*)
{
    Call1(kAcosh);
}
void Atanh(const char*, const char*)
{
    Call1(kAtanh);
}

// The calculator's log is the common logarithm.
void Log(const char*, const char*)
{
    Call1(kLog10);
}
void Ln(const char*, const char*)
{
    Call1(kLn);
}
void Exp(const char*, const char*)
{
    Call1(kExp);
}
void Sqrt(const char*, const char*)
{
    Call1(kSqrt);
}

void Pow10(const char*, const char*)
{
    // x at level 2 or tighter stays bare, as in 10^-2.
    const std::string x = Pop(2);
    Push(Join("10^", x), 4);
}

void Cbrt(const char*, const char*)
{
    const std::string x = Pop(3);
    Push(Join(x, "^(1/3)"), 4);
}

void Neg(const char*, const char*)
{
    // A negation of a negation stays bare at level 2, as in --A1.
    const std::string x = Pop(2);
    Push(Join("-", x), 2);
}

void Not(const char*, const char*)
{
    Call1(kNot);
}
void Abs(const char*, const char*)
{
    Call1(kAbs);
}
void Trunc(const char*, const char*)
{
    Call1(kTrunc);
}
void Intg(const char*, const char*)
{
    Call1(kInt);
}

void Signs(const char* first, const char* last)
{
    // The matched text starts with the signs typed before the operand. They are copied as written,
    // so +-A1 gives "+-A1".
    const char* run = first;
    while (run != last && (*run == '+' || *run == '-'))
        ++run;
    const std::string x = Pop(2);
    Push(Join(std::string_view(first, size_t(run - first)), x), 2);
}

void Permut(const char*, const char*)
{
    Call2(kPermut, kNever);
}
void Combin(const char*, const char*)
{
    Call2(kCombin, kNever);
}
void Mul(const char*, const char*)
{
    Infix("*", 10, 10);
}
void Div(const char*, const char*)
{
    Infix("/", 10, 10);
}
void Add(const char*, const char*)
{
    Infix("+", 11, 11);
}
void Sub(const char*, const char*)
{
    Infix("-", 11, 11);
}
void Eq(const char*, const char*)
{
    Infix("=", 11, 11);
}
void Ne(const char*, const char*)
{
    Infix("<>", 11, 11);
}
void Lt(const char*, const char*)
{
    Infix("<", 11, 11);
}
void Le(const char*, const char*)
{
    Infix("<=", 11, 11);
}
void Gt(const char*, const char*)
{
    Infix(">", 11, 11);
}
void Ge(const char*, const char*)
{
    Infix(">=", 11, 11);
}
void And(const char*, const char*)
{
    // Operands up to level 13 stay bare, so comparisons (11) and nested ANDs appear directly as
    // arguments.
    Call2(kAnd, 13);
}
void Or(const char*, const char*)
{
    Call2(kOr, 14);
}

void Mark(const char*, const char*)
{
    // Lets a trial parse of an operand undo what it pushed if it fails.
    State().stack.Mark();
}
void Commit(const char*, const char*)
{
    State().stack.Commit();
}
void Rollback(const char*, const char*)
{
    State().stack.Rollback();
}

} // namespace CtoEActions
