// Paste into an empty key log: the rich text a copy of 1,000, 10,000 and 50,000 keys
// made (goal: 50,000 keys under 500 ms), and 1 MB of text in lines of 80 characters
// (goal: under 300 ms).
#include "FakeClipboard.h"
#include "KeyLogViewBench.h"
#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

namespace {

void Empty(ViewBench& bench)
{
    bench.view->GetRichEditCtrl().SelectAll();
    bench.view->GetRichEditCtrl().Clear();
    bench.view->GetRichEditCtrl().EmptyUndoBuffer();
    QCoreApplication::processEvents();
}

} // namespace

static void BM_PasteCopiedKeyLog(benchmark::State& state)
{
    const long before = StatusKb("VmRSS");
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    bench.Fill(int(state.range(0)), 50);
    bench.view->OnCommand(57642);
    bench.view->OnEditCopy();
    const int length = bench.view->GetRichEditCtrl().GetTextLength();
    for (auto _ : state) {
        state.PauseTiming();
        Empty(bench);
        state.ResumeTiming();
        bench.view->OnEditPaste();
    }
    if (bench.view->GetRichEditCtrl().GetTextLength() != length)
        state.SkipWithError("the paste lost text");
    state.SetComplexityN(state.range(0));
    state.counters["rtf_kB"] = double(clipboard.Bytes(QStringLiteral("text/rtf")).size()) / 1024;
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
}
BENCHMARK(BM_PasteCopiedKeyLog)->Apply(KeyLogSizes)->Unit(benchmark::kMillisecond)->Complexity();

static void BM_PasteOneMegabyteOfText(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    QByteArray text;
    const QByteArray line =
        QByteArray("Press 2, +, 3 and EXE; the screen shows 5. ").leftJustified(79, '.') + '\n';
    while (text.size() < 1024 * 1024)
        text += line;
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    for (auto _ : state) {
        state.PauseTiming();
        Empty(bench);
        state.ResumeTiming();
        bench.view->OnEditPaste();
    }
    if (bench.view->GetRichEditCtrl().GetTextLength() < text.size() - 1)
        state.SkipWithError("the paste lost text");
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_PasteOneMegabyteOfText)->Unit(benchmark::kMillisecond);

RZ_VIEW_BENCH_MAIN()
