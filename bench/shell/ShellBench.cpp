// The host shell's figures, measured on the real start-up in this process with the built
// program folder and a private home:
//  - start-up to the first painted engine frame, on a prepared home and on a first start
//    that copies the emulator data (the engine's own start wait printed apart), and the
//    sets of key-pad buttons start-up made against the sizes it applied;
//  - key-button press to the completed paint that shows it (median, 95th percentile), the
//    presses paced beyond the engine's screen throttle, split into the host's own share
//    (the press handled, and the published frame to its paint) and the engine's;
//  - CPU used over an idle spell, engine threads included, and the timers that fired
//    meanwhile, ours apart from Qt's own;
//  - resident memory after many key presses against before them.
#include "../BenchMainWindow.h"
#include "ControlId.h"
#include "../Percentile.h"
#include "JornControl.h"
#include "AnsweringBoxes.h"
#include "ProgramFolder.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "ScreenMetrics.h"
#include "TimerHost.h"
#include "base/CommandIds.h"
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
#include <QTimerEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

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
            QObject::connect(frame->GetLCDFrame(), &CRZLCDFrame::painted, [&] { painted = true; });
        QDeadlineTimer deadline(10000);
        while (!painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        toFirstPaintMs = Ms(Clock::now() - begin);
        QObject::disconnect(connection);
        engineStartMs = double(app->GetEngineStartMs());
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

// How many sets of key-pad buttons the device made: by start-up (once the screen shows and
// the layout has settled) against the sizes it applied (the device's start size, then the
// saved one when it differs), and by one size command.
struct KeySets {
    int made = 0;
    int sizes = 0;
    int madeBySizeCommand = 0;
};

void Settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

KeySets KeySetsOfStartUp(Run& run)
{
    CMainFrame* frame = run.app->GetMainFrame();
    CRZDevice* device = frame ? frame->GetDevice() : nullptr;
    if (!device || !frame->KeyBar())
        return {};
    Settle(300);
    KeySets sets;
    const int startSize = ScreenMetrics::Current().PrimaryScreenHeight() >= 918 ? 1 : 0;
    const int size = frame->KeyBar()->GetSizeIndex();
    sets.sizes = size == startSize ? 1 : 2;
    sets.made = device->KeySetsMade();
    frame->Router().Execute(Cmd::KeySizeFirst + uint32_t(size == 2 ? 1 : 2));
    Settle(300);
    sets.madeBySizeCommand = device->KeySetsMade() - sets.made;
    return sets;
}

void StartUp(benchmark::State& state, bool firstStart)
{
    std::vector<double> total, engine;
    KeySets keySets;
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
        keySets = KeySetsOfStartUp(run);
        run.Stop();
    }
    state.counters["first_paint_ms"] = Percentile(total, 0.5);
    state.counters["engine_start_ms"] = Percentile(engine, 0.5);
    state.counters["key_sets"] = keySets.made;
    state.counters["key_sets_per_size"] = keySets.made / std::max(1, keySets.sizes);
    std::printf("start-up to first painted frame (%s): median %.1f ms (target < %d ms); engine start wait "
                "%.1f ms\n",
                firstStart ? "first start, data copied" : "normal start", Percentile(total, 0.5),
                firstStart ? 3000 : 2000, Percentile(engine, 0.5));
    std::printf("key-pad button sets made: %d by start-up for %d key-pad size(s) applied, %d for a size command "
                "(goal: one per size applied)\n",
                keySets.made, keySets.sizes, keySets.madeBySizeCommand);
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
    Clock::time_point paintedAt{}, publishedAt{};
    const QMetaObject::Connection connection =
        QObject::connect(frame->GetLCDFrame(), &CRZLCDFrame::painted, [&] {
            paintedAt = Clock::now();
            const jorn::control::FrameSnapshot shown = jorn::control::Frame();
            paintedSerial = shown.serial;
            publishedAt = shown.published;
        });
    // The engine publishes at most one frame in 16 ms: presses further apart than that
    // measure the program, not the throttle.
    const int paceMs = EnvInt("TAVRIN_BENCH_PACE_MS", 50);
    const int presses = EnvInt("TAVRIN_BENCH_PRESSES", 200);
    std::vector<double> latency, input, toPaint, engine;
    int missed = 0;
    Clock::time_point lastPress{};
    for (auto _ : state) {
        for (int i = 0; i < presses; ++i) {
            // Digits and AC/ON in turn, so every press changes the screen.
            const int id = (i % 8 == 7) ? 10017 : 10115;
            QWidget* key = FindChildByControlId(frame->KeyBar(), id);
            const uint64_t before = jorn::control::Frame().serial;
            while (Clock::now() - lastPress < std::chrono::milliseconds(paceMs))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const Clock::time_point pressed = Clock::now();
            lastPress = pressed;
            Click(key, QEvent::MouseButtonPress);
            Click(key, QEvent::MouseButtonRelease);
            const Clock::time_point handled = Clock::now();
            QDeadlineTimer deadline(2000);
            while (paintedSerial <= before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (paintedSerial <= before) {
                ++missed;
                continue;
            }
            // The engine works on its own thread and may publish before the press is
            // handled: the host's share of the paint counts from when both are done.
            latency.push_back(Ms(paintedAt - pressed));
            input.push_back(Ms(handled - pressed));
            toPaint.push_back(Ms(paintedAt - std::max(publishedAt, handled)));
            engine.push_back(latency.back() - input.back() - toPaint.back());
            jorn::control::WaitIdle(2000);
        }
    }
    std::vector<double> host(input.size());
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = input[i] + toPaint[i];
    state.counters["median_ms"] = Percentile(latency, 0.5);
    state.counters["p95_ms"] = Percentile(latency, 0.95);
    state.counters["host_median_ms"] = Percentile(host, 0.5);
    state.counters["host_p95_ms"] = Percentile(host, 0.95);
    std::printf("key press to painted frame, presses %d ms apart (%d presses, %d without a paint): median %.2f ms "
                "(target <= 20), 95th percentile %.2f ms (target <= 50)\n",
                paceMs, presses, missed, Percentile(latency, 0.5), Percentile(latency, 0.95));
    std::printf("  the host's own share: median %.2f ms, 95th percentile %.2f ms (press handled %.2f ms, frame "
                "published to its paint %.2f ms); waiting for the engine's frame: median %.2f ms\n",
                Percentile(host, 0.5), Percentile(host, 0.95), Percentile(input, 0.5), Percentile(toPaint, 0.5),
                Percentile(engine, 0.5));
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

// Counts the timer events of the user-interface thread by receiver: ours (the timer host
// of the windows, our classes, timers that belong to them) apart from Qt's own (a caret's
// blink, a widget's animation).
class TimerCount : public QObject {
public:
    // `own` is the benchmark's timer, which counts for nobody.
    explicit TimerCount(const QObject* own) : m_own(own) { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerCount() override { QCoreApplication::instance()->removeEventFilter(this); }

    int Total(bool ours) const
    {
        int total = 0;
        for (const auto& [name, count] : ours ? m_ours : m_qts)
            total += count;
        return total;
    }
    std::string List(bool ours) const
    {
        std::string text;
        for (const auto& [name, count] : ours ? m_ours : m_qts)
            text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
        return text.empty() ? "none" : text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched != m_own) {
            const bool host = dynamic_cast<const QtTimerHost*>(watched) != nullptr;
            const std::string name = host ? "QtTimerHost" : watched->metaObject()->className();
            ++(host || IsOurs(watched) ? m_ours : m_qts)[name];
        }
        return false;
    }

private:
    static bool IsOurs(const QObject* object)
    {
        if (dynamic_cast<const QtTimerHost*>(object) || object->metaObject()->className()[0] != 'Q')
            return true;
        return qobject_cast<const QTimer*>(object) && object->parent() && IsOurs(object->parent());
    }

    const QObject* m_own;
    std::map<std::string, int> m_ours;
    std::map<std::string, int> m_qts;
};

void IdleCpu(benchmark::State& state)
{
    Home home;
    Run run;
    if (!Started(run, state))
        return;
    jorn::control::WaitIdle(2000);
    // The work start-up leaves for later (the update check after the first frame) is done.
    Settle(EnvInt("TAVRIN_BENCH_SETTLE_MS", 2000));
    const int idleMs = EnvInt("TAVRIN_BENCH_IDLE_MS", 30000);
    double share = 0;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    TimerCount timers(&end);
    for (auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const Clock::time_point begin = Clock::now();
        end.start(idleMs);
        loop.exec();
        const double wall = Ms(Clock::now() - begin) / 1000.0;
        share = (CpuSeconds() - cpuBefore) / wall * 100.0;
    }
    state.counters["cpu_percent"] = share;
    state.counters["our_timer_wakeups"] = timers.Total(true);
    std::printf(
        "CPU while idle for %.1f s, engine threads included: %.3f %% of one core (target <= 0.5 %%)\n"
        "  timer wake-ups meanwhile: ours %d (goal 0): %s; Qt's own %d: %s\n",
        idleMs / 1000.0, share, timers.Total(true), timers.List(true).c_str(), timers.Total(false),
        timers.List(false).c_str());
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
    // Taken once: the keys start-up made are the keys for good.
    QWidget* const digit = FindChildByControlId(frame->KeyBar(), 10115);
    QWidget* const acOn = FindChildByControlId(frame->KeyBar(), 10017);
    const auto press = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QWidget* key = (i % 8 == 7) ? acOn : digit;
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
    AnsweringBoxes boxes(AnsweringBoxes::Log::KeepAndPrint); // no box waits for a person
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetMessageBoxPresenter(nullptr);
    return boxes.Shown() == 0 ? 0 : 1;
}
