#pragma once

// Reading what the host wrote into INFORAM. Nothing the host wrote is trusted: every size,
// count, position and name is checked, and a field out of its range makes the whole answer
// unusable instead of steering a read outside its area.
#include "CodeString.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace jorn::host {

// The paste data: ClipBoardSize.GetSize.value must be 1 to 0xFFFF. The codes run to the
// first zero, without line ends and without a lone trailing lead byte.
std::optional<Codes> ReadPaste(const uint8_t* infoRam);

using Table = std::vector<std::vector<Codes>>; // rows of cells

struct CellPaste {
    int columns = 0;
    int rows = 0;
    Table values;
    Table formulas;
    int originColumn = 0; // CopyPosition; 0 when the host named no origin
    int originRow = 0;
};
// The cell paste: size 1 to 0xFFFF, columns and rows 1 to 0xFFFF; the formula table is read
// up to its zero, at most 0x10000 bytes.
std::optional<CellPaste> ReadCellPaste(const uint8_t* infoRam);

// Cells separated by tab, rows by carriage return; line feeds are dropped.
Table SplitTable(const Codes& codes);

// The SD-card names: count 0 to 100, each name zero-ended within its 16 bytes, neither "."
// nor "..", without separators.
std::optional<std::vector<QString>> ReadSDCardNames(const uint8_t* infoRam);

struct BootFields {
    int32_t bootFlag = 0;
    uint8_t firstStart = 0;
    uint8_t absMark = 0;
    uint8_t executeFlag = 0;
    std::vector<std::string> addinNames; // at most ten, even without a closing zero entry
};
BootFields ReadBootFields(const uint8_t* infoRam);

// A name that can only mean a file inside the folder it is given with.
bool IsPlainFileName(const QString& name);

} // namespace jorn::host
