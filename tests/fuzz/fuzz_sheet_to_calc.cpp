// Input: the cell's row and column (the first 8 bytes, any 32-bit values), then an R1C1
// formula. Checks that only statuses of this direction come back, that a stored result
// stays below the length limit, and that a reference outside the sheet shows as "?".
#include "ConvStatus.h"
#include "ExcelStringEnglish.h"
#include "FormulaConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    if (size < 8)
        return 0;
    FormulaData cell;
    std::memcpy(&cell.row, data, 4);
    std::memcpy(&cell.column, data + 4, 4);
    cell.text.assign(reinterpret_cast<const char*>(data + 8), size - 8);
    const uint8_t old[] = {0x31};
    cell.SetBytes(old, 1);

    const uint32_t status = ConvertFormulaToCalc(cell, &english);
    Check(status == CONV_OK || status == CONV_E_NOT_CONVERTIBLE || status == CONV_E_OUTSIDE_SHEET ||
          status == CONV_E_TOO_LONG);
    Check(cell.GetLength() < kMaxCalcFormulaBytes);
    const uint8_t* bytes = cell.GetBytes();
    const bool marked = bytes && std::find(bytes, bytes + cell.GetLength(), '?') != bytes + cell.GetLength();
    if (status == CONV_E_OUTSIDE_SHEET)
        Check(marked);
    if (status == CONV_OK)
        Check(!marked);
    if (status == CONV_E_TOO_LONG)
        Check(cell.GetLength() == 1 && bytes[0] == 0x31);
    return 0;
}
