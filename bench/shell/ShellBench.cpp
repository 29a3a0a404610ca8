// The host shell's figures, measured on the real start-up in this process with the built
// program folder and a private home:
//  - start-up to the first painted engine frame, on a prepared home and on a first start
//    that copies the emulator data (the engine's own start wait printed apart);
//  - key-button press to the completed paint that shows it (median, 95th percentile);
//  - CPU used over an idle spell, engine threads included;
//  - resident memory after many key presses against before them.
#include "../BenchMainWindow.h"
#include "ControlId.h"
#include "JornControl.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "RZKey.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RZKeyDialogBar.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// No box may wait for a person in a benchmark: any box is answered at once and counted.
class Boxes final : public MessageBoxPresenter {
public:
    int Show(const MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "message box %d: %s\n", request.code, request.text.toUtf8().constData());
        ++shown;
        return MessageBoxDefaultAnswer(request.style);
    }
    int shown = 0;
};

// A home of its own for every run: settings, user data, temporary folder (lock, socket).
class Home {
public:
    Home()
    {
        bench::UsePrivateHome(m_dir.path(), {"tmp"});
        qputenv("TMPDIR", (m_dir.path() + "/tmp").toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

// One run of the program up to its first painted screen.
struct Run {
    std::unique_ptr<CRZ608App> app;
    double toFirstPaintMs = 0;
    double engineStartMs = 0;
    bool ok = false;

    void Start()
    {
        const Clock::time_point begin = Clock::now();
        app = std::make_unique<CRZ608App>();
        if (!app->InitInstance({"-nTavrin"}))
            return;
        CMainFrame* frame = app->GetMainFrame();
        bool painted = false;
        const QMetaObject::Connection connection =
            QObject::connect(&frame->LCDFrame(), &CRZLCDFrame::painted, [&] { painted = true; });
        QDeadlineTimer deadline(10000);
        while (!painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        toFirstPaintMs = Ms(Clock::now() - begin);
        QObject::disconnect(connection);
        engineStartMs = double(app->m_nEngineStartMs);
        ok = painted;
    }

    void Stop()
    {
        if (!app)
            return;
        if (CMainFrame* frame = app->GetMainFrame())
            frame->close();
        app->ExitInstance();
        app->DeleteMainWindow();
        app.reset();
    }
};

// Starts the program; a start-up that does not paint the screen ends the benchmark.
bool Started(Run& run, benchmark::State& state)
{
    run.Start();
    if (run.ok)
        return true;
    state.SkipWithError("start-up did not paint the screen");
    run.Stop();
    return false;
}

void StartUp(benchmark::State& state, bool firstStart)
{
    std::vector<double> total, engine;
    for (auto _ : state) {
        Home home;
        if (!firstStart) {
            // The emulator data is in place from a run before.
            Run prepare;
            prepare.Start();
            prepare.Stop();
        }
        Run run;
        if (!Started(run, state))
            return;
        total.push_back(run.toFirstPaintMs);
        engine.push_back(run.engineStartMs);
        run.Stop();
    }
    state.counters["first_paint_ms"] = Percentile(total, 0.5);
    state.counters["engine_start_ms"] = Percentile(engine, 0.5);
    std::printf("start-up to first painted frame (%s): median %.1f ms (target < %d ms); engine start wait "
                "%.1f ms\n",
                firstStart ? "first start, data copied" : "normal start", Percentile(total, 0.5),
                firstStart ? 3000 : 2000, Percentile(engine, 0.5));
}

void NormalStartUp(benchmark::State& state)
{
    StartUp(state, false);
}
BENCHMARK(NormalStartUp)->Iterations(3)->Unit(benchmark::kMillisecond);

void FirstStartUp(benchmark::State& state)
{
    StartUp(state, true);
}
BENCHMARK(FirstStartUp)->Iterations(3)->Unit(benchmark::kMillisecond);

void Click(QWidget* key, QEvent::Type type)
{
    const QPoint at = key->rect().center();
    QMouseEvent event(type, at, key->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(key, &event);
}

void KeyToPaint(benchmark::State& state)
{
    Home home;
    Run run;
    if (!Started(run, state))
        return;
    CMainFrame* frame = run.app->GetMainFrame();
    uint64_t paintedSerial = 0;
    Clock::time_point paintedAt{};
    const QMetaObject::Connection connection =
        QObject::connect(&frame->LCDFrame(), &CRZLCDFrame::painted, [&] {
            paintedSerial = jorn::control::Frame().serial;
            paintedAt = Clock::now();
        });
    const int presses = EnvInt("TAVRIN_BENCH_PRESSES", 200);
    std::vector<double> latency;
    int missed = 0;
    for (auto _ : state) {
        for (int i = 0; i < presses; ++i) {
            // Digits and AC/ON in turn, so every press changes the screen.
            const int id = (i % 8 == 7) ? 10017 : 10115;
            QWidget* key = FindChildByControlId(frame->KeyBar(), id);
            const uint64_t before = jorn::control::Frame().serial;
            const Clock::time_point pressed = Clock::now();
            Click(key, QEvent::MouseButtonPress);
            Click(key, QEvent::MouseButtonRelease);
            QDeadlineTimer deadline(2000);
            while (paintedSerial <= before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (paintedSerial <= before) {
                ++missed;
                continue;
            }
            latency.push_back(Ms(paintedAt - pressed));
            jorn::control::WaitIdle(2000);
        }
    }
    state.counters["median_ms"] = Percentile(latency, 0.5);
    state.counters["p95_ms"] = Percentile(latency, 0.95);
    std::printf("key press to painted frame (%d presses, %d without a paint): median %.2f ms (target <= 20), "
                "95th percentile %.2f ms (target <= 50)\n",
                presses, missed, Percentile(latency, 0.5), Percentile(latency, 0.95));
    QObject::disconnect(connection);
    run.Stop();
}
BENCHMARK(KeyToPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void IdleCpu(benchmark::State& state)
{
    Home home;
    Run run;
    if (!Started(run, state))
        return;
    jorn::control::WaitIdle(2000);
    const int idleMs = EnvInt("TAVRIN_BENCH_IDLE_MS", 10000);
    double share = 0;
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const Clock::time_point begin = Clock::now();
        QEventLoop loop;
        QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double wall = Ms(Clock::now() - begin) / 1000.0;
        share = (CpuSeconds() - cpuBefore) / wall * 100.0;
    }
    state.counters["cpu_percent"] = share;
    std::printf(
        "CPU while idle for %.1f s, engine threads included: %.3f %% of one core (target <= 0.5 %%)\n",
        idleMs / 1000.0, share);
    run.Stop();
}
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory now, from /proc/self/statm.
double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void MemoryAfterKeys(benchmark::State& state)
{
    Home home;
    Run run;
    if (!Started(run, state))
        return;
    CMainFrame* frame = run.app->GetMainFrame();
    const auto press = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Looked up at each press: the key pad makes its keys again when it first
            // shows at its full size, which a short screen may delay past the first frame.
            QWidget* key = FindChildByControlId(frame->KeyBar(), (i % 8 == 7) ? 10017 : 10115);
            Click(key, QEvent::MouseButtonPress);
            Click(key, QEvent::MouseButtonRelease);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (i % 50 == 49)
                jorn::control::WaitIdle(2000);
        }
        jorn::control::WaitIdle(2000);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    const int presses = EnvInt("TAVRIN_BENCH_MEMORY_PRESSES", 10000);
    double growth = 0;
    double before = 0;
    for (auto _ : state) {
        // The first presses fill the caches of fonts, pictures and the engine's screen.
        press(200);
        before = ResidentMiB();
        press(presses);
        growth = ResidentMiB() - before;
    }
    state.counters["rss_growth_mib"] = growth;
    std::printf("resident memory after %d key presses: %.1f MiB, %+.2f MiB from %.1f MiB before them (target "
                "within 2 MB)\n",
                presses, before + growth, growth, before);
    run.Stop();
}
BENCHMARK(MemoryAfterKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppDebugLogOwner debugLog;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InstallEnglishTexts();
    Boxes boxes;
    SetMessageBoxPresenter(&boxes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetMessageBoxPresenter(nullptr);
    return boxes.shown == 0 ? 0 : 1;
}
