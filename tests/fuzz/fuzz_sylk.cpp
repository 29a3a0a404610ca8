// Input: SYLK clipboard text. Checks that a refused parse leaves the group as it was,
// that cells land at rows and columns from 1 up with the origin at or before every
// cell, and that converting every cell gives a status of its direction and a result
// below the length limit.
#include "ConvStatus.h"
#include "ExcelStringEnglish.h"
#include "FormulaConversion.h"
#include "FormulaDataGroup.h"
#include "ParseSYLK.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ExcelStringEnglish english;
    FormulaDataGroup group;
    auto* before = new FormulaData;
    before->row = 7;
    before->column = 9;
    before->text = "before";
    group.Add(before);
    group.SetOriginRow(7);
    group.SetOriginCol(9);

    ParseSYLK parser;
    if (!parser.Parse(&group, reinterpret_cast<const char*>(data), uint32_t(size))) {
        Check(group.GetCount() == 1 && group.GetAt(0) == before && before->text == "before");
        Check(group.GetOriginRow() == 7 && group.GetOriginCol() == 9);
        return 0;
    }
    if (group.IsEmpty())
        Check(group.GetOriginRow() == 0 && group.GetOriginCol() == 0);
    for (int i = 0; i < group.GetCount(); ++i) {
        FormulaData& cell = *group.GetAt(uint32_t(i));
        Check(cell.row >= 1 && cell.column >= 1);
        Check(group.GetOriginRow() <= cell.row && group.GetOriginCol() <= cell.column);
        const uint32_t status = ConvertFormulaToCalc(cell, &english);
        Check(status == CONV_OK || status == CONV_E_NOT_CONVERTIBLE || status == CONV_E_OUTSIDE_SHEET ||
              status == CONV_E_TOO_LONG);
        Check(cell.GetLength() < kMaxCalcFormulaBytes);
    }
    return 0;
}
