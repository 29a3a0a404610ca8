#pragma once
// Ids of the function-name table (ExcelString): 0 to 40 function names, then the
// separators. A localised table uses the same ids.
namespace FunctionNameId {

enum : int {
    kIf = 0,
    kMin,
    kMax,
    kAverage,
    kMedian,
    kSum,
    kProduct,
    kRound,
    kGcd,
    kLcm,
    kMod,
    kNormSDist,
    kPi,
    kRand,
    kPower,
    kLog,
    kFact,
    kSqrt,
    kLog10,
    kLn,
    kExp,
    kSin,
    kCos,
    kTan,
    kAsin,
    kAcos,
    kAtan,
    kSinh,
    kCosh,
    kTanh,
    kAsinh,
    kAcosh,
    kAtanh,
    kNot,
    kAbs,
    kTrunc,
    kInt,
    kPermut,
    kCombin,
    kAnd,
    kOr,
    kDecimalPoint, // 41
    kSeparator,
    kAbsoluteMark,
    kRangeColon,
    kCount // 45
};

} // namespace FunctionNameId
