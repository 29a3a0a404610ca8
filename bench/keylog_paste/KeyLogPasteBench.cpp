// Paste into an empty key log: the rich text a copy of 1,000, 10,000 and 50,000 keys
// made (goal: 50,000 keys under 500 ms), and 1, 4, 8 and 16 MB of text in lines of 66
// characters at 12 and at 24 points (goals: 1 MB at 24 points under 300 ms; the cost
// linear in the size, 16 MB at most 16 times 1 MB); one line of 0.25, 0.5, 1 and 2 MB
// without a blank, as text and as rich text, and rich text of as many paragraphs (the
// cost linear in the size, whether pasted or refused). Text the view cannot lay out is
// refused before anything changes: "pasted" says which, and a refusal's row is labelled
// so.
#include "FakeClipboard.h"
#include "KeyLogViewBench.h"
#include "ResidentMemory.h"

#include "LinearWrap.h"

#include <QAbstractTextDocumentLayout>

#include <benchmark/benchmark.h>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

void Empty(ViewBench& bench)
{
    bench.view->GetRichEditCtrl().SelectAll();
    bench.view->GetRichEditCtrl().Clear();
    bench.view->GetRichEditCtrl().EmptyUndoBuffer();
    QCoreApplication::processEvents();
}

// Pastes the clipboard into the emptied key log once per iteration; whether the text went
// in (at least least characters) is the row's "pasted", and a refusal labels the row.
void TimePastes(benchmark::State& state, ViewBench& bench, int least, qsizetype bytes,
                const std::function<void()>& prepare = {})
{
    RichEdit& edit = bench.view->GetRichEditCtrl();
    for (auto _ : state) {
        state.PauseTiming();
        Empty(bench);
        if (prepare)
            prepare();
        state.ResumeTiming();
        bench.view->OnEditPaste();
    }
    const bool pasted = edit.GetTextLength() >= least;
    if (!pasted && edit.GetTextLength() != 0)
        state.SkipWithError("a refused paste changed the key log");
    state.counters["pasted"] = pasted;
    if (!pasted)
        state.SetLabel("refused");
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// Copies the whole key log, then pastes it into the emptied key log once an iteration,
// laid out whole before the clock stops when told.
void TimePastesOfACopy(benchmark::State& state, ViewBench& bench, bool layOut)
{
    bench.view->OnCommand(57642);
    bench.view->OnEditCopy();
    const int length = bench.view->GetRichEditCtrl().GetTextLength();
    for (auto _ : state) {
        state.PauseTiming();
        Empty(bench);
        state.ResumeTiming();
        bench.view->OnEditPaste();
        if (layOut)
            bench.view->document()->documentLayout()->documentSize();
    }
    if (bench.view->GetRichEditCtrl().GetTextLength() != length)
        state.SkipWithError("the paste lost text");
}

} // namespace

static void BM_PasteCopiedKeyLog(benchmark::State& state)
{
    const long before = StatusKb("VmRSS");
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    bench.Fill(int(state.range(0)), 50);
    TimePastesOfACopy(state, bench, false);
    state.SetComplexityN(state.range(0));
    state.counters["rtf_kB"] = double(clipboard.Bytes(QStringLiteral("text/rtf")).size()) / 1024;
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
}
BENCHMARK(BM_PasteCopiedKeyLog)->Apply(KeyLogSizes)->Unit(benchmark::kMillisecond)->Complexity();

// The rich text a copy of one row of keys made (a second argument of 0), against the same
// keys in rows of 60, timed until the key log is laid out whole (goals: one row within
// twice the rows of 60 at every size, each size within 2.2 times the one before it).
static void BM_PasteRow(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const int keys = int(state.range(0));
    bench.Fill(keys, state.range(1) ? int(state.range(1)) : keys, false);
    TimePastesOfACopy(state, bench, true);
    state.counters["keys"] = keys;
}
BENCHMARK(BM_PasteRow)
    ->Apply(KeyRows)
    ->ArgNames({"keys", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    TimePastes(state, bench, int(text.size() - 1), text.size(), [&] { edit.SetSelectionCharFormat(size); });
}
BENCHMARK(BM_PasteText)->Apply(TextSizes)->ArgNames({"MB", "pt"})->Unit(benchmark::kMillisecond);

// One line without a blank, 0.25, 0.5, 1 and 2 MB (in kB), each with the further
// arguments given; 0.25 MB only in the test suite's brief run.
static void AddLineSizes(benchmark::internal::Benchmark* benchmark, std::initializer_list<int64_t> more)
{
    const int most = qEnvironmentVariableIsSet("TAVRIN_BENCH_MAX_KEYS") ? 256 : 2048;
    for (int kilobytes : {256, 512, 1024, 2048}) {
        std::vector<int64_t> arguments = {kilobytes};
        arguments.insert(arguments.end(), more);
        if (kilobytes <= most)
            benchmark->Args(arguments);
    }
}

static void LineSizes(benchmark::internal::Benchmark* benchmark)
{
    AddLineSizes(benchmark, {});
}

// A word of "1"s as plain text at the key log's own size, and as rich text at 10 points.
static void BM_PasteOneLine(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const QByteArray text(qsizetype(state.range(0)) << 10, '1');
    if (state.range(1))
        clipboard.Offer(QStringLiteral("text/rtf"),
                        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + text + "}");
    else
        clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    TimePastes(state, bench, int(text.size()), text.size());
}
BENCHMARK(BM_PasteOneLine)
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
        for (int rich : {0, 1})
            AddLineSizes(benchmark, {rich});
    })
    ->ArgNames({"kB", "rich"})
    ->Unit(benchmark::kMillisecond);

// As much text in the longest words the view still wraps at word boundaries, one to a
// line: the most laying words out may cost, since Qt measures such a word again for each
// of its lines.
static void BM_PasteWidestWords(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const QByteArray word = QByteArray(LinearWrap::kLongWord, '1') + '\n';
    const QByteArray text =
        word.repeated(std::max<qsizetype>(1, (qsizetype(state.range(0)) << 10) / word.size()));
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    TimePastes(state, bench, int(text.size() - 1), text.size());
    state.counters["word"] = double(word.size() - 1);
}
BENCHMARK(BM_PasteWidestWords)->Apply(LineSizes)->ArgName("kB")->Unit(benchmark::kMillisecond);

// Rich text of as many paragraphs as the line has kB times 160 (330,000 at 2 MB), each
// one "1".
static void BM_PasteRichParagraphs(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const int paragraphs = int(state.range(0)) * 160;
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + QByteArray("1\\par ").repeated(paragraphs) + "}";
    clipboard.Offer(QStringLiteral("text/rtf"), rtf);
    TimePastes(state, bench, 2 * paragraphs, rtf.size());
    state.counters["paragraphs"] = paragraphs;
}
BENCHMARK(BM_PasteRichParagraphs)->Apply(LineSizes)->ArgName("kB")->Unit(benchmark::kMillisecond);

RZ_VIEW_BENCH_MAIN()
