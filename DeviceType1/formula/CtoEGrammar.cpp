/*
 * Binds the rule set in its linear form to the grammar and keeps one grammar object for all
 * conversions.
 */
#include "CtoEGrammar.h"

#include "CtoERuleSet.h"

template <typename ScannerT> struct CtoEGrammar::definition : CtoERuleSet<ScannerT, false> {
    explicit definition(const CtoEGrammar&) {}
};

bool CtoEGrammar::ParseAll(const char* first, const char* last) const
{
    return boost::spirit::classic::parse(first, last, *this).full;
}

const CtoEGrammar& SharedCtoEGrammar()
{
    static const CtoEGrammar grammar;
    return grammar;
}
