/*
 * Fills the table in id order: the function names for ids 0 to 40, then the four separators for
 * ids 41 to 44.
 */
#include "ExcelStringEnglish.h"

ExcelStringEnglish::ExcelStringEnglish()
{
    static const char* const kNames[] = {
        "IF",    "MIN",    "MAX",       "AVERAGE", "MEDIAN", "SUM",   "PRODUCT", "ROUND", "GCD",
        "LCM",   "MOD",    "NORMSDIST", "PI",      "RAND",   "POWER", "LOG",     "FACT",  "SQRT",
        "LOG10", "LN",     "EXP",       "SIN",     "COS",    "TAN",   "ASIN",    "ACOS",  "ATAN",
        "SINH",  "COSH",   "TANH",      "ASINH",   "ACOSH",  "ATANH", "NOT",     "ABS",   "TRUNC",
        "INT",   "PERMUT", "COMBIN",    "AND",     "OR",     ".",     ",",       "$",     ":",
    };
    // The array index is the id, so this keeps the loop's bound of 45 in step with the list.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == 45);
    for (int id = 0; id < 45; ++id)
        SetName(kNames[id], id);
}
