#pragma once
// Spreadsheet-to-calculator grammar: parses one R1C1 formula with the names of an
// English name table and translates it bottom-up on EtoCState()'s stack (see
// EtoCActions.h for the translation and its levels).
//
// The grammar's literals are the table's names. The parser keeps pointers to the
// literal texts, so the object keeps its own copies of the 45 names it was built from.
#include "FunctionNameId.h"

#include <boost/spirit/include/classic_core.hpp>

#include <array>
#include <cstdint>
#include <string>

class ExcelString;

class EtoCGrammar : public boost::spirit::classic::grammar<EtoCGrammar> {
public:
    static constexpr int kNameCount = FunctionNameId::kCount;

    // Copies the names of ids 0 to 44; may throw what the table throws.
    explicit EtoCGrammar(const ExcelString& english);

    template <typename ScannerT> struct definition;

    // Parses [first, last) from its start rule without skipping anything; true when the
    // whole text matched.
    bool ParseAll(const char* first, const char* last) const;

    const char* Name(int id) const { return m_names[size_t(id)].c_str(); }

private:
    std::array<std::string, kNameCount> m_names;
};

// A grammar built from the table's names. Building the rules costs far more than a
// conversion, so the grammar is kept and rebuilt only when a table with other contents
// is handed in.
const EtoCGrammar& EtoCGrammarFor(const ExcelString& english);
