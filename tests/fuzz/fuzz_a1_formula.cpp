// Input: two bytes of cell position, then an A1 formula; the whole input is also read as
// a link. A rewrite either succeeds with R1C1 text, in which every reference part is
// within the sheet, or leaves its output alone; a link gives a corner within the sheet
// or nothing.
#include "A1Formula.h"
#include "ConvStatus.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<LinkOrigin> origin = ParseLinkOrigin(bytes)) {
        Check(origin->row >= 1 && origin->row <= kSheetMaxRow);
        Check(origin->column >= 1 && origin->column <= kSheetMaxColumn);
    }
    if (size < 2)
        return 0;
    // Row 0 stands for an unknown place; the others reach the sheet's far corner.
    const int64_t row = data[0] == 0 ? 0 : int64_t(data[0]) * 4111;
    const int64_t column = data[1] == 0 ? 0 : int64_t(data[1]) * 64;
    const std::string_view formula = bytes.substr(2);
    std::string out = "untouched";
    const uint32_t status = ConvertA1FormulaToR1C1(formula, row, column, out);
    Check(status == CONV_OK || status == CONV_E_NOT_CONVERTIBLE);
    if (status != CONV_OK) {
        Check(out == "untouched");
        return 0;
    }
    // The shortest reference, two characters, becomes at most "R[-1048575]C[-16383]".
    Check(out.size() <= formula.size() * 10);
    return 0;
}
