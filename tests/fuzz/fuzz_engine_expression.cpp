// Expressions and sheet formulas from arbitrary code bytes.
#include "Evaluator.h"
#include "Sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const jorn::Codes codes = jorn::CodesFromBytes({data, size});
    jorn::Evaluator::Context context;
    context.ans = 3;
    const auto result = jorn::Evaluator::Evaluate(codes, context);
    if (result.error == jorn::EvalError::None)
        jorn::Evaluator::NumberCodes(result.value);
    double number = 0;
    jorn::Evaluator::ParseNumber(codes, number);

    // The same codes as formulas in several cells, some referring to each other.
    jorn::Sheet sheet;
    jorn::Codes formula{'='};
    formula.insert(formula.end(), codes.begin(), codes.end());
    for (int i = 0; i < 6; ++i)
        sheet.SetFromCodes(1 + i % 5, 1 + i * 3, formula);
    sheet.SetFromCodes(2, 2, jorn::CodesFromAscii("=A1+B5"));
    sheet.Recalculate();
    for (int row = 1; row <= jorn::Sheet::Rows; ++row)
        sheet.DisplayCodes(1, row);
    jorn::Sheet::ShiftReferences(codes, int(size % 7) - 3, int(size % 5) - 2);
    jorn::ScreenTextOfCodes(codes);
    return 0;
}
