// The key scan over logs of 1,000, 10,000 and 50,000 keys (about 50 keys to a paragraph
// between comment text, three key faces). Goal: 50,000 keys under 100 ms, linear growth.
#include "KeyLogViewBench.h"

#include <benchmark/benchmark.h>

static void BM_CollectKeyPositions(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    bench.Fill(int(state.range(0)), 50);
    for (auto _ : state) {
        const int keys = bench.view->CollectKeyPositions();
        benchmark::DoNotOptimize(keys);
        if (keys != state.range(0))
            state.SkipWithError("wrong key count");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollectKeyPositions)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

RZ_VIEW_BENCH_MAIN()
