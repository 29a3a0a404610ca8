/*
 * Turns calculator byte codes into token text through a sorted code table, closes open brackets,
 * measures nesting and drives both grammars over their process-wide states. ConvertFormulaToSheet
 * calls CalcBytesToTokens, BalanceParentheses and ConvertCalcToSpreadsheet in that order.
 * ConvertCalcToSpreadsheet rejects over-deep text with TokenNestingDepth before the recursive
 * parse. ConvertFormulaToCalc calls ConvertSpreadsheetToCalc, which screens with
 * FormulaBracketDepth, and then stores the bytes if they fit. Each converter resets its state,
 * parses, then checks leftovers and the stack's single result before returning the status the
 * actions left.
 */
#include "FormulaConversion.h"

#include "CalcString.h"
#include "CtoEConverterState.h"
#include "CtoEGrammar.h"
#include "DisplayText.h"
#include "EtoCConverterState.h"
#include "EtoCGrammar.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// When opensParenthesis is set, AppendCalcToken writes "(" after the token, and BalanceParentheses
// later closes it if the bytes never do.
struct CalcToken {
    uint32_t code;
    std::string_view token;
    bool opensParenthesis;
};

// Tokens of the codes the calculator-to-spreadsheet grammar recognises: functions are
// "_%" NAME "_", other word-like operators, postfix operators and constants "_" NAME
// "_"; plain operators stand for themselves. Sorted by code.
constexpr std::array<CalcToken, 56> kCalcTokens = {{
    {0x0F, "_E_", false},
    {0x10, "<=", false},
    {0x11, "_<>_", false},
    {0x12, ">=", false},
    {0x81, "_%SIN_", false},
    {0x82, "_%COS_", false},
    {0x83, "_%TAN_", false},
    {0x85, "_%LN_", false},
    {0x86, "_%SQRT_", false},
    {0x87, "_%MINUS_", false},
    {0x88, "_PERMUT_", false},
    {0x89, "+", false},
    {0x8B, "_^2_", false},
    {0x91, "_%ASIN_", false},
    {0x92, "_%ACOS_", false},
    {0x93, "_%ATAN_", false},
    {0x95, "_%LOG_", false},
    {0x96, "_%QBRT_", false},
    {0x97, "_%ABS_", false},
    {0x98, "_COMBIN_", false},
    {0x99, "-", false},
    {0x9B, "_^-1_", false},
    {0xA1, "_%SINH_", false},
    {0xA2, "_%COSH_", false},
    {0xA3, "_%TANH_", false},
    {0xA5, "_%EXP_", false},
    {0xA6, "_%TRUNC_", false},
    {0xA8, "^", false},
    {0xA9, "*", false},
    {0xAB, "!", false},
    {0xB1, "_%ASINH_", false},
    {0xB2, "_%ACOSH_", false},
    {0xB3, "_%ATANH_", false},
    {0xB5, "_%10^_", false},
    {0xB8, "_XROOT_", false},
    {0xB9, "/", false},
    {0xBB, "_FRACTION_", false},
    {0xC1, "_RAN_", false},
    {0xD0, "_PI_", false},
    {0xDE, "_%INTG_", false},
    {0xFB, "_%NORMSDIST_", true},
    {0x7F3A, "_%MOD_", true},
    {0x7F3C, "_%GCD_", true},
    {0x7F3D, "_%LCM_", true},
    {0x7F85, "_%LOGAB_", true},
    {0x7F86, "_%RNDFIX_", true},
    {0x7FB0, "_AND_", false},
    {0x7FB1, "_OR_", false},
    {0x7FB3, "_%NOT_", false},
    {0x7FE9, "_%CELLSUM_", true},
    {0x7FEA, "_%CELLPROD_", true},
    {0x7FEB, "_%CELLMIN_", true},
    {0x7FEC, "_%CELLMAX_", true},
    {0x7FED, "_%CELLMEAN_", true},
    {0x7FEE, "_%CELLMEDIAN_", true},
    {0x7FEF, "_%CELLIF_", true},
}};

// Both the binary search in FindCalcToken and the loop that builds kOneByteTokens depend on this
// order.
static_assert(std::is_sorted(kCalcTokens.begin(), kCalcTokens.end(),
                             [](const CalcToken& a, const CalcToken& b) { return a.code < b.code; }));

// Token of each one-byte code, or -1; one-byte codes are by far the most frequent.
constexpr std::array<int8_t, 256> kOneByteTokens = [] {
    // An int8_t holds every index, because the one-byte codes occupy entries 0 to 40.
    std::array<int8_t, 256> index{};
    index.fill(-1);
    // The loop stops at the first code of 0x100 or more. Since the array is sorted, that code ends
    // the one-byte entries.
    for (size_t i = 0; i < kCalcTokens.size() && kCalcTokens[i].code < 0x100; ++i)
        index[kCalcTokens[i].code] = int8_t(i);
    return index;
}();

// One-byte codes are looked up in the direct table. Longer codes use lower_bound, so 0x7F3C finds
// "_%GCD_", while 0x7F3B lands on 0x7F3C and is rejected because the codes differ.
const CalcToken* FindCalcToken(uint32_t code)
{
    if (code < 0x100) {
        const int i = kOneByteTokens[code];
        return i < 0 ? nullptr : &kCalcTokens[size_t(i)];
    }
    const auto found = std::lower_bound(kCalcTokens.begin(), kCalcTokens.end(), code,
                                        [](const CalcToken& token, uint32_t c) { return token.code < c; });
    return (found == kCalcTokens.end() || found->code != code) ? nullptr : &*found;
}

} // namespace

// Any exception from appending is turned into a false return.
bool AppendCalcToken(std::string& out, uint32_t code) noexcept
{
    const CalcToken* found = FindCalcToken(code);
    if (!found)
        return false;
    try {
        out.append(found->token);
        if (found->opensParenthesis)
            out.push_back('(');
        return true;
    } catch (...) {
        return false;
    }
}

// Earlier contents of out are kept. The reserve adds twice the byte count as a size estimate.
bool CalcBytesToTokens(std::string& out, const uint8_t* bytes, uint32_t length) noexcept
{
    // Null bytes are treated as empty input, so the function returns true without appending
    // anything.
    if (!bytes)
        length = 0;
    try {
        out.reserve(out.size() + size_t(length) * 2);
        for (uint32_t i = 0; i < length;) {
            const bool twoByte = CalcStr::IsLeadByte(bytes[i]);
            // A lead byte in the last position is read with a zero second byte.
            const uint8_t second = (twoByte && i + 1 < length) ? bytes[i + 1] : 0;
            // A lead byte b followed by s forms the code (b << 8) | s. Any other byte is its own
            // code.
            const uint32_t code = twoByte ? (uint32_t(bytes[i]) << 8) | second : bytes[i];
            // A code without a token falls back to its display text only below 0x80. For example,
            // 0x41 goes to AppendDisplayText, while 0x84, which has no token, stops the
            // conversion.
            if (!AppendCalcToken(out, code)) {
                if (code >= 0x80)
                    return false;
                AppendDisplayText(code, out);
            }
            i += twoByte ? 2 : 1;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Counts nesting from left to right. "_%MOD_(7,(2" ends with two brackets open and gets "))"
// appended. ")(" fails at its first character and leaves the text unchanged.
bool BalanceParentheses(std::string& tokens) noexcept
{
    size_t open = 0;
    for (char ch : tokens) {
        if (ch == '(') {
            ++open;
        } else if (ch == ')') {
            if (open == 0)
                return false;
            --open;
        }
    }
    try {
        tokens.append(open, ')');
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Prefix opens a level. EndsOperand returns the depth to the bracket's base. KeepsOperand leaves
// the depth as it is. Operand marks a finished value, after which a new prefix or sign starts from
// the base.
enum class WordKind : uint8_t { Prefix, EndsOperand, KeepsOperand, Operand };

struct WordToken {
    std::string_view text;
    WordKind kind;
};

// The "_NAME_" tokens by what they do to a chain of prefix functions: the binary
// operators outside a unary operand end it, those inside it ("^" and its kin) keep it.
constexpr std::array<WordToken, 12> kWordTokens = {{
    {"_OR_", WordKind::EndsOperand},
    {"_AND_", WordKind::EndsOperand},
    {"_<>_", WordKind::EndsOperand},
    {"_PERMUT_", WordKind::EndsOperand},
    {"_COMBIN_", WordKind::EndsOperand},
    {"_XROOT_", WordKind::KeepsOperand},
    {"_FRACTION_", WordKind::KeepsOperand},
    {"_E_", WordKind::KeepsOperand},
    {"_^2_", WordKind::Operand},
    {"_^-1_", WordKind::Operand},
    {"_PI_", WordKind::Operand},
    {"_RAN_", WordKind::Operand},
}};

} // namespace

// Traced on "_%SIN_(_%COS_(1))": each prefix stands before "(" so adds nothing, and the brackets
// raise depth to 1 and then 2. The result is 2.
size_t TokenNestingDepth(std::string_view tokens) noexcept
{
    struct Level {
        size_t base;
        size_t depth;
    };
    // The enclosing brackets' levels; the count stops just above the limit.
    std::array<Level, kMaxFormulaNesting + 1> open;
    size_t opened = 0;
    size_t base = 0;  // this bracket level's own depth
    size_t depth = 0; // with the prefix chain now running
    size_t deepest = 0;
    bool afterOperand = false;
    bool afterSign = false;
    // The operand of "^" and its kin is parsed one level further down: a bracket there
    // counts twice, and so does a prefix, which is tried after the tighter parse failed.
    bool powerOperand = false;
    // The scan stops as soon as the limit is exceeded, so long texts are not scanned to their end.
    for (size_t i = 0; i < tokens.size() && deepest <= kMaxFormulaNesting; ++i) {
        const char ch = tokens[i];
        const bool afterPower = powerOperand;
        powerOperand = false;
        bool sign = false;
        if (ch == '_') {
            // If no closing "_" exists, the word is empty, matches nothing, and the "_" is handled
            // by the switch as an operand character.
            const size_t end = tokens.find('_', i + 1);
            const std::string_view word = tokens.substr(i, end == std::string_view::npos ? 0 : end + 1 - i);
            // Any word starting "_%" counts as a prefix, whether or not it is in kWordTokens.
            // Other unknown words fall through one character at a time.
            const bool prefix = word.size() > 3 && word[1] == '%';
            const auto known = std::find_if(kWordTokens.begin(), kWordTokens.end(),
                                            [&](const WordToken& t) { return t.text == word; });
            if (prefix || known != kWordTokens.end()) {
                const WordKind kind = prefix ? WordKind::Prefix : known->kind;
                i = end;
                if (kind == WordKind::Prefix) {
                    // A call's own bracket opens its level.
                    if (afterOperand)
                        depth = base;
                    // Example "_%SIN__%COS_1": the prefixes are not followed by "(", so the depth
                    // goes to 1 and then 2. After "^", a prefix always adds a level, even directly
                    // before "(".
                    if (afterPower || i + 1 >= tokens.size() || tokens[i + 1] != '(')
                        ++depth;
                } else if (kind == WordKind::EndsOperand) {
                    depth = base;
                } else if (kind == WordKind::KeepsOperand && word != "_E_") {
                    powerOperand = true;
                }
                afterOperand = kind == WordKind::Operand;
                afterSign = false;
                deepest = std::max(deepest, depth);
                continue;
            }
        }
        switch (ch) {
        case '(':
            // The open array is full only once opened reaches kMaxFormulaNesting + 1, so the
            // function returns just above the limit.
            if (opened == open.size())
                return kMaxFormulaNesting + 1;
            open[opened++] = {base, depth};
            // Example "2^(3)": "^" marks the operand, so the bracket sets both base and depth to
            // 2.
            base = depth = depth + (afterPower ? 2 : 1);
            afterOperand = false;
            break;
        case ')':
            // A ")" with no matching "(" leaves the levels unchanged but still ends an operand.
            if (opened > 0) {
                --opened;
                base = open[opened].base;
                depth = open[opened].depth;
            }
            afterOperand = true;
            break;
        case '+':
        case '-':
            sign = true;
            // Example "--1": only the first "-" adds a level, so the depth is 1. For "-(1)", the
            // sign adds nothing and the bracket supplies the level.
            if (afterOperand)
                depth = base;
            else if (!afterSign && (afterPower || i + 1 >= tokens.size() || tokens[i + 1] != '('))
                ++depth; // a run of signs is one prefix; one before "(" shares its level
            afterOperand = false;
            break;
        case '*':
        case '/':
        case ',':
        case '=':
        case '<':
        case '>':
            depth = base;
            afterOperand = false;
            break;
        // The depth is not reset, so a prefix chain runs on through a power. The next token is
        // marked as the power's operand.
        case '^':
            afterOperand = false;
            powerOperand = true;
            break;
        default:
            // Digits, letters, ".", "!" and any other character count as part of an operand.
            afterOperand = true;
            break;
        }
        afterSign = sign;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

// Example "((1)+(2))" gives 2. A stray ")" at depth 0 is ignored.
size_t FormulaBracketDepth(std::string_view formula) noexcept
{
    size_t depth = 0;
    size_t deepest = 0;
    for (char ch : formula) {
        if (ch == '(')
            deepest = std::max(deepest, ++depth);
        else if (ch == ')' && depth > 0)
            --depth;
    }
    return deepest;
}

uint32_t ConvertCalcToSpreadsheet(const std::string& tokens, std::string& out,
                                  const ExcelString* names) noexcept
{
    if (!names)
        return CONV_E_NO_NAME_TABLE;
    // Every level takes at least one character, so only a longer text can be too deep.
    if (tokens.size() > kMaxFormulaNesting && TokenNestingDepth(tokens) > kMaxFormulaNesting)
        return CONV_E_NOT_CONVERTIBLE;
    try {
        CtoEConverterState& state = CtoEState();
        state.Reset(names);
        const char* first = tokens.data();
        state.BeginText(first, tokens.size());
        // The shared grammar parses the text that state.BeginText was just given. A partial match
        // fails the conversion.
        if (!SharedCtoEGrammar().ParseAll(first, first + tokens.size()))
            return CONV_E_NOT_CONVERTIBLE;
        // A full match still fails when the actions set nameMissing.
        if (state.nameMissing)
            return CONV_E_NOT_CONVERTIBLE;
        // Only this call writes out, and only when the stack holds exactly one result and no pop
        // underflowed.
        if (!state.stack.PopResult(out))
            return CONV_E_NOT_CONVERTIBLE;
        return state.status;
    } catch (...) {
        return CONV_E_INTERNAL;
    }
}

uint32_t ConvertSpreadsheetToCalc(const std::string& formula, std::string& out, int32_t row, int32_t column,
                                  const ExcelString* english) noexcept
{
    if (!english)
        return CONV_E_NO_NAME_TABLE;
    // The bracket depth can never exceed the text length, so only texts longer than the limit are
    // measured.
    if (formula.size() > kMaxFormulaNesting && FormulaBracketDepth(formula) > kMaxFormulaNesting)
        return CONV_E_NOT_CONVERTIBLE;
    try {
        // The grammar is fetched before Reset. A rebuild that throws ends up as CONV_E_INTERNAL.
        const EtoCGrammar& grammar = EtoCGrammarFor(*english);
        EtoCConverterState& state = EtoCState();
        state.Reset(row, column);
        const char* first = formula.data();
        if (!grammar.ParseAll(first, first + formula.size()))
            return CONV_E_NOT_CONVERTIBLE;
        // A reference number left in integers, or a PopInteger on an empty deque, fails the
        // conversion. The || order means out is replaced only when both integer checks pass.
        if (state.integerUnderflows != 0 || !state.integers.empty() || !state.stack.PopResult(out))
            return CONV_E_NOT_CONVERTIBLE;
        return state.status;
    } catch (...) {
        return CONV_E_INTERNAL;
    }
}

uint32_t ConvertFormulaToSheet(FormulaData& cell, const ExcelString* names) noexcept
{
    if (!names)
        return CONV_E_NO_NAME_TABLE;
    try {
        std::string tokens;
        // The tokens are built in a local string, so cell.text changes only through
        // ConvertCalcToSpreadsheet's final pop.
        if (!CalcBytesToTokens(tokens, cell.GetBytes(), cell.GetLength()))
            return CONV_E_NOT_CONVERTIBLE;
        if (!BalanceParentheses(tokens))
            return CONV_E_NOT_CONVERTIBLE;
        return ConvertCalcToSpreadsheet(tokens, cell.text, names);
    } catch (...) {
        return CONV_E_INTERNAL;
    }
}

uint32_t ConvertFormulaToCalc(FormulaData& cell, const ExcelString* english) noexcept
{
    if (!english)
        return CONV_E_NO_NAME_TABLE;
    try {
        std::string result;
        // The status is kept and returned after the length check, even when it reports a failure.
        const uint32_t status = ConvertSpreadsheetToCalc(cell.text, result, cell.row, cell.column, english);
        if (result.size() >= kMaxCalcFormulaBytes)
            return CONV_E_TOO_LONG;
        // This runs whatever the status. A conversion that failed before its final pop leaves
        // result empty, so the cell's bytes become empty.
        cell.SetBytes(reinterpret_cast<const uint8_t*>(result.data()), uint32_t(result.size()));
        return status;
    } catch (...) {
        return CONV_E_INTERNAL;
    }
}
