// Paste into an empty key log: the rich text a copy of 1,000, 10,000 and 50,000 keys
// made (goal: 50,000 keys under 500 ms), and 1, 4, 8 and 16 MB of text in lines of 66
// characters at 12 and at 24 points (goals: 1 MB at 24 points under 300 ms; the cost
// linear in the size, 16 MB at most 16 times 1 MB). Text the view cannot lay out is
// refused before anything changes: "pasted" says which.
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

// The text sizes in MB at both sizes in points: 1 MB only in the test suite's brief run.
static void TextSizes(benchmark::internal::Benchmark* benchmark)
{
    const int most = qEnvironmentVariableIsSet("TAVRIN_BENCH_MAX_KEYS") ? 1 : 16;
    for (int points : {12, 24}) {
        for (int megabytes : {1, 4, 8, 16}) {
            if (megabytes <= most)
                benchmark->Args({megabytes, points});
        }
    }
}

static void BM_PasteText(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const QByteArray line =
        QByteArray("Press 2, +, 3 and EXE; the screen shows 5. ").leftJustified(65, '.') + '\n';
    const qsizetype bytes = qsizetype(state.range(0)) << 20;
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    RichEdit& edit = bench.view->GetRichEditCtrl();
    CharFormat size;
    size.dwMask = CFM_SIZE;
    size.yHeight = int32_t(state.range(1) * 20);
    // The face at this size is loaded before the clock runs.
    Empty(bench);
    edit.SetSelectionCharFormat(size);
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), line);
    bench.view->OnEditPaste();
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    for (auto _ : state) {
        state.PauseTiming();
        Empty(bench);
        edit.SetSelectionCharFormat(size);
        state.ResumeTiming();
        bench.view->OnEditPaste();
    }
    const bool pasted = edit.GetTextLength() >= text.size() - 1;
    if (!pasted && edit.GetTextLength() != 0)
        state.SkipWithError("a refused paste changed the key log");
    state.counters["pasted"] = pasted;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_PasteText)->Apply(TextSizes)->ArgNames({"MB", "pt"})->Unit(benchmark::kMillisecond);

RZ_VIEW_BENCH_MAIN()
