/*
 * Turns the fields the host left in INFORAM into checked values. Sizes, counts and positions are
 * read as 32-bit numbers and bounded before any area is read, and names are limited by their fixed
 * entry widths. Each reader takes the INFORAM base pointer and returns either a whole answer or
 * nothing. SplitTable shapes the flat cell-paste codes into rows and cells.
 */
#include "HostFields.h"

#include "InfoRam.h"
#include "KeyCodes.h"

#include <cstring>

namespace jorn::host {

namespace {
constexpr int32_t kMaxData = 0xFFFF;
}

std::optional<Codes> ReadPaste(const uint8_t* ram)
{
    // A size below 1 or above kMaxData yields no paste at all rather than a clipped one, so the
    // span handed on never exceeds 0xFFFF bytes.
    const int32_t size = InfoRamReadInt32(ram, INFORAM_ClipBoardSize_GetSize_value);
    if (size < 1 || size > kMaxData)
        return std::nullopt;
    return CodesFromBytes({ram + INFORAM_ClipBoard_GET_raw, size_t(size)}, true);
}

Table SplitTable(const Codes& codes)
{
    // Starts with one row holding one empty cell, so empty input gives one row with one empty
    // cell, and a trailing CR leaves a last row with one empty cell. Trace of a, Tab, b, CR, LF,
    // c: [[a]] → [[a],[]] → [[a],[b]] → new row [[]] → LF skipped → [[a],[b]],[[c]].
    Table table(1);
    table.back().emplace_back();
    for (uint16_t c : codes) {
        if (c == code::Lf)
            continue;
        if (c == code::Cr) {
            table.emplace_back();
            table.back().emplace_back();
        } else if (c == code::Tab) {
            table.back().emplace_back();
        } else {
            table.back().back().push_back(c);
        }
    }
    return table;
}

std::optional<CellPaste> ReadCellPaste(const uint8_t* ram)
{
    const int32_t size = InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetSize_value);
    const int32_t columns = InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetX_value);
    const int32_t rows = InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetY_value);
    // All three fields must be in range together; the stored columns and rows are not compared
    // with the shape of the split tables.
    if (size < 1 || size > kMaxData || columns < 1 || columns > kMaxData || rows < 1 || rows > kMaxData)
        return std::nullopt;
    CellPaste paste;
    paste.columns = columns;
    paste.rows = rows;
    paste.values = SplitTable(CodesFromBytes({ram + INFORAM_SpreadSheet_GET_raw, size_t(size)}));
    paste.formulas =
        SplitTable(CodesFromBytes({ram + INFORAM_SpreadSheet_AUX_raw, INFORAM_SpreadSheet_AUX_raw_WIDTH}));
    const int32_t column = InfoRamReadInt32(ram, INFORAM_CopyPosition_column);
    const int32_t row = InfoRamReadInt32(ram, INFORAM_CopyPosition_row);
    // The origin is kept only when both column and row are in range; otherwise both stay 0,
    // meaning no origin.
    if (column >= 1 && column <= kMaxData && row >= 1 && row <= kMaxData) {
        paste.originColumn = column;
        paste.originRow = row;
    }
    return paste;
}

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains(u'/') && !name.contains(u'\\');
}

std::optional<std::vector<QString>> ReadSDCardNames(const uint8_t* ram)
{
    const int32_t count = InfoRamReadInt32(ram, INFORAM_SDCardPath_count);
    if (count < 0 || count > int32_t(INFORAM_SDCARD_MAX_NAMES))
        return std::nullopt;
    std::vector<QString> names;
    for (int32_t i = 0; i < count; ++i) {
        const auto* entry =
            reinterpret_cast<const char*>(ram + INFORAM_SDCardPath_list + i * INFORAM_SDCARD_NAME_WIDTH);
        const size_t length = strnlen(entry, INFORAM_SDCARD_NAME_WIDTH);
        if (length == INFORAM_SDCARD_NAME_WIDTH)
            return std::nullopt; // no zero within the entry
        const QString name = QString::fromUtf8(entry, qsizetype(length));
        if (!IsPlainFileName(name))
            return std::nullopt;
        names.push_back(name);
    }
    return names;
}

BootFields ReadBootFields(const uint8_t* ram)
{
    BootFields f;
    f.bootFlag = InfoRamReadInt32(ram, INFORAM_bootinfo_BootFlag);
    f.firstStart = ram[INFORAM_FirstStart_flag];
    f.absMark = ram[INFORAM_ABSMark_value];
    f.executeFlag = ram[INFORAM_AddinLoad_ExecuteFlag];
    for (uint32_t i = 0; i < INFORAM_ADDIN_MAX_NAMES; ++i) {
        const auto* entry =
            reinterpret_cast<const char*>(ram + INFORAM_AddinLoad_names + i * INFORAM_ADDIN_NAME_WIDTH);
        const size_t length = strnlen(entry, INFORAM_ADDIN_NAME_WIDTH);
        // The name list ends at the first empty entry; a name filling all INFORAM_ADDIN_NAME_WIDTH
        // bytes is still taken at that full width.
        if (length == 0)
            break;
        f.addinNames.emplace_back(entry, length);
    }
    return f;
}

} // namespace jorn::host
