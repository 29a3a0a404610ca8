// The edit bar: making it (buttons, combos and the list of every installed face), and
// showing the face and size of a selection of 1,000, 10,000 and 50,000 keys in three key
// faces (goal: 50,000 keys under 5 ms).
#include "KeyLogViewBench.h"
#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

static void BM_CreateBar(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    for (auto _ : state) {
        auto* bar = new CKeyLogBar(bench.host.get());
        if (!bar->Create(bench.host.get(), 0, 35065))
            state.SkipWithError("the bar could not be made");
        delete bar;
    }
}
BENCHMARK(BM_CreateBar)->Unit(benchmark::kMillisecond);

static void BM_SyncFromView(benchmark::State& state)
{
    const long before = StatusKb("VmRSS");
    ViewBench& bench = TheViewBench();
    auto* bar = new CKeyLogBar(bench.host.get());
    if (!bar->Create(bench.host.get(), 0, 35065))
        state.SkipWithError("the bar could not be made");
    bench.Fill(int(state.range(0)), 50);
    bench.view->OnCommand(57642);
    for (auto _ : state)
        bar->SyncFromView();
    state.SetComplexityN(state.range(0));
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
    delete bar;
}
BENCHMARK(BM_SyncFromView)->Apply(KeyLogSizes)->Unit(benchmark::kMillisecond)->Complexity();

RZ_VIEW_BENCH_MAIN()
