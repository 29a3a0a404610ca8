// Long rows of keys in the key log: a key recorded at the end of one row of 1,000 to
// 200,000 keys against the end of the same keys in rows of 60 (goal: within 50 ms on a
// row of 100,000 keys), half of such a row taken out, and what the caret costs once a
// long line is pasted: placing it
// and repainting it, as each blink does, in a line of 1 and 2 MB that may break after
// each hyphen and in one without a break (goal: under 100 ms).
#include "FakeClipboard.h"
#include "KeyLogViewBench.h"
#include "keylog/CKeyTop.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

void LayOut(ViewBench& bench)
{
    bench.view->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

} // namespace

// Each iteration records ten keys at the end of the key log, as recording inserts them,
// each laid out and painted before the next.
static void BM_RecordOntoRow(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    const int keys = int(state.range(0));
    bench.Fill(keys, state.range(1) ? int(state.range(1)) : keys, false);
    // Copied and pasted back: the keys in the formats the key log gives what it reads.
    FakeClipboard clipboard;
    RichEdit& edit = bench.view->GetRichEditCtrl();
    bench.view->OnCommand(57642);
    bench.view->OnEditCopy();
    edit.Clear();
    bench.view->OnEditPaste();
    LayOut(bench);
    const int length = edit.GetTextLength();
    if (length < keys) {
        state.SkipWithError("the keys did not paste back");
        return;
    }
    constexpr int kKeysRecorded = 10;
    QElapsedTimer clock;
    qint64 nanoseconds = 0;
    int64_t recorded = 0;
    for (auto _ : state) {
        edit.SetSel(length, length);
        clock.start();
        for (int i = 0; i < kKeysRecorded; ++i) {
            uint8_t code = 0x73; // a key of the pad
            CKeyTop key(&bench.host->lumbra, 0);
            if (!key.SetCode(&code)) {
                state.SkipWithError("the device has no key top for the key");
                return;
            }
            bench.view->OnKeyLogRecord(&key);
            LayOut(bench);
            bench.view->viewport()->repaint();
        }
        nanoseconds += clock.nsecsElapsed();
        recorded += kKeysRecorded;
        state.PauseTiming();
        if (edit.GetTextLength() != length + kKeysRecorded)
            state.SkipWithError("a key did not land");
        edit.SetSel(length, edit.GetTextLength());
        edit.Clear();
        LayOut(bench);
        state.ResumeTiming();
    }
    state.counters["ms_per_key"] = double(nanoseconds) / 1e6 / double(recorded);
}
BENCHMARK(BM_RecordOntoRow)
    ->Apply(KeyRows)
    ->ArgNames({"keys", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Fills the view with the benchmark's keys (rows of its second argument, one row at 0) and
// selects the middle half of them, with nothing to undo yet.
static void SelectTheMiddleHalf(ViewBench& bench, const benchmark::State& state)
{
    const int keys = int(state.range(0));
    bench.Fill(keys, state.range(1) ? int(state.range(1)) : keys, false);
    RichEdit& edit = bench.view->GetRichEditCtrl();
    edit.EmptyUndoBuffer();
    edit.SetSel(keys / 4, keys / 4 + keys / 2);
}

// Half of a row of keys selected and taken out, as Delete does (goal: linear in the keys).
static void BM_DeleteHalfARow(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    RichEdit& edit = bench.view->GetRichEditCtrl();
    for (auto _ : state) {
        state.PauseTiming();
        SelectTheMiddleHalf(bench, state);
        state.ResumeTiming();
        edit.Clear();
        LayOut(bench);
    }
}
BENCHMARK(BM_DeleteHalfARow)
    ->Apply(KeyRows)
    ->ArgNames({"keys", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Half of a row of keys taken out and the removal undone: the undo puts the keys back one
// run a key (goal: linear in the keys).
static void BM_UndoARemovalFromARow(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    const int keys = int(state.range(0));
    RichEdit& edit = bench.view->GetRichEditCtrl();
    for (auto _ : state) {
        state.PauseTiming();
        SelectTheMiddleHalf(bench, state);
        edit.Clear();
        LayOut(bench);
        state.ResumeTiming();
        edit.Undo();
        LayOut(bench);
        state.PauseTiming();
        if (edit.GetTextLength() < keys)
            state.SkipWithError("the undo did not bring the keys back");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoARemovalFromARow)
    ->Apply(KeyRows)
    ->ArgNames({"keys", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A row grown by accepted edits: a copy of 8,000 keys pasted into an empty key log, then
// six times a blank typed at the start, the caret put before it, the copy pasted there
// and the blank taken out again, each step laid out and painted (56,000 keys in the end);
// then the row saved and opened again. "slowest_step_ms" is the longest any step kept the
// window (goal: under 500 ms).
static void BM_GrowARowByPastes(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    RichEdit& edit = bench.view->GetRichEditCtrl();
    qint64 slowest = 0;
    QElapsedTimer clock;
    const auto step = [&](const std::function<void()>& work) {
        clock.start();
        work();
        LayOut(bench);
        bench.view->viewport()->repaint();
        slowest = std::max(slowest, clock.elapsed());
    };
    // The test suite's brief run grows a row of 1,000 keys.
    const int copied = qEnvironmentVariableIsSet("TAVRIN_BENCH_MAX_KEYS") ? 1000 : 8000;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Fill(copied, copied, false);
        bench.view->OnCommand(57642);
        bench.view->OnEditCopy();
        edit.SelectAll();
        edit.Clear();
        edit.EmptyUndoBuffer();
        LayOut(bench);
        state.ResumeTiming();
        step([&] { bench.view->OnEditPaste(); });
        for (int i = 0; i < 6; ++i) {
            step([&] {
                edit.SetSel(0, 0);
                edit.ReplaceSel(QStringLiteral(" "));
            });
            step([&] { edit.SetSel(0, 0); });
            step([&] { bench.view->OnEditPaste(); });
            step([&] {
                const int blank = edit.GetText().indexOf(u' ');
                edit.SetSel(blank, blank + 1);
                edit.Clear();
            });
        }
        state.PauseTiming();
        if (edit.GetTextLength() != 7 * copied)
            state.SkipWithError("the row did not grow to seven copies");
        state.ResumeTiming();
    }
    state.counters["slowest_step_ms"] = double(slowest);
}
BENCHMARK(BM_GrowARowByPastes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A line of 1 or 2 MB pasted as text (hyphenated: 0, without a break: 1), the caret at
// its end; each iteration is one blink: the caret placed and its place repainted.
static void BM_CaretAfterLongPaste(benchmark::State& state)
{
    ViewBench& bench = TheViewBench();
    FakeClipboard clipboard;
    const qsizetype bytes = qsizetype(state.range(0)) << 10;
    const QByteArray text =
        state.range(1) ? QByteArray(bytes, '1') : QByteArray("abcde-").repeated(bytes / 6);
    RichEdit& edit = bench.view->GetRichEditCtrl();
    edit.SelectAll();
    edit.Clear();
    clipboard.Offer(QStringLiteral("text/plain;charset=utf-8"), text);
    bench.view->OnEditPaste();
    LayOut(bench);
    if (edit.GetTextLength() != text.size()) {
        state.SkipWithError("the paste was refused");
        return;
    }
    bench.view->ensureCursorVisible();
    LayOut(bench);
    for (auto _ : state) {
        const QRect caret = bench.view->cursorRect();
        bench.view->viewport()->repaint(caret.adjusted(-2, -2, 2, 2));
    }
}
BENCHMARK(BM_CaretAfterLongPaste)
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
        const int most = qEnvironmentVariableIsSet("TAVRIN_BENCH_MAX_KEYS") ? 1024 : 2048;
        for (int kilobytes : {1024, 2048}) {
            for (int row : {0, 1}) {
                if (kilobytes <= most)
                    benchmark->Args({kilobytes, row});
            }
        }
    })
    ->ArgNames({"kB", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

RZ_VIEW_BENCH_MAIN()
