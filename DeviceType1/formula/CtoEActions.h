#pragma once
// Semantic actions of the calculator-to-spreadsheet grammar. Each pops the translations
// of its operands from the converter's stack (CtoEConverterState), combines them into
// spreadsheet text with the borrowed name table's names, and pushes the result with the
// level that says how loosely it binds:
//   0 numbers, constants, cell references, ranges
//   1 function calls and parenthesised groups, also partly built calls
//   2 negations and signed operands, exponent digits
//   3 powers and roots written with "^" between two operands
//   4 x^2, x^-1, cube roots, 10^x and an exponent without mantissa
//   10 products and quotients
//   11 sums, differences, comparisons, implicit products, fractions, a mantissa with
//      exponent, RAND() times a digit
// Plain functions, as the parser calls them: the matched text, or the matched digit.

namespace CtoEActions {

using Range = void(const char* first, const char* last);

Range Mantissa, Exponent, MantissaExp, BareExp;
Range Pi, Ran;
void RanDigit(char digit);
Range CellRef, Range_;
Range Paren, If, Min, Max, Mean, Median, Sum, Prod;
Range RoundFirst, RoundDigits, GcdFirst, LcmFirst, NextArg, Close;
Range LogAB, Mod, NormSDist;
Range Square, Reciprocal, Fact, Pow, XRoot, Frac;
Range ImplicitAtom, ImplicitCall, Discard;
Range Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh, Asinh, Acosh, Atanh;
Range Log, Ln, Exp, Pow10, Sqrt, Cbrt;
Range Neg, Not, Abs, Trunc, Intg, Signs;
Range Permut, Combin, Mul, Div, Add, Sub;
Range Eq, Ne, Lt, Le, Gt, Ge, And, Or;
Range Mark, Commit, Rollback;

} // namespace CtoEActions
