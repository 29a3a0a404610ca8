// Auto Play of generated key logs (1 + 2 EXE over and over, a line break every 20 keys)
// of 1,000, 5,000 and 10,000 keys through the real main window, key-log view, state
// machine and stand-in engine. The timers fire on the next turn of the event loop, so the
// figure is the program's own cost per key and not the play interval. The key scan (the
// view finding its keys, done once per play) is reported apart from the play.
//
// Goal: at least 2,000 keys/s at 10,000 keys; the cost per key at 10,000 keys at most
// 1.3 times that at 1,000 keys; no memory growth per key. Each size is played several
// times (see AutoPlay): medians, with the plays' minimum and maximum.
#include "../BenchMainWindow.h"
#include "../Percentile.h"
#include "CopyTree.h"
#include "JornControl.h"
#include "MessageBoxes.h"
#include "NextTurnTimerHost.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "TimerHost.h"
#include "app/DocumentTemplates.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "documents/DocTemplate.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CKeyTop.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/MainFrame.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The main window on the stand-in engine, with one key-log document, in a private home.
class Bench {
public:
    Bench()
    {
        bench::UsePrivateHome(m_home.path(), {"tmp"});
        InstallEnglishTexts();
        jorn::control::Reset();

        m_app = bench::MakeLumbraApp();
        CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
        saved.m_nPlayingInterval = 0;
        saved.m_nDisplayCurrentKey = 1;
        saved.m_nDisplayNextKey = 1;
        saved.m_crCurrentKey = 0x0000FF;
        saved.m_crNextKey = 0x00FF00;
        if (!bench::StartOnStandInEngine(*m_app, m_frame, m_home.path()))
            return;
        RegisterDocTemplates(m_docs, {});
        m_document = dynamic_cast<CTestKeyLogDoc*>(m_docs.Templates()[0]->OpenDocumentFile({}, true));
        Pump([] { return jorn::control::WaitIdle(0); }, 5000);
        m_ok = m_document && m_frame->GetKeyLogView();
    }

    ~Bench()
    {
        m_docs.CloseAllDocuments();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::EndMainWindow(m_app, m_frame);
    }

    bool ok() const { return m_ok; }
    CMainFrame& frame() { return *m_frame; }
    CTestKeyLogView& view() { return *m_frame->GetKeyLogView(); }
    CStateDiagram& machine() { return m_app->GetStateDiagram(); }

    // "1 + 2 EXE" over and over, 20 keys a line.
    void Fill(int keys)
    {
        RichEdit& edit = view().GetRichEditCtrl();
        CKeyTop one(m_frame->GetDevice(), 0);
        const uint8_t code = 0x73;
        one.SetCode(&code);
        QString text;
        const char pattern[] = "1+2l";
        for (int i = 0; i < keys; ++i) {
            text += QLatin1Char(pattern[i % 4]);
            if (i % 20 == 19 && i + 1 < keys)
                text += QStringLiteral("\r\n");
        }
        edit.SetSel(0, -1);
        edit.ReplaceSel(text, false);
        CharFormat format;
        format.dwMask = CFM_FACE | CFM_COLOR;
        format.SetFaceName(one.m_strFace);
        edit.SetCharFormat(0, edit.GetTextLength(), format);
        edit.SetSel(0, 0);
        m_document->SetModifiedFlag(false);
    }

    static bool Pump(const std::function<bool()>& done, int boundMs)
    {
        QDeadlineTimer deadline(boundMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

private:
    QTemporaryDir m_home;
    AnsweringBoxes m_boxes{AnsweringBoxes::Log::KeepAndPrint}; // no box waits for a person
    std::unique_ptr<CRZ608App> m_app;
    std::unique_ptr<CMainFrame> m_frame;
    CRZDocManager m_docs;
    CTestKeyLogDoc* m_document = nullptr;
    bool m_ok = false;
};

std::map<int64_t, double> g_perKeyUs;

// One play of a key log of `keys` keys in a fresh window: the key scan's and the play's
// time, and what the resident memory grew by over the play.
struct PlayFigure {
    double scanMs = 0;
    double playMs = 0;
    long memoryGrowthKiB = 0;
    long engineLogKiB = 0;
};

std::optional<PlayFigure> PlayOnce(int keys, const char*& error)
{
    Bench bench;
    if (!bench.ok()) {
        error = "the bench could not start";
        return std::nullopt;
    }
    bench.Fill(keys);
    PlayFigure figure;
    QElapsedTimer clock;
    clock.start();
    const int found = bench.view().CollectKeyPositions();
    figure.scanMs = double(clock.nsecsElapsed()) / 1e6;
    if (found != keys) {
        error = "the key scan found another number of keys";
        return std::nullopt;
    }
    jorn::control::ClearLogs();
    const long before = ResidentKiB();
    clock.restart();
    bench.frame().Router().Execute(Cmd::AutoPlay);
    const bool stopped = Bench::Pump(
        [&] {
            return bench.machine().GetStateID() == STATE_STOP &&
                   bench.machine().GetRequestedState() == STATE_STOP &&
                   !bench.frame().Timers().IsTimerActive(KeyLogPlayer::kTimerAutoStop) &&
                   jorn::control::WaitIdle(0);
        },
        600000);
    figure.playMs = double(clock.nsecsElapsed()) / 1e6;
    figure.memoryGrowthKiB = ResidentKiB() - before;
    // The stand-in engine records every call and callback for the tests; that record
    // grows with the keys and is not the program's memory.
    const auto calls = jorn::control::Calls();
    size_t logBytes = jorn::control::Callbacks().size() * sizeof(jorn::control::CallbackRecord);
    for (const auto& call : calls)
        logBytes += sizeof(call) + call.block.capacity() + call.text.capacity();
    figure.engineLogKiB = long(logBytes / 1024);
    const size_t played = jorn::control::ReceivedKeyCodes(jorn::control::KeySource::KeyLogInput).size();
    if (!stopped || played != size_t(keys)) {
        error = "the play did not reach Stop with every key played";
        return std::nullopt;
    }
    return figure;
}

// One play can take a third more or less than the next (the machine's other work, the
// allocator's and the caches' state), so each size is played TAVRIN_BENCH_PLAYS (5) times,
// each in a fresh window, and the figures are the medians with the plays' spread beside
// them.
void AutoPlay(benchmark::State& state)
{
    const int keys = int(state.range(0));
    bool limited = false;
    const int maxKeys = qEnvironmentVariableIntValue("TAVRIN_BENCH_PLAY_MAX_KEYS", &limited);
    if (limited && keys > maxKeys) {
        state.SkipWithError("skipped: above TAVRIN_BENCH_PLAY_MAX_KEYS");
        return;
    }
    bool named = false;
    const int asked = qEnvironmentVariableIntValue("TAVRIN_BENCH_PLAYS", &named);
    const int plays = named ? std::max(1, asked) : 5;
    std::vector<double> scanMs, playMs, memoryGrowthKiB, engineLogKiB;
    for (auto _ : state) {
        for (int i = 0; i < plays; ++i) {
            const char* error = nullptr;
            const std::optional<PlayFigure> figure = PlayOnce(keys, error);
            if (!figure) {
                state.SkipWithError(error);
                return;
            }
            scanMs.push_back(figure->scanMs);
            playMs.push_back(figure->playMs);
            memoryGrowthKiB.push_back(double(figure->memoryGrowthKiB));
            engineLogKiB.push_back(double(figure->engineLogKiB));
        }
    }
    const double medianMs = Median(playMs);
    const double minMs = Percentile(playMs, 0);
    const double maxMs = Percentile(playMs, 1);
    const double perKeyUs = medianMs * 1000.0 / keys;
    g_perKeyUs[keys] = perKeyUs;
    state.counters["plays"] = double(playMs.size());
    state.counters["keys_per_s"] = keys / (medianMs / 1000.0);
    state.counters["us_per_key"] = perKeyUs;
    state.counters["play_min_ms"] = minMs;
    state.counters["play_median_ms"] = medianMs;
    state.counters["play_max_ms"] = maxMs;
    state.counters["scan_ms"] = Median(scanMs);
    state.counters["rss_growth_KiB"] = Median(memoryGrowthKiB);
    state.counters["engine_log_KiB"] = Median(engineLogKiB);
    std::printf(
        "%6d keys, %zu play%s: play min %.0f / median %.0f / max %.0f ms (%+.0f %% / %+.0f %% of the "
        "median; %.0f keys/s, %.1f us/key at the median), key scan %.1f ms, resident memory %+.0f KiB "
        "(of which the stand-in engine's call log %.0f KiB), medians\n",
        keys, playMs.size(), playMs.size() == 1 ? "" : "s", minMs, medianMs, maxMs,
        (minMs / medianMs - 1) * 100, (maxMs / medianMs - 1) * 100, keys / (medianMs / 1000.0), perKeyUs,
        Median(scanMs), Median(memoryGrowthKiB), Median(engineLogKiB));
    if (g_perKeyUs.count(1000) && keys == 10000)
        std::printf("cost per key at 10,000 / at 1,000 keys: %.2f (medians; goal <= 1.3)\n",
                    perKeyUs / g_perKeyUs[1000]);
}

} // namespace

BENCHMARK(AutoPlay)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The debug log stays off: its lines are not part of the figure.
    AppDebugLogOwner log;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
