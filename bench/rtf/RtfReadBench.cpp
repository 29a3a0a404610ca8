// RTF reading over growing inputs of paragraph marks and escapes: the fitted complexity
// shows the reader's work grows linearly with the input.
#include "RtfReader.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray Paragraphs(int count)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i)
        rtf += "\\'e9\\u1078?\\par ";
    rtf += "}";
    return rtf;
}

void ReadParagraphs(benchmark::State& state)
{
    const QByteArray rtf = Paragraphs(int(state.range(0)));
    for (auto _ : state) {
        const RtfReadResult read = ReadRtf(rtf, {});
        benchmark::DoNotOptimize(read.content.paragraphs.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(ReadParagraphs)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
