#pragma once
// Semantic actions of the spreadsheet-to-calculator grammar. Each pops the calculator
// bytes of its operands from the converter's stack (EtoCConverterState), combines them
// with the calculator's codes and pushes the result with the level that says how
// loosely it binds:
//   0 numbers, pi and random-number codes, cell references and ranges, parenthesised
//     groups, the codes of a sign run
//   1 calculator functions that end with ")", also partly built calls
//   2 factorials
//   3 powers
//   6 prefix functions and signed operands
//   8 nPr and nCr
//   10 products and quotients
//   11 sums, differences, comparisons
//   13 And
//   14 Or
// Plain functions, as the parser calls them: the matched text, or the number read
// inside a reference.
#include <cstdint>

namespace EtoCActions {

using Range = void(const char* first, const char* last);

Range Number;
void PushInt(int64_t value);
Range RowRelative, RowAbsolute, RowSame, ColRelative, ColAbsolute, ColSame, Range_;
Range Paren, If, Min, Max, Average, Median, Sum, Product;
Range RoundFirst, GcdFirst, LcmFirst, NextArg, Close, Log, Mod, NormSDist;
Range Pi, Rand, Power, Fact, Sqrt, Log10, Ln, Exp;
Range Asinh, Acosh, Atanh, Asin, Acos, Atan, Sinh, Cosh, Tanh, Sin, Cos, Tan;
Range Not, Abs, Trunc, Int, Permut, Combin, And, Or;
Range SignRun, SignApply, Pow, Mul, Div, Add, Sub;
Range Eq, Ne, Lt, Le, Gt, Ge;

} // namespace EtoCActions
