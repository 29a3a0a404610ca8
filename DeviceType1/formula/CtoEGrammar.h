#pragma once
// Calculator-to-spreadsheet grammar: parses the token text of one calculator formula
// and translates it bottom-up on CtoEState()'s stack (see CtoEActions.h for the
// translation and its levels). The rules are built at the first parse and kept for the
// life of the object; they hold no per-conversion data, so one object serves every
// conversion.
#include <boost/spirit/include/classic_core.hpp>

struct CtoEGrammar : public boost::spirit::classic::grammar<CtoEGrammar> {
    template <typename ScannerT> struct definition;

    // Parses [first, last) from its start rule without skipping anything; true when the
    // whole text matched.
    bool ParseAll(const char* first, const char* last) const;
};

// The grammar object that the conversions share.
const CtoEGrammar& SharedCtoEGrammar();
