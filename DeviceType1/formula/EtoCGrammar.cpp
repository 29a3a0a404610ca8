/*
 * Builds a Boost.Spirit classic grammar for R1C1 formulas whose function names, decimal point,
 * range colon and separator come from a name table copied at construction. The rules run from the
 * loosest binding, comparison, through sum, product, power and sign down to primary. Each
 * alternative that matches calls an EtoCActions function, which rewrites its operands on
 * EtoCState()'s stack. EtoCGrammarFor caches one grammar and rebuilds it when the table's revision
 * changes, and ParseAll accepts only a full match.
 */
#include "EtoCGrammar.h"

#include "EtoCActions.h"
#include "ExcelString.h"
#include "FunctionNameId.h"

#include <memory>

// The parsers hold pointers into these strings through Name, so m_names must not be reassigned
// after construction. A reassigned string could reallocate and leave the rules pointing at freed
// text.
EtoCGrammar::EtoCGrammar(const ExcelString& english)
{
    for (int id = 0; id < kNameCount; ++id)
        m_names[size_t(id)] = english.GetName(id);
}

// Spirit builds this once per scanner type. Rules such as sheetSum can be used before they are
// assigned, because classic rules refer to one another by reference.
template <typename ScannerT> struct EtoCGrammar::definition {
    using Rule = boost::spirit::classic::rule<ScannerT>;

    Rule sheetFormula, sheetComparison, sheetSum, sheetProduct, sheetPower, sheetSigned, sheetPrimary,
        sheetBracketCall, sheetMathCall, sheetTrigFunction, sheetMiscCall, sheetAtom, sheetNumber, sheetRange,
        sheetCellRef, sheetOffset, sheetIndex, sheetSeparator;

    explicit definition(const EtoCGrammar& self)
    {
        using namespace boost::spirit::classic;
        using namespace EtoCActions;
        using namespace FunctionNameId;

        // str_p keeps the c_str pointer of the grammar's own copy, not a copy of the text.
        const auto N = [&self](int id) { return str_p(self.Name(id)); };
        // The classification parsers follow the C locale and misbehave above 0x7F.
        const auto digit = range_p('0', '9');
        const auto sign = ch_p('+') | ch_p('-');
        // A number that does not fit 32 bits does not match.
        const int_parser<int32_t> integer;
        // Absolute row and column indexes are unsigned, so "R-1C1" does not match. Only the
        // bracketed offset accepts a sign.
        const uint_parser<uint32_t> unsigned_;

        sheetFormula = sheetComparison;
        // The comparison is optional and at most one per formula. "1<2<3" matches only "1<2", so
        // ParseAll fails on the leftover "<3". Two-character operators are tried before their
        // one-character starts.
        sheetComparison = sheetSum >> !((str_p("<>") >> sheetSum)[&Ne] | (str_p("<=") >> sheetSum)[&Le] |
                                        (str_p(">=") >> sheetSum)[&Ge] | (ch_p('=') >> sheetSum)[&Eq] |
                                        (ch_p('<') >> sheetSum)[&Lt] | (ch_p('>') >> sheetSum)[&Gt]);
        // The loop makes sums left-associative: for "1-2-3", Sub fires after "2" and again after
        // "3", giving (1-2)-3.
        sheetSum = sheetProduct >> *((ch_p('+') >> sheetProduct)[&Add] | (ch_p('-') >> sheetProduct)[&Sub]);
        sheetProduct = sheetPower >> *((ch_p('*') >> sheetPower)[&Mul] | (ch_p('/') >> sheetPower)[&Div]);
        // Powers chain left to right as well, so "2^3^2" applies Pow to 2^3 first, then to that
        // result and 2.
        sheetPower = sheetSigned >> *((ch_p('^') >> sheetSigned)[&Pow]);
        // A primary is tried first. Otherwise a run of signs matches as one unit for SignRun, then
        // a signed operand follows, then SignApply. Because signs sit below powers, "-2^2" becomes
        // Pow of the signed 2 and 2.
        sheetSigned = sheetPrimary | ((+sign)[&SignRun] >> sheetSigned)[&SignApply];
        // Named calls are tried before a bracket group or atom. A bracket group re-enters
        // sheetFormula, so each nested bracket adds one level of recursion.
        sheetPrimary = sheetBracketCall | sheetMathCall | sheetTrigFunction | sheetMiscCall |
                       (ch_p('(') >> sheetFormula >> ')')[&Paren] | sheetAtom;

        // call1 takes one expression and call2 takes two joined by the table's separator. cellCall
        // takes only a range, for example SUM(R1C1:R3C1), and not a general expression.
        const auto call1 = [&](int id) { return N(id) >> '(' >> sheetFormula >> ')'; };
        const auto call2 = [&](int id) {
            return N(id) >> '(' >> sheetFormula >> sheetSeparator >> sheetFormula >> ')';
        };
        const auto cellCall = [&](int id) { return N(id) >> '(' >> sheetRange >> ')'; };

        // IF takes exactly three arguments. ROUND fires RoundFirst after its first argument,
        // NextArg after its second and Close after ")". GCD and LCM take one or more arguments, so
        // GCD(a,b,c) fires GcdFirst, NextArg, NextArg and Close.
        sheetBracketCall = (N(kIf) >> '(' >> sheetFormula >> sheetSeparator >> sheetFormula >>
                            sheetSeparator >> sheetFormula >> ')')[&If] |
                           cellCall(kMin)[&Min] | cellCall(kMax)[&Max] | cellCall(kAverage)[&Average] |
                           cellCall(kMedian)[&Median] | cellCall(kSum)[&Sum] | cellCall(kProduct)[&Product] |
                           (N(kRound) >> '(' >> sheetFormula[&RoundFirst] >>
                            (sheetSeparator >> sheetFormula)[&NextArg] >> ')')[&Close] |
                           (N(kGcd) >> '(' >> sheetFormula[&GcdFirst] >>
                            *((sheetSeparator >> sheetFormula)[&NextArg]) >> ')')[&Close] |
                           (N(kLcm) >> '(' >> sheetFormula[&LcmFirst] >>
                            *((sheetSeparator >> sheetFormula)[&NextArg]) >> ')')[&Close] |
                           call2(kLog)[&Log] | call2(kMod)[&Mod] | call1(kNormSDist)[&NormSDist];
        // PI and RAND must be followed directly by "()", with nothing inside.
        sheetMathCall = (N(kPi) >> "()")[&Pi] | (N(kRand) >> "()")[&Rand] | call2(kPower)[&Power] |
                        call1(kFact)[&Fact] | call1(kSqrt)[&Sqrt] | call1(kLog10)[&Log10] | call1(kLn)[&Ln] |
                        call1(kExp)[&Exp];
        sheetTrigFunction = call1(kAsinh)[&Asinh] | call1(kAcosh)[&Acosh] | call1(kAtanh)[&Atanh] |
                            call1(kAsin)[&Asin] | call1(kAcos)[&Acos] | call1(kAtan)[&Atan] |
                            call1(kSinh)[&Sinh] | call1(kCosh)[&Cosh] | call1(kTanh)[&Tanh] |
                            call1(kSin)[&Sin] | call1(kCos)[&Cos] | call1(kTan)[&Tan];
        sheetMiscCall = call1(kNot)[&Not] | call1(kAbs)[&Abs] | call1(kTrunc)[&Trunc] | call1(kInt)[&Int] |
                        call2(kPermut)[&Permut] | call2(kCombin)[&Combin] | call2(kAnd)[&And] |
                        call2(kOr)[&Or];
        sheetAtom = sheetNumber | sheetRange;
        // Digits before the table's decimal point are optional and at least one must follow it, so
        // ".5" matches. For "1.", only "1" matches and the full parse fails. Signs are left to
        // sheetSigned.
        sheetNumber = (*digit >> N(kDecimalPoint) >> +digit | +digit)[&Number];
        sheetRange = sheetCellRef >> !((N(kRangeColon) >> sheetCellRef)[&Range_]);
        // Each part tries a bracketed offset, then an absolute index, then nothing. "R[-1]C2" runs
        // PushInt(-1) then RowRelative, and PushInt(2) then ColAbsolute. "RC" runs RowSame and
        // ColSame without pushing any number.
        sheetCellRef = ch_p('R') >>
                       (sheetOffset[&RowRelative] | sheetIndex[&RowAbsolute] | eps_p[&RowSame]) >>
                       ch_p('C') >> (sheetOffset[&ColRelative] | sheetIndex[&ColAbsolute] | eps_p[&ColSame]);
        sheetOffset = ch_p('[') >> integer[&PushInt] >> ']';
        sheetIndex = unsigned_[&PushInt];
        sheetSeparator = N(kSeparator);
    }

    const Rule& start() const { return sheetFormula; }
};

bool EtoCGrammar::ParseAll(const char* first, const char* last) const
{
    return boost::spirit::classic::parse(first, last, *this).full;
}

// Returns a reference that stays valid only until a later call rebuilds the grammar for a table
// with another revision.
const EtoCGrammar& EtoCGrammarFor(const ExcelString& english)
{
    static std::unique_ptr<EtoCGrammar> grammar;
    static uint64_t builtFrom = 0;
    if (!grammar || builtFrom != english.Revision()) {
        // The new grammar replaces the cached one only after its constructor returns. A
        // constructor that throws therefore leaves the old grammar and its revision in place.
        auto rebuilt = std::make_unique<EtoCGrammar>(english);
        grammar = std::move(rebuilt);
        builtFrom = english.Revision();
    }
    return *grammar;
}
