#pragma once
// The rules of the calculator-to-spreadsheet grammar. Included by CtoEGrammar.cpp; tests
// also build the retrying form (see kRetryOperands below) to check the linear one
// against it.
//
// The input is token text: every calculator code that the rules must recognise has
// become a fixed token ("_%SIN_", "_FRACTION_", ...), other codes their display texts.
// Parsing semantics: ordered choice with the position restored between alternatives,
// greedy repetition, and actions that fire as soon as their subject matched and are
// never undone except by the mark, commit and rollback rules.
#include "CtoEActions.h"
#include "RememberFailure.h"

#include <boost/spirit/include/classic_core.hpp>

// kRetryOperands false: the linear form. The implicit products look ahead at the next
// token before they parse an operand, a guarded operand whose tighter parse failed
// falls back only to the prefix rules, whose first tokens that parse can never have
// begun with, and a guarded operand that failed at a position fails there at once when
// an enclosing loop asks again (RememberFailure.h).
//
// kRetryOperands true: the form that parses a candidate operand in full, then lets a
// look-ahead refuse it and drops its translation, and retries a failed guarded operand
// as a whole unary. It gives the same output on every formula that converts but
// parses nested text again at every level, which doubles the work per level.
template <typename ScannerT, bool kRetryOperands> struct CtoERuleSet {
    using Rule = boost::spirit::classic::rule<ScannerT>;

    Rule calcFormula, calcOr, calcAnd, calcComparison, calcSum, calcProduct, calcFactor, calcPermComb,
        calcCallProduct, calcUnary, calcTrig, calcHyperbolic, calcLogRoot, calcPrefix, calcAtomProduct,
        calcFraction, calcPower, calcPostfix, calcPrimary, calcAtom, calcConstant, calcNumber, calcMantissa,
        calcExponent, calcRange, calcCellRef, calcConstantAhead, calcCellRefAhead, calcMark, calcCommit,
        calcRollback, calcFail;

    CtoERuleSet()
    {
        using namespace boost::spirit::classic;
        using namespace CtoEActions;

        // The classification parsers follow the C locale and misbehave above 0x7F.
        const auto digit = range_p('0', '9');
        const auto upper = range_p('A', 'Z');
        const auto sign = ch_p('+') | ch_p('-');

        calcFormula = calcOr;
        calcOr = calcAnd >> *((str_p("_OR_") >> calcAnd)[&Or]);
        calcAnd = calcComparison >> *((str_p("_AND_") >> calcComparison)[&And]);
        calcComparison = calcSum >> !((str_p("_<>_") >> calcSum)[&Ne] | (str_p("<=") >> calcSum)[&Le] |
                                      (str_p(">=") >> calcSum)[&Ge] | (ch_p('=') >> calcSum)[&Eq] |
                                      (ch_p('<') >> calcSum)[&Lt] | (ch_p('>') >> calcSum)[&Gt]);
        calcSum = calcProduct >> *((ch_p('+') >> calcProduct)[&Add] | (ch_p('-') >> calcProduct)[&Sub]);
        calcProduct = calcFactor >> *((ch_p('*') >> calcFactor)[&Mul] | (ch_p('/') >> calcFactor)[&Div]);
        calcFactor = calcPermComb;
        calcPermComb = calcCallProduct >> *((str_p("_PERMUT_") >> calcCallProduct)[&Permut] |
                                            (str_p("_COMBIN_") >> calcCallProduct)[&Combin]);
        if constexpr (kRetryOperands) {
            calcCallProduct = calcUnary >> *((calcUnary & ((str_p("_%") | ch_p('(')) >> *anychar_p |
                                                           eps_p[&Discard] >> calcFail))[&ImplicitCall]);
        } else {
            calcCallProduct = calcUnary >> *((eps_p(str_p("_%") | ch_p('(')) >> calcUnary)[&ImplicitCall]);
        }
        calcUnary = calcAtomProduct | calcTrig | calcHyperbolic | calcLogRoot | calcPrefix;
        calcTrig = (str_p("_%SIN_") >> calcUnary)[&Sin] | (str_p("_%COS_") >> calcUnary)[&Cos] |
                   (str_p("_%TAN_") >> calcUnary)[&Tan] | (str_p("_%ASIN_") >> calcUnary)[&Asin] |
                   (str_p("_%ACOS_") >> calcUnary)[&Acos] | (str_p("_%ATAN_") >> calcUnary)[&Atan];
        calcHyperbolic = (str_p("_%SINH_") >> calcUnary)[&Sinh] | (str_p("_%COSH_") >> calcUnary)[&Cosh] |
                         (str_p("_%TANH_") >> calcUnary)[&Tanh] | (str_p("_%ASINH_") >> calcUnary)[&Asinh] |
                         (str_p("_%ACOSH_") >> calcUnary)[&Acosh] | (str_p("_%ATANH_") >> calcUnary)[&Atanh];
        calcLogRoot = (str_p("_%LOG_") >> calcUnary)[&Log] | (str_p("_%LN_") >> calcUnary)[&Ln] |
                      (str_p("_%EXP_") >> calcUnary)[&Exp] | (str_p("_%10^_") >> calcUnary)[&Pow10] |
                      (str_p("_%SQRT_") >> calcUnary)[&Sqrt] | (str_p("_%QBRT_") >> calcUnary)[&Cbrt];
        calcPrefix = (str_p("_%MINUS_") >> calcUnary)[&Neg] | (str_p("_%NOT_") >> calcUnary)[&Not] |
                     (str_p("_%ABS_") >> calcUnary)[&Abs] | (str_p("_%TRUNC_") >> calcUnary)[&Trunc] |
                     (str_p("_%INTG_") >> calcUnary)[&Intg] | (+sign >> calcUnary)[&Signs];
        if constexpr (kRetryOperands) {
            calcAtomProduct =
                calcFraction >> *((calcFraction & ((calcConstantAhead | calcCellRefAhead) >> *anychar_p |
                                                   eps_p[&Discard] >> calcFail))[&ImplicitAtom]);
        } else {
            calcAtomProduct = calcFraction >>
                              *((eps_p(calcConstantAhead | calcCellRefAhead) >> calcFraction)[&ImplicitAtom]);
        }

        // The operand of "^", "_XROOT_" and "_FRACTION_" is first tried as the tighter rule
        // under a mark, which keeps "^" left-associative; when that fails, what it pushed is
        // rolled back and the operand may still be a function, a negation or a signed
        // operand (2^-3).
        Rule& fallback = kRetryOperands ? calcUnary : m_prefixOperand;
        m_prefixOperand = calcTrig | calcHyperbolic | calcLogRoot | calcPrefix;
        const auto postfixOperand =
            calcMark >> (calcPostfix >> calcCommit | calcRollback >> calcFail) | fallback;
        const auto powerOperand = calcMark >> (calcPower >> calcCommit | calcRollback >> calcFail) | fallback;
        if constexpr (kRetryOperands) {
            m_postfixOperand = postfixOperand;
            m_powerOperand = powerOperand;
        } else {
            m_postfixOperand = RememberFailure(postfixOperand, kPostfixOperandFailed);
            m_powerOperand = RememberFailure(powerOperand, kPowerOperandFailed);
        }

        calcFraction = calcPower >> !((str_p("_FRACTION_") >> m_powerOperand)[&Frac]);
        calcPower = calcPostfix >>
                    *((str_p("_XROOT_") >> m_postfixOperand)[&XRoot] | (ch_p('^') >> m_postfixOperand)[&Pow]);
        calcPostfix =
            calcPrimary >> *(str_p("_^2_")[&Square] | str_p("_^-1_")[&Reciprocal] | str_p("!")[&Fact]);
        calcPrimary = calcAtom |
                      (str_p("_%CELLIF_") >> '(' >> calcFormula >> ',' >> calcFormula >> ',' >> calcFormula >>
                       ')')[&If] |
                      (str_p("_%CELLMIN_") >> '(' >> calcRange >> ')')[&Min] |
                      (str_p("_%CELLMAX_") >> '(' >> calcRange >> ')')[&Max] |
                      (str_p("_%CELLMEAN_") >> '(' >> calcRange >> ')')[&Mean] |
                      (str_p("_%CELLMEDIAN_") >> '(' >> calcRange >> ')')[&Median] |
                      (str_p("_%CELLSUM_") >> '(' >> calcRange >> ')')[&Sum] |
                      (str_p("_%CELLPROD_") >> '(' >> calcRange >> ')')[&Prod] |
                      (str_p("_%RNDFIX_") >> '(' >> calcFormula[&RoundFirst] >>
                       !((',' >> calcFormula)[&RoundDigits]) >> ')')[&Close] |
                      (str_p("_%GCD_") >> '(' >> calcFormula[&GcdFirst] >>
                       *((',' >> calcFormula)[&NextArg]) >> ')')[&Close] |
                      (str_p("_%LCM_") >> '(' >> calcFormula[&LcmFirst] >>
                       *((',' >> calcFormula)[&NextArg]) >> ')')[&Close] |
                      (str_p("_%LOGAB_") >> '(' >> calcFormula >> ',' >> calcFormula >> ')')[&LogAB] |
                      (str_p("_%MOD_") >> '(' >> calcFormula >> ',' >> calcFormula >> ')')[&Mod] |
                      (str_p("_%NORMSDIST_") >> '(' >> calcFormula >> ')')[&NormSDist] |
                      (ch_p('(') >> calcFormula >> ')')[&Paren];
        calcAtom = calcConstant | calcNumber | calcRange;
        calcConstant = str_p("_PI_")[&Pi] | (str_p("_RAN_")[&Ran] >> !(digit[&RanDigit]));
        calcNumber = calcMantissa >> !((str_p("_E_") >> calcExponent)[&MantissaExp]) |
                     (str_p("_E_") >> calcExponent)[&BareExp];
        calcMantissa = (*digit >> '.' >> +digit | +digit)[&Mantissa];
        calcExponent = (*(sign | str_p("_%MINUS_")) >> digit >> !digit)[&Exponent];
        calcRange = calcCellRef >> !((ch_p(':') >> calcCellRef)[&Range_]);
        calcCellRef = (!ch_p('$') >> upper >> !ch_p('$') >> +digit)[&CellRef];
        calcConstantAhead = str_p("_PI_") | str_p("_RAN_");
        calcCellRefAhead = !ch_p('$') >> upper >> !ch_p('$') >> +digit;
        calcMark = eps_p[&Mark];
        calcCommit = eps_p[&Commit];
        calcRollback = eps_p[&Rollback];
        // No operand can begin with what this would have to match.
        calcFail = nothing_p;
    }

    const Rule& start() const { return calcFormula; }

private:
    static constexpr uint8_t kPostfixOperandFailed = 1;
    static constexpr uint8_t kPowerOperandFailed = 2;

    Rule m_prefixOperand, m_postfixOperand, m_powerOperand;
};
