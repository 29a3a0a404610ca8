// The calculator update's figures, on the real start-up in this process with the built
// program folder and a private home whose user has the older ROM: the next run is never
// started (the launcher only records it), each run is started here as the one before
// would have started it, and every box is answered at once.
//  - run 1, from InitInstance to the destruction of its hidden window (target <= 3 s);
//  - the three runs, the third up to its first painted screen (target <= 10 s).
// TAVRIN_BENCH_UPDATE_RUNS=1 measures the first run only.
#include "../BenchMainWindow.h"
#include "CopyTree.h"
#include "JornControl.h"
#include "AnsweringBoxes.h"
#include "ProcessLauncher.h"
#include "ProcessProbe.h"
#include "ProgramFolder.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "mainframe/MainFrame.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Records the next run instead of starting it.
class Launcher final : public ProcessLauncher {
public:
    bool StartDetached(const QString&, const QStringList&, const QString&) const override
    {
        ++launches;
        return true;
    }
    mutable int launches = 0;
};

// A home of its own: the installation names ROM 610, the user has run ROM 600.
class Home {
public:
    Home()
    {
        bench::UsePrivateHome(m_dir.path(), {"tmp"});
        qputenv("TMPDIR", (m_dir.path() + "/tmp").toUtf8());
        // As texts, as the files hold them: this process's settings cache keeps what it is
        // given, and the stores read numbers from texts.
        QSettings(QSettings::IniFormat, QSettings::SystemScope, "QELVO", "Tavrin")
            .setValue("Lumbra/Version/Rom", QStringLiteral("610"));
        QSettings(QSettings::IniFormat, QSettings::UserScope, "QELVO", "Tavrin")
            .setValue("Params/ModelName", QStringLiteral("Lumbra"));
        QSettings(QSettings::IniFormat, QSettings::UserScope, "QELVO", "Lumbra")
            .setValue("Params/UseRomVer", QStringLiteral("600"));
        ok = CopyTree(QStringLiteral(TAVRIN_BENCH_PROGRAM_DIR) + "Lumbra/EmulatorData",
                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          "/QELVO/Lumbra/EmulatorData");
    }
    bool ok = false;

private:
    QTemporaryDir m_dir;
};

// One run; hidden runs go on until their window is destroyed, a shown one until its first
// painted screen.
double Run(const QStringList& arguments, bool hidden, bool* ok)
{
    const Clock::time_point begin = Clock::now();
    auto app = std::make_unique<CRZ608App>();
    *ok = app->InitInstance(arguments);
    CMainFrame* frame = app->GetMainFrame();
    if (*ok && frame) {
        bool painted = false;
        const QMetaObject::Connection connection =
            QObject::connect(frame->GetLCDFrame(), &CRZLCDFrame::painted, [&] { painted = true; });
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && (hidden ? !frame->IsDestroyed() : !painted))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(connection);
        *ok = hidden ? frame->IsDestroyed() : painted;
    }
    const double ms = Ms(Clock::now() - begin);
    if (frame && !frame->IsDestroyed())
        frame->close();
    app->ExitInstance();
    app->DeleteMainWindow();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    jorn::control::Reset();
    return ms;
}

void UpdateRuns(benchmark::State& state)
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("TAVRIN_BENCH_UPDATE_RUNS", &ok);
    const bool all = !ok || runs >= 3;
    AnsweringBoxes boxes;
    Launcher launcher;
    ProcessLauncher::SetCurrent(&launcher);
    // The run a restarted one waits for has ended.
    FunctionProcessProbe ended([](int64_t) { return false; });
    ScopedProcessProbe probe(ended);
    const QStringList restarted{"/waitterminate", "4000000", "-nLumbra"};
    double first = 0, total = 0;
    for (auto _ : state) {
        Home home;
        if (!home.ok) {
            state.SkipWithError("the user's data could not be made");
            break;
        }
        bool runOk = false;
        first = Run({"-nTavrin"}, true, &runOk);
        total = first;
        if (runOk && all) {
            total += Run(restarted, true, &runOk);
            if (runOk)
                total += Run(restarted, false, &runOk);
        }
        if (!runOk) {
            state.SkipWithError("a run did not end as it should");
            break;
        }
    }
    ProcessLauncher::SetCurrent(nullptr);
    state.counters["run1_ms"] = first;
    std::printf("calculator update, run 1 from start-up to its window's end: %.0f ms (target <= 3000 ms)\n",
                first);
    if (all) {
        state.counters["three_runs_ms"] = total;
        std::printf(
            "calculator update, three runs: %.0f ms (target <= 10000 ms); next runs started %d times\n",
            total, launcher.launches);
    }
    std::printf("boxes:");
    for (const MessageBoxRequest& box : boxes.Requests())
        std::printf(" %d", box.code);
    std::printf("\n");
}
BENCHMARK(UpdateRuns)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppDebugLogOwner debugLog;
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InstallEnglishTexts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
