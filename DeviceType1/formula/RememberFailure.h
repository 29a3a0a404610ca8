#pragma once
// A parser that remembers where its subject failed during one conversion and fails
// there at once when asked again.
//
// Whether a rule matches at a position depends only on the text, never on what the
// actions pushed, so a second attempt at the same position can only fail again. The
// calculator-to-spreadsheet rules need this for their guarded operands: a prefix
// function takes a unary, whose own "^", "_XROOT_" or "_FRACTION_" loop stops before an
// operator whose operand fails; every enclosing loop then tries the same operator at the
// same place again, and with the failure nested inside, the work grows exponentially.
#include "CtoEConverterState.h"

#include <boost/spirit/include/classic_core.hpp>

#include <cstdint>

template <typename SubjectT>
struct RememberFailure
    : public boost::spirit::classic::unary<SubjectT,
                                           boost::spirit::classic::parser<RememberFailure<SubjectT>>> {
    using self_t = RememberFailure<SubjectT>;
    using base_t = boost::spirit::classic::unary<SubjectT, boost::spirit::classic::parser<self_t>>;

    template <typename ScannerT> struct result {
        using type = typename boost::spirit::classic::parser_result<SubjectT, ScannerT>::type;
    };

    RememberFailure(const SubjectT& subject, uint8_t bit) : base_t(subject), m_bit(bit) {}

    template <typename ScannerT>
    typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const
    {
        CtoEConverterState& state = CtoEState();
        const ptrdiff_t at = state.text ? scan.first - state.text : -1;
        const bool known = at >= 0 && size_t(at) < state.failedOperands.size();
        if (known && (state.failedOperands[size_t(at)] & m_bit))
            return scan.no_match();
        auto hit = this->subject().parse(scan);
        if (!hit && known)
            state.failedOperands[size_t(at)] |= m_bit;
        return hit;
    }

private:
    uint8_t m_bit;
};
