// Input: one byte choosing the name table (English, or "," as decimal character and ";"
// as separator), then calculator bytes. Checks that only statuses of this direction come
// back, that a failure leaves the formula text alone, and, for short inputs, that the
// linear rules give what the retrying rules give.
#include "ConvStatus.h"
#include "ExcelStringEnglish.h"
#include "FormulaConversion.h"
#include "RetryingCtoEGrammar.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class CommaTable : public ExcelStringEnglish {
public:
    CommaTable()
    {
        SetName(",", 41);
        SetName(";", 42);
    }
};

// The retrying rules double their work with every nested level, so only short texts
// with few parentheses are compared.
constexpr size_t kCompareUpTo = 32;
constexpr long kCompareParentheses = 6;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ExcelStringEnglish english;
    static const CommaTable comma;
    if (size == 0)
        return 0;
    const ExcelString& names = (data[0] & 1) ? static_cast<const ExcelString&>(comma) : english;

    FormulaData cell;
    cell.SetBytes(data + 1, uint32_t(size - 1));
    cell.text = "before";
    const uint32_t status = ConvertFormulaToSheet(cell, &names);
    Check(status == CONV_OK || status == CONV_W_RELATIVE_REFERENCE || status == CONV_E_NOT_CONVERTIBLE);
    if (status == CONV_E_NOT_CONVERTIBLE)
        Check(cell.text == "before");

    std::string tokens;
    if (size - 1 <= kCompareUpTo && CalcBytesToTokens(tokens, data + 1, uint32_t(size - 1)) &&
        BalanceParentheses(tokens) && std::count(tokens.begin(), tokens.end(), '(') <= kCompareParentheses) {
        std::string linear = "none";
        std::string retrying = "none";
        const uint32_t linearStatus = ConvertCalcToSpreadsheet(tokens, linear, &names);
        const uint32_t retryingStatus = ConvertWithRetryingRules(tokens, retrying, &names);
        Check(linearStatus == retryingStatus && linear == retrying);
    }
    return 0;
}
