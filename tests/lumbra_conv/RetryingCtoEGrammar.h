#pragma once
// The calculator-to-spreadsheet rules in their retrying form: implicit products parse a
// candidate operand in full before a look-ahead refuses it, and a guarded operand is
// retried as a whole unary. Exponential in the nesting depth, so only for short inputs:
// tests and the fuzz target use it to check that the linear form gives the same output.
#include "ConvStatus.h"
#include "CtoEConverterState.h"
#include "CtoERuleSet.h"

#include <string>

struct RetryingCtoEGrammar : public boost::spirit::classic::grammar<RetryingCtoEGrammar> {
    template <typename ScannerT> struct definition : CtoERuleSet<ScannerT, true> {
        explicit definition(const RetryingCtoEGrammar&) {}
    };
};

// ConvertCalcToSpreadsheet with the retrying rules.
inline uint32_t ConvertWithRetryingRules(const std::string& tokens, std::string& out,
                                         const ExcelString* names)
{
    static const RetryingCtoEGrammar grammar;
    CtoEConverterState& state = CtoEState();
    state.Reset(names);
    const char* first = tokens.data();
    if (!boost::spirit::classic::parse(first, first + tokens.size(), grammar).full || state.nameMissing)
        return CONV_E_NOT_CONVERTIBLE;
    if (!state.stack.PopResult(out))
        return CONV_E_NOT_CONVERTIBLE;
    return state.status;
}
