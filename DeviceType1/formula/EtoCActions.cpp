/*
 * Translates a spreadsheet formula into the calculator's byte codes, built bottom-up on the stack
 * of EtoCState() as the grammar's actions fire. Each action pops its operands' byte strings, last
 * written first, joins them with fixed code strings and pushes the result with a binding level
 * that later pops compare against. Integers matched in references arrive through PushInt and are
 * taken by the row and column actions. A reference is assembled row first, then column, against
 * the base row and column held in the state.
 */
#include "EtoCActions.h"

#include "EtoCConverterState.h"

#include <string>
#include <string_view>

namespace EtoCActions {

namespace {

// Pop level for operands that sit between delimiters of their own.
constexpr int32_t kNever = ExpressionStack::kLevelNever;

// The calculator sheet.
constexpr int64_t kLastRow = 999;
// Columns 1 to 26 map to the letters A to Z.
constexpr int64_t kLastColumn = 26;

EtoCConverterState& State()
{
    return EtoCState();
}

std::string Pop(int32_t level)
{
    std::string bytes;
    State().stack.Pop(bytes, level);
    return bytes;
}

void Push(std::string bytes, int32_t level)
{
    State().stack.Push(std::move(bytes), level);
}

template <typename... Parts> std::string Join(const Parts&... parts)
{
    std::string out;
    out.reserve((std::string_view(parts).size() + ...));
    (out.append(std::string_view(parts)), ...);
    return out;
}

// code x ")" for a calculator function whose code includes its "(".
void Call1(std::string_view code)
{
    const std::string x = Pop(kNever);
    Push(Join(code, x, ")"), 1);
}

// code x for a prefix function.
void Prefix(std::string_view code)
{
    // Operand and result are both at level 6, so nested prefix functions and powers follow bare,
    // while a sum (11) is wrapped.
    const std::string x = Pop(6);
    Push(Join(code, x), 6);
}

// The first pop takes the operand written last.
void Infix(std::string_view code, int32_t rightLevel, int32_t leftLevel, int32_t resultLevel)
{
    // Separate levels per side let Power and the nPr/nCr codes take a left operand of their own
    // level bare while wrapping one on the right.
    const std::string b = Pop(rightLevel);
    const std::string a = Pop(leftLevel);
    Push(Join(a, code, b), resultLevel);
}

// A reference part outside the sheet is written as "?" and the formula still converts.
std::string OutsideSheet()
{
    State().status = CONV_E_OUTSIDE_SHEET;
    return "?";
}

std::string RowText(int64_t row, bool absolute)
{
    // Only rows 1 to 999 are allowed: base row 2 with offset -3 gives -1, written as "?".
    if (row < 1 || row > kLastRow)
        return OutsideSheet();
    // An absolute row keeps its '$', so 12 gives "$12".
    return Join(absolute ? "$" : "", std::to_string(row));
}

// The column part comes first in a calculator reference: it takes the row text that
// the row part pushed.
void PushReference(int64_t column, bool absolute)
{
    // row is the text RowText pushed. A relative column 3 gives "C", so row text "$12" makes
    // "C$12". Column 0 or 27 gives "?".
    const std::string row = Pop(kNever);
    std::string text = (column < 1 || column > kLastColumn)
                           ? OutsideSheet()
                           : Join(absolute ? "$" : "", std::string(1, char('A' + column - 1)));
    Push(Join(text, row), 0);
}

} // namespace

void Number(const char* first, const char* last)
{
    // The matched number text is pushed unchanged at level 0.
    State().stack.Push(first, last, 0);
}

void PushInt(int64_t value)
{
    // Collects integers matched in a reference. Every row and column action except RowSame and
    // ColSame takes one back, so the PushInt must come first.
    State().integers.push_back(value);
}

void RowRelative(const char*, const char*)
{
    // A relative row is an offset from the base row: offset 3 at base row 10 gives row 13, written
    // without '$'.
    const int64_t offset = State().PopInteger();
    Push(RowText(offset + State().baseRow, false), 0);
}

void RowAbsolute(const char*, const char*)
{
    Push(RowText(State().PopInteger(), true), 0);
}

void RowSame(const char*, const char*)
{
    // Takes no integer: the reference names the base row itself.
    Push(RowText(State().baseRow, false), 0);
}

void ColRelative(const char*, const char*)
{
    // Offset -1 at base column 2 gives column 1, letter A.
    const int64_t offset = State().PopInteger();
    PushReference(offset + State().baseColumn, false);
}

void ColAbsolute(const char*, const char*)
{
    PushReference(State().PopInteger(), true);
}

void ColSame(const char*, const char*)
{
    PushReference(State().baseColumn, false);
}

void Range_(const char*, const char*)
{
    // Both ends stay bare, and the range binds at level 0 like a single reference.
    Infix(":", kNever, kNever, 0);
}

void Paren(const char*, const char*)
{
    const std::string x = Pop(kNever);
    Push(Join("(", x, ")"), 0);
}

void If(const char*, const char*)
{
    const std::string c = Pop(kNever);
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    // The code string opens the call, commas separate the three arguments, and ")" closes it.
    Push(Join("\x7F\xEF", a, ",", b, ",", c, ")"), 1);
}

void Min(const char*, const char*)
{
    Call1("\x7F\xEB");
}
void Max(const char*, const char*)
{
    Call1("\x7F\xEC");
}
void Average(const char*, const char*)
{
    Call1("\x7F\xED");
}
void Median(const char*, const char*)
{
    Call1("\x7F\xEE");
}
void Sum(const char*, const char*)
{
    Call1("\x7F\xE9");
}
void Product(const char*, const char*)
{
    Call1("\x7F\xEA");
}

void RoundFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    // Opens the call with its first argument but no comma or ")". Later actions add any further
    // argument, and Close adds the ")".
    Push(Join("\x7F\x86", x), 1);
}

void GcdFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    Push(Join("\x7F\x3C", x), 1);
}

void LcmFirst(const char*, const char*)
{
    const std::string x = Pop(kNever);
    Push(Join("\x7F\x3D", x), 1);
}

void NextArg(const char*, const char*)
{
    // Appends "," and the next argument to the open call below, which stays at level 1.
    Infix(",", kNever, kNever, 1);
}

void Close(const char*, const char*)
{
    const std::string p = Pop(kNever);
    Push(Join(p, ")"), 1);
}

void Log(const char*, const char*)
{
    // The spreadsheet writes the value first, the calculator the base.
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    Push(Join("\x7F\x85", b, ",", a, ")"), 1);
}

void Mod(const char*, const char*)
{
    // Unlike Log, the operands keep their order.
    const std::string b = Pop(kNever);
    const std::string a = Pop(kNever);
    Push(Join("\x7F\x3A", a, ",", b, ")"), 1);
}

void NormSDist(const char*, const char*)
{
    Call1("\xFB");
}

void Pi(const char*, const char*)
{
    Push("\xD0", 0);
}
void Rand(const char*, const char*)
{
    Push("\xC1", 0);
}

// The calculator reads a chain of powers from the left, so a power (or anything looser
// than a factorial) as the right operand keeps its parentheses.
void Power(const char*, const char*)
{
    // The left side is popped at 3 and the right at 2. A power as left operand stays bare, while
    // one on the right is wrapped. Pow below does the same.
    Infix("\xA8", 2, 3, 3);
}
void Pow(const char*, const char*)
{
    Infix("\xA8", 2, 3, 3);
}

void Fact(const char*, const char*)
{
    // A factorial or anything tighter stays bare, as in 5!!, while a power (3) is wrapped before
    // the factorial code.
    const std::string x = Pop(2);
    Push(Join(x, "\xAB"), 2);
}

void Sqrt(const char*, const char*)
{
    Prefix("\x86");
}
void Log10(const char*, const char*)
{
    Prefix("\x95");
}
void Ln(const char*, const char*)
{
    Prefix("\x85");
}
void Exp(const char*, const char*)
{
    Prefix("\xA5");
}
void Asinh(const char*, const char*)
{
    Prefix("\xB1");
}
void Acosh(const char*, const char*)
{
    Prefix("\xB2");
}
void Atanh(const char*, const char*)
{
    Prefix("\xB3");
}
void Asin(const char*, const char*)
{
    Prefix("\x91");
}
void Acos(const char*, const char*)
{
    Prefix("\x92");
}
void Atan(const char*, const char*)
{
    Prefix("\x93");
}
void Sinh(const char*, const char*)
{
    Prefix("\xA1");
}
void Cosh(const char*, const char*)
{
    Prefix("\xA2");
}
void Tanh(const char*, const char*)
{
    Prefix("\xA3");
}
void Sin(const char*, const char*)
{
    Prefix("\x81");
}
void Cos(const char*, const char*)
{
    Prefix("\x82");
}
void Tan(const char*, const char*)
{
    Prefix("\x83");
}
void Not(const char*, const char*)
{
    Prefix("\x7F\xB3");
}
void Abs(const char*, const char*)
{
    Prefix("\x97");
}
void Trunc(const char*, const char*)
{
    Prefix("\xA6");
}
void Int(const char*, const char*)
{
    Prefix("\xDE");
}

// nPr and nCr chain from the left as well: the right operand keeps parentheses at
// their own level.
void Permut(const char*, const char*)
{
    Infix("\x88", 7, 8, 8);
}
void Combin(const char*, const char*)
{
    Infix("\x98", 7, 8, 8);
}
void And(const char*, const char*)
{
    // Written between its operands at level 13, so comparisons (11) stay bare.
    Infix("\x7F\xB0", 13, 13, 13);
}
void Or(const char*, const char*)
{
    Infix("\x7F\xB1", 14, 14, 14);
}

void SignRun(const char* first, const char* last)
{
    std::string codes;
    codes.reserve(size_t(last - first));
    // Each '+' gets the same code as Add and each '-' the same code as Sub, one byte per sign,
    // pushed at level 0 for SignApply.
    for (const char* p = first; p != last; ++p)
        codes.push_back(*p == '+' ? '\x89' : '\x99');
    Push(std::move(codes), 0);
}

void SignApply(const char*, const char*)
{
    // The operand is on top and the sign run from SignRun is below it. An operand at level 6 or
    // tighter joins the run bare.
    const std::string x = Pop(6);
    const std::string s = Pop(6);
    Push(Join(s, x), 6);
}

void Mul(const char*, const char*)
{
    Infix("\xA9", 10, 10, 10);
}
void Div(const char*, const char*)
{
    Infix("\xB9", 10, 10, 10);
}
void Add(const char*, const char*)
{
    Infix("\x89", 11, 11, 11);
}
void Sub(const char*, const char*)
{
    Infix("\x99", 11, 11, 11);
}
void Eq(const char*, const char*)
{
    Infix("\x3D", 11, 11, 11);
}
void Ne(const char*, const char*)
{
    Infix("\x11", 11, 11, 11);
}
void Lt(const char*, const char*)
{
    Infix("\x3C", 11, 11, 11);
}
void Le(const char*, const char*)
{
    Infix("\x10", 11, 11, 11);
}
void Gt(const char*, const char*)
{
    Infix("\x3E", 11, 11, 11);
}
void Ge(const char*, const char*)
{
    Infix("\x12", 11, 11, 11);
}

} // namespace EtoCActions
