// Data-exchange figures, printed and not asserted:
// - a copy of 0xFFFF calculator bytes into text and the HTML envelope (goal: 20 ms);
// - a paste of 64 KiB of text into calculator bytes (goal: 20 ms);
// - a cell paste of 26 columns by 999 rows with a formula in every other cell, from the
//   clipboard's text and SYLK into large buffers (goal: 150 ms);
// - a switch of the spreadsheet language between the installed German and English
//   files (goal: 5 ms).
// TAVRIN_BENCH_EXCHANGE_SMALL makes the cell paste and the texts a sixteenth as large,
// for the suite's smoke run.
#include "CalcString.h"
#include "ClipText.h"
#include "DecimalPoints.h"
#include "FakeClipboard.h"
#include "dataexchange/LangManager.h"
#include "ProgramFolder.h"
#include "RZDevice1.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

int Scaled(int size)
{
    return qEnvironmentVariableIsEmpty("TAVRIN_BENCH_EXCHANGE_SMALL") ? size : size / 16;
}

// Calculator bytes as a program listing holds them: digits, letters, operators,
// functions of one and two bytes, line ends.
std::vector<uint8_t> CalcBytes(size_t size)
{
    static const uint8_t kPiece[] = {0x31, 0x2E, 0x35, 0x89, 0x81, 0x41, 0xA9, 0x7F, 0x3A, 0x37,
                                     0x2C, 0x32, 0x29, 0x0D, 0x22, 0x48, 0x49, 0x22, 0x0D};
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes.push_back(kPiece[bytes.size() % sizeof kPiece]);
    if (CalcStr::IsLeadByte(bytes.back()))
        bytes.back() = 0x31;
    return bytes;
}

void BM_CopyTextAndHtml(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = CalcBytes(size_t(Scaled(0xFFFF)));
    for (auto _ : state) {
        const std::u16string text = CalcBytesToText(bytes.data(), int(bytes.size()), u',', false);
        const std::string envelope = HtmlEnvelope(HtmlBody(text, false));
        benchmark::DoNotOptimize(envelope.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_CopyTextAndHtml)->Unit(benchmark::kMillisecond);

void BM_PasteText(benchmark::State& state)
{
    std::u16string text;
    const std::u16string line = u"x=1,25\u00D7sin(30)+\u221A2\r\n";
    while (text.size() < size_t(Scaled(64 * 1024)))
        text += line;
    std::vector<uint8_t> buffer(0x10000);
    for (auto _ : state) {
        std::u16string copy = text;
        DelocaliseDecimalPoints(copy, u',', false);
        benchmark::DoNotOptimize(TextToCalcBytes(copy, buffer.data(), int(buffer.size()), false));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_PasteText)->Unit(benchmark::kMillisecond);

void BM_CellPaste(benchmark::State& state)
{
    const int rows = Scaled(999);
    const int columns = 26;
    QByteArray text;
    QByteArray sylk = "ID;PWXL;N;E\r\nF;P0;FG0G;X1\r\n";
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const bool formula = (row * columns + column) % 2 == 0;
            // The next row's cell, or the one above on the last row.
            const QByteArray reference = row < rows ? ";ER[1]" : ";ER[-1]";
            text += QByteArray::number(row * 100 + column);
            text += column < columns ? '\t' : '\n';
            sylk += "C;Y" + QByteArray::number(row) + ";X" + QByteArray::number(column) + ";K" +
                    QByteArray::number(row) + (formula ? reference + "C+SUM(R1C1:R2C2)*2" : "") + "\r\n";
        }
    }
    sylk += "E\r\n";
    FakeClipboard clipboard;
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    clipboard.Offer(QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\""), sylk);
    CRZDevice1 device;
    std::vector<uint8_t> values(4 << 20);
    std::vector<uint8_t> formulas(16 << 20);
    for (auto _ : state) {
        int c = 0, r = 0, message = 0, originRow = 0, originColumn = 0;
        int capacity = int(formulas.size());
        const int length =
            device.PasteCellsToCalc(values.data(), int(values.size()), &c, &r, &message, formulas.data(),
                                    &capacity, &originRow, &originColumn, '.', false);
        if (length <= 0 || message != 0 || r != rows)
            state.SkipWithError("the paste did not go through");
        benchmark::DoNotOptimize(capacity);
    }
    state.counters["cells"] = double(rows * columns);
}
BENCHMARK(BM_CellPaste)->Unit(benchmark::kMillisecond);

void BM_LanguageSwitch(benchmark::State& state)
{
    SetProgramFolderOverride(QStringLiteral(TAVRIN_BENCH_PROGRAM_DIR));
    LangManager::ResetForTest();
    LangManager* manager = LangManager::GetInstance();
    if (manager->ScanLanguageFiles() != LangManager::kScanOk)
        state.SkipWithError("no language files");
    int language = 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->LoadFunctionTable(language));
        language = language == 7 ? 9 : 7;
    }
    LangManager::ResetForTest();
    SetProgramFolderOverride({});
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace
