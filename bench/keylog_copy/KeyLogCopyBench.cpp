// Select All and Copy of key logs of 1,000, 10,000, 50,000 and 100,000 keys (about 50 keys
// to a paragraph between comment text, three key faces). Goals: 50,000 keys under 150 ms,
// growing linearly; the selection's data that Qt asks for after every selecting key on
// X11 (createMimeDataFromSelection) under 30 ms. With TAVRIN_BENCH_COPY_OUT naming a folder,
// each size's copy is also written there (copy-<keys>.html, .rtf, .txt), so that two
// builds' output can be compared byte for byte.
#include "FakeClipboard.h"
#include "KeyLogViewBench.h"
#include "ResidentMemory.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <benchmark/benchmark.h>
#include <memory>

static void WriteCopy(const FakeClipboard& clipboard, int keys)
{
    const QString folder = qEnvironmentVariable("TAVRIN_BENCH_COPY_OUT");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const std::pair<const char*, const char*> formats[] = {
        {"html", "text/html"}, {"rtf", "text/rtf"}, {"txt", "text/plain"}};
    for (const auto& [extension, mimeType] : formats) {
        QFile out(QStringLiteral("%1/copy-%2.%3").arg(folder).arg(keys).arg(QLatin1String(extension)));
        if (out.open(QIODevice::WriteOnly))
            out.write(clipboard.Bytes(QLatin1String(mimeType)));
    }
}

static void BM_SelectAllCopy(benchmark::State& state)
{
    const long before = StatusKb("VmRSS");
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    bench.Fill(int(state.range(0)), 50);
    for (auto _ : state) {
        bench.view->OnCommand(57642); // Select All
        bench.view->OnEditCopy();
    }
    if (clipboard.Bytes(QStringLiteral("text/html")).isEmpty() ||
        clipboard.Bytes(QStringLiteral("text/rtf")).isEmpty())
        state.SkipWithError("the copy made no HTML or rich text");
    WriteCopy(clipboard, int(state.range(0)));
    state.SetComplexityN(state.range(0));
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
}
static void CopySizes(benchmark::internal::Benchmark* benchmark)
{
    AddKeyLogSizes(benchmark, {1000, 10000, 50000, 100000});
}
BENCHMARK(BM_SelectAllCopy)->Apply(CopySizes)->Unit(benchmark::kMillisecond)->Complexity();

static void BM_SelectionData(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    bench.Fill(int(state.range(0)), 50);
    bench.view->OnCommand(57642);
    for (auto _ : state) {
        const std::unique_ptr<QMimeData> data(bench.view->createMimeDataFromSelection());
        benchmark::DoNotOptimize(data.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectionData)->Apply(KeyLogSizes)->Unit(benchmark::kMillisecond)->Complexity();

RZ_VIEW_BENCH_MAIN()
