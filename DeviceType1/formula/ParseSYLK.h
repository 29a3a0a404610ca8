#pragma once
// Reads the cells with formulas out of SYLK clipboard data, as spreadsheet programs
// write it ("ID;PWXL;" dialect: R1C1 formulas with English function names).
#include "FormulaDataGroup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ParseSYLK {
public:
    virtual ~ParseSYLK();

    // Reads up to length bytes of text, or up to its first zero byte when that comes
    // first. TRUE: the group holds the cell records in their order, with the least row
    // and column as origin ((0, 0) without cells). FALSE for data that is not SYLK, which
    // leaves the group untouched, or when memory runs out.
    virtual bool Parse(FormulaDataGroup* group, const char* text, uint32_t length);

    // The fields of one record: a field ends at a single ";", a doubled ";;" stands for
    // one ";" inside the field, and empty fields are dropped.
    static std::vector<std::string> SplitFields(std::string_view record);
};
