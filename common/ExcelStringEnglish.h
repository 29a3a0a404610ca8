#pragma once
// The function-name table filled with the English names, which SYLK formulas always
// use. Adds nothing to ExcelString but its contents.
#include "ExcelString.h"

class ExcelStringEnglish : public ExcelString {
public:
    ExcelStringEnglish();
};
