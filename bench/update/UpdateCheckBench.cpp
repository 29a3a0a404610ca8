// The update check's figures against the local HTTPS server on this machine:
//  - while the server holds its answer for a second, the user-interface thread keeps a
//    5 ms timer going: the longest gap between its ticks (target: none over 20 ms);
//  - a whole check over loopback, from Start to the completion message, each on a new
//    connection with its TLS handshake (target: median <= 50 ms).
#include "AppMessage.h"
#include "../Percentile.h"
#include "LocalHttpsServer.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "base/AppDebugLog.h"
#include "update/AppUpdateManager.h"
#include "update/UpdateAddress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the manager's completion message.
class Receiver : public QObject {
public:
    bool checked = false;

protected:
    void customEvent(QEvent* event) override
    {
        if (AppMessageEvent* message = AppMessageEvent::From(event);
            message && message->Id() == WM_USER_UPDATE_CHECKED)
            checked = true;
    }
};

// One check; false when it gave no completion within the time or failed.
bool Check(LocalHttpsServer& server, double* elapsedMs = nullptr)
{
    Receiver receiver;
    CAppUpdateManager manager(UpdateServiceAddress(ParseUpdateHost(server.HostText())));
    manager.m_pReceiver = &receiver;
    const Clock::time_point begin = Clock::now();
    if (!manager.Start())
        return false;
    QDeadlineTimer deadline(10000);
    while (!receiver.checked && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (elapsedMs)
        *elapsedMs = Ms(Clock::now() - begin);
    return receiver.checked && manager.GetResult() >= 0;
}

void UiWhileTheAnswerIsHeld(benchmark::State& state)
{
    LocalHttpsServer server;
    if (!server.Start()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    // One check first, so the figure shows the waiting and not the first TLS set-up.
    LocalHttpsServer::Answer answer;
    answer.body = "0";
    server.SetAnswer(answer);
    Check(server);
    answer.delayMs = 1000;
    server.SetAnswer(answer);

    double longest = 0;
    int over = 0, ticks = 0;
    for (auto _ : state) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        Clock::time_point last = Clock::now();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            const double gap = Ms(now - last);
            last = now;
            longest = std::max(longest, gap);
            over += gap > 20;
            ++ticks;
        });
        timer.start();
        if (!Check(server)) {
            state.SkipWithError("the check did not complete");
            return;
        }
    }
    state.counters["longest_gap_ms"] = longest;
    std::printf(
        "5 ms UI timer while the answer is held 1 s: %d ticks, longest gap %.1f ms, %d gaps over 20 ms "
        "(target: none over 20 ms)\n",
        ticks, longest, over);
}
BENCHMARK(UiWhileTheAnswerIsHeld)->Iterations(1)->Unit(benchmark::kMillisecond);

void LoopbackCheck(benchmark::State& state)
{
    LocalHttpsServer server;
    if (!server.Start()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    LocalHttpsServer::Answer answer;
    answer.body = "1";
    server.SetAnswer(answer);
    bool ok = false;
    const int checks = std::max(1, qEnvironmentVariableIntValue("TAVRIN_BENCH_CHECKS", &ok));
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < (ok ? checks : 30); ++i) {
            double ms = 0;
            if (!Check(server, &ms)) {
                state.SkipWithError("a check did not complete");
                return;
            }
            times.push_back(ms);
        }
    }
    state.counters["median_ms"] = Median(times);
    std::printf(
        "update check over loopback, new connection each (%zu checks): median %.1f ms, longest %.1f ms "
        "(target: median <= 50 ms)\n",
        times.size(), Median(times), *std::max_element(times.begin(), times.end()));
}
BENCHMARK(LoopbackCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The manager may read the settings file and the profile: a home of its own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    // The network library is the program folder's.
    SetProgramFolderOverride(QStringLiteral(TAVRIN_BENCH_PROGRAM_DIR));
    AppDebugLogOwner debugLog;
    QApplication app(argc, argv);
    if (!QSslSocket::supportsSsl()) {
        std::fprintf(stderr, "no TLS support\n");
        return 1;
    }
    TestCaScope ca;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
