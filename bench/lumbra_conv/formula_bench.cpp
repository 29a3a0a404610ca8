// Formula conversion speed.
//
// Mix benchmarks: the calculator-to-spreadsheet direction from calculator bytes and the
// spreadsheet-to-calculator direction from SYLK formula text, over typical formulas of
// 10 to 30 bytes; items per second are formulas per second (goal: 1,000,000 per
// direction on one core).
//
// Length benchmarks: flat shapes (long sums, GCD lists) and nested shapes (1+(...),
// SQRT(...)) at 16, 64, 128 and 250 bytes; time_per_byte should grow at most twofold from
// 64 to 250 bytes.
//
// Nesting-pass benchmarks: the depth count each conversion runs first on a formula longer
// than the nesting limit, alone, on the same shapes at 250 bytes; set against the Length
// benchmarks at 250 bytes it gives the pass's share of a conversion (goal: within 3 %).
#include "ConvStatus.h"
#include "ExcelStringEnglish.h"
#include "FormulaConversion.h"
#include "FormulaDataGroup.h"
#include "ParseSYLK.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

FormulaData CellWithBytes(const std::string& bytes)
{
    FormulaData cell;
    cell.SetBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    return cell;
}

FormulaData CellWithFormula(std::string formula, int32_t row, int32_t column)
{
    FormulaData cell;
    cell.text = std::move(formula);
    cell.row = row;
    cell.column = column;
    return cell;
}

// Calculator formulas that convert, as the calculator stores them.
std::vector<FormulaData> CalcMix()
{
    const char* const formulas[] = {
        "\x32\xA9\x81\x33\x30\x89\x24\x41\x24\x31",                         // 2*sin 30+$A$1
        "\x28\x41\x31\x89\x32",                                             // (A1+2
        "\x7F\x3A\x37\x2C\x32\x29",                                         // MOD(7,2)
        "\x7F\xE9\x41\x24\x31\x3A\x24\x42\x24\x33\x29",                     // CellSum(A$1:$B$3)
        "\x7F\x86\x24\x41\x24\x31\x2C\x32\x29",                             // RndFix($A$1,2)
        "\x31\x2E\x35\x0F\x87\x33\xA9\x24\x41\x24\x31",                     // 1.5E-3*$A$1
        "\x7F\x85\x32\x2C\x24\x41\x24\x31\x29\x89\x24\x42\x24\x32",         // logab(2,$A$1)+$B$2
        "\x7F\xEF\x24\x41\x24\x31\x3E\x30\x2C\x24\x42\x24\x31\x2C\x30\x29", // CellIf($A$1>0,$B$1,0)
        "\x24\x41\x24\x31\x81\x33\x30\x89\x32\xD0",                         // $A$1sin 30+2pi
        "\x28\x24\x41\x24\x31\x89\x32\x29\x8B\xB9\x33\xB8\x38",             // ($A$1+2)^2/3 xroot 8
        "\x31\xBB\x32\x89\x24\x43\x24\x34\xA9\x32",                         // 1 fraction 2+$C$4*2
        "\x7F\x3C\x31\x32\x2C\x31\x38\x2C\x32\x34\x29\x89\x31",             // GCD(12,18,24)+1
    };
    std::vector<FormulaData> cells;
    for (const char* f : formulas)
        cells.push_back(CellWithBytes(f));
    return cells;
}

// SYLK formulas that convert, with their cells' positions.
std::vector<FormulaData> SheetMix()
{
    const std::pair<const char*, int> formulas[] = {
        {"SUM(R1C1:R[2]C)", 3},    {"R[-1]C*2+1", 3},    {"POWER(RC+1,2)", 3}, {"-R1C1^2", 3},
        {"SQRT(R1C1+1)", 3},       {"LOG(8,2)+R1C1", 3}, {"ROUND(R1C1,2)", 3}, {"IF(RC>1,1,0)", 3},
        {"AND(R1C1>0,R1C2<5)", 3}, {"PI()*2+RC[-1]", 3}, {"RC[-1]*2", 4},      {"FACT(R1C1+1)", 4},
    };
    std::vector<FormulaData> cells;
    for (const auto& [text, row] : formulas)
        cells.push_back(CellWithFormula(text, row, 2));
    return cells;
}

void BM_ConvertFormulaToSheet_Mix(benchmark::State& state)
{
    const ExcelStringEnglish english;
    std::vector<FormulaData> cells = CalcMix();
    size_t i = 0;
    for (auto _ : state) {
        FormulaData& cell = cells[i];
        i = (i + 1) % cells.size();
        const uint32_t status = ConvertFormulaToSheet(cell, &english);
        if (status != CONV_OK && status != CONV_W_RELATIVE_REFERENCE)
            state.SkipWithError("a formula of the mix did not convert");
        benchmark::DoNotOptimize(cell.text.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConvertFormulaToSheet_Mix);

void BM_ConvertFormulaToCalc_Mix(benchmark::State& state)
{
    const ExcelStringEnglish english;
    std::vector<FormulaData> cells = SheetMix();
    size_t i = 0;
    for (auto _ : state) {
        FormulaData& cell = cells[i];
        i = (i + 1) % cells.size();
        if (ConvertFormulaToCalc(cell, &english) != CONV_OK)
            state.SkipWithError("a formula of the mix did not convert");
        benchmark::DoNotOptimize(cell.GetBytes());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConvertFormulaToCalc_Mix);

void BM_ParseSYLK(benchmark::State& state)
{
    const std::string text = "ID;PWXL;N;E\r\nP;PGeneral\r\nF;P0;DG0G8;M255\r\nB;Y3;X2;D0 0 2 1\r\n"
                             "C;Y1;X1;K1\r\nC;X2;K2;ERC[-1]*2\r\nC;Y2;X1;K3\r\nC;X2;K6;ERC[-1]*2\r\n"
                             "C;Y3;X1;K4;ESUM(R[-2]C:R[-1]C)\r\nC;X2;K\"x\"\r\nE\r\n";
    FormulaDataGroup group;
    ParseSYLK parser;
    for (auto _ : state) {
        if (!parser.Parse(&group, text.data(), uint32_t(text.size())))
            state.SkipWithError("the SYLK text did not parse");
        benchmark::DoNotOptimize(group.GetCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ParseSYLK);

// A shape at a given length: head, then the opening piece repeated, the middle, the
// closing piece as often as the opening one, and the tail; as many repetitions as keep
// the whole at most the length.
struct Shape {
    const char* name;
    std::string head;
    std::string open;
    std::string middle;
    std::string close;
    std::string tail;
};

std::string Build(const Shape& shape, size_t length)
{
    const size_t fixed = shape.head.size() + shape.middle.size() + shape.tail.size();
    const size_t step = shape.open.size() + shape.close.size();
    std::string text = shape.head;
    for (size_t used = fixed; used + step <= length; used += step)
        text += shape.open;
    const size_t repeats = (text.size() - shape.head.size()) / shape.open.size();
    text += shape.middle;
    for (size_t i = 0; i < repeats; ++i)
        text += shape.close;
    return text + shape.tail;
}

// Calculator bytes: 1+1+...+1, GCD(1,1,...,1), 1+(1+(...)), and square roots of
// parenthesised square roots.
const Shape kCalcShapes[] = {
    {"sum", "", "\x31\x89", "\x31", "", ""},
    {"gcd_list", "\x7F\x3C", "\x31\x2C", "\x31", "", "\x29"},
    {"nested_sum", "", "\x31\x89\x28", "\x31", "\x29", ""},
    {"nested_sqrt", "", "\x86\x28", "\x32", "\x29", ""},
};

// The same shapes as SYLK formulas.
const Shape kSheetShapes[] = {
    {"sum", "", "1+", "1", "", ""},
    {"gcd_list", "GCD(", "1,", "1", "", ")"},
    {"nested_sum", "", "1+(", "1", ")", ""},
    {"nested_sqrt", "", "SQRT(", "2", ")", ""},
};

void SetPerByte(benchmark::State& state, size_t bytes, const char* shape)
{
    // An inverted rate: the time per byte of input, printed with its unit ("68.1ns").
    state.counters["time_per_byte"] = benchmark::Counter(
        double(bytes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = double(bytes);
    state.SetLabel(shape);
}

void BM_ToSheet_Length(benchmark::State& state)
{
    const ExcelStringEnglish english;
    const int shape = int(state.range(0));
    FormulaData cell = CellWithBytes(Build(kCalcShapes[shape], size_t(state.range(1))));
    for (auto _ : state) {
        if (ConvertFormulaToSheet(cell, &english) != CONV_OK)
            state.SkipWithError("the shape did not convert");
        benchmark::DoNotOptimize(cell.text.data());
    }
    SetPerByte(state, cell.GetLength(), kCalcShapes[shape].name);
}

void BM_ToCalc_Length(benchmark::State& state)
{
    const ExcelStringEnglish english;
    const int shape = int(state.range(0));
    FormulaData cell = CellWithFormula(Build(kSheetShapes[shape], size_t(state.range(1))), 1, 1);
    for (auto _ : state) {
        if (ConvertFormulaToCalc(cell, &english) != CONV_OK)
            state.SkipWithError("the shape did not convert");
        benchmark::DoNotOptimize(cell.GetBytes());
    }
    SetPerByte(state, cell.text.size(), kSheetShapes[shape].name);
}

void LengthArgs(benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < 4; ++shape) {
        for (int length : {16, 64, 128, 250})
            b->Args({shape, length});
    }
}

BENCHMARK(BM_ToSheet_Length)->Apply(LengthArgs);
BENCHMARK(BM_ToCalc_Length)->Apply(LengthArgs);

void BM_ToSheet_NestingPass(benchmark::State& state)
{
    const int shape = int(state.range(0));
    const std::string tokens = Build(kCalcShapes[shape], size_t(state.range(1)));
    for (auto _ : state) {
        if (TokenNestingDepth(tokens) > kMaxFormulaNesting)
            state.SkipWithError("the shape is deeper than the limit");
        benchmark::ClobberMemory();
    }
    SetPerByte(state, tokens.size(), kCalcShapes[shape].name);
}

void BM_ToCalc_NestingPass(benchmark::State& state)
{
    const int shape = int(state.range(0));
    const std::string formula = Build(kSheetShapes[shape], size_t(state.range(1)));
    for (auto _ : state) {
        if (FormulaBracketDepth(formula) > kMaxFormulaNesting)
            state.SkipWithError("the shape is deeper than the limit");
        benchmark::ClobberMemory();
    }
    SetPerByte(state, formula.size(), kSheetShapes[shape].name);
}

void LongShapeArgs(benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < 4; ++shape)
        b->Args({shape, 250});
}

BENCHMARK(BM_ToSheet_NestingPass)->Apply(LongShapeArgs);
BENCHMARK(BM_ToCalc_NestingPass)->Apply(LongShapeArgs);

} // namespace

BENCHMARK_MAIN();
