// One play step per key: the highlight, the move to the next key and the paint it leaves
// pending, over 1,000 consecutive keys from the middle of logs of 1,000, 10,000 and
// 50,000 keys. Goal: under 2 ms a step, and the same cost whatever the log's size. The
// single-paragraph logs are for information: Qt lays out and paints a long paragraph in
// time that grows with it.
#include "AppMessage.h"
#include "KeyLogViewBench.h"
#include "keylog/CKeyTop.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
void PlaySteps(benchmark::State& state, int keysPerParagraph)
{
    ViewBench& bench = TheViewBench();
    const int keys = int(state.range(0));
    bench.Fill(keys, keysPerParagraph);
    CTestKeyLogView* view = bench.view;
    view->CollectKeyPositions();
    const int steps = std::min(keys, 1000);
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    int64_t played = 0;
    for (auto _ : state) {
        clock.start();
        view->m_nCurKey = (keys - steps) / 2;
        for (int i = 0; i < steps; ++i) {
            CKeyTop current(&bench.host->lumbra, RGB(255, 0, 0));
            CKeyTop next(&bench.host->lumbra, RGB(0, 0, 255));
            view->OnKeyLogPlay(&current, &next);
            view->OnKeyLogMove(1);
            QCoreApplication::processEvents();
        }
        nanoseconds += clock.nsecsElapsed();
        played += steps;
    }
    state.counters["ms_per_step"] = double(nanoseconds) / 1e6 / double(played);
}
} // namespace

static void BM_PlayStep(benchmark::State& state)
{
    PlaySteps(state, 50);
}
BENCHMARK(BM_PlayStep)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_PlayStepOneParagraph(benchmark::State& state)
{
    PlaySteps(state, 1 << 30);
}
BENCHMARK(BM_PlayStepOneParagraph)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

RZ_VIEW_BENCH_MAIN()
