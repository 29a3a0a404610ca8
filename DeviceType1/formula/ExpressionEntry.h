#pragma once
// One translated operand of a formula converter: its text (spreadsheet text in one
// direction, calculator bytes in the other) and how loosely it binds. A larger level
// binds more loosely.
#include <cstdint>
#include <string>

struct ExpressionEntry {
    std::string text;
    int32_t level = 0;
};
