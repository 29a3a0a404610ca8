// The engine host's figures: the round trip of one waiting task message (callback ->
// post -> handler -> signal -> answer), recorded key echoes per second through the state
// machine, and the start of the emulator with a 100 ms boot of the stand-in.
#include "../Percentile.h"
#include "AppMessage.h"
#include "HandleTable.h"
#include "enginehost/JRAITask.h"
#include "enginehost/JRAIWrapper.h"
#include "JornControl.h"
#include "RZMessages.h"
#include "enginehost/StateDiagram.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The main window's part: take the task, ask the state machine, answer, signal.
class Receiver final : public QWidget {
public:
    // Registers the widget with HandleTable so its id can be handed to the wrapper and the tasks
    // as the target of their posted messages; the destructor removes that registration again.
    Receiver() { m_id = HandleTable::Instance().RegisterWindow(this); }
    ~Receiver() override { HandleTable::Instance().UnregisterWindow(m_id); }
    uint32_t Id() const { return m_id; }

    // Set only by RecordEchoes; while it is null, task messages are still turned into tasks and
    // copy data is still marked valid, but no state machine is asked.
    CStateDiagram* diagram = nullptr;
    // Incremented on the user-interface thread in customEvent and read by the bench loops'
    // PumpUntil predicates; it grows by one for each callback that yields REQ_RECORD_KEY.
    std::atomic<int> recorded{0};

protected:
    // Events that are not app messages go to QWidget's own handler, and app messages whose id and
    // lParam give no task are dropped without an answer.
    void customEvent(QEvent* event) override
    {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message)
            return QWidget::customEvent(event);
        CJRAI_Task* task = CJRAI_Task::FromMessage(message->Id(), message->LParam());
        if (!task)
            return;
        // The guard lives for the rest of the handler, so it also covers the state machine's
        // callback below.
        TaskEventGuard guard(task);
        // Only the copy task kind gets SetValidData(true); other task kinds go through unchanged.
        if (auto* copy = dynamic_cast<CJRAI_Task_Copy*>(task))
            copy->SetValidData(true);
        if (diagram && diagram->IsReady()) {
            StateReq req;
            diagram->Callback(req, message->Id(), uint32_t(message->WParam()), task);
            if (req.type == REQ_RECORD_KEY)
                ++recorded;
        }
    }

private:
    uint32_t m_id = 0;
};

// Copies every file under the installed data folder into a fresh temporary folder with the same
// relative paths, then writes a project file whose BootMs takes bootMs; the folder and everything
// in it go when Data is destroyed.
class Data {
public:
    explicit Data(int bootMs)
    {
        const QString installed = QStringLiteral(ENGINEHOST_BENCH_INSTALLED_DATA);
        QDirIterator it(installed, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The relative part keeps its leading slash: with installed "/d" and source
            // "/d/a/b.mem" the target is the temporary folder's path plus "/a/b.mem".
            const QString target = m_dir.path() + source.mid(installed.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(source, target);
        }
        // TaskRoundTrip and RecordEchoes pass a boot of 0 ms, StartWithBoot 100 ms.
        QFile project(ProjectFile());
        if (project.open(QIODevice::WriteOnly | QIODevice::Truncate))
            project.write(QStringLiteral(
                              "[Project]\nFormat=JornStandIn 1\nModelFile=TM214.dlm\nRamImage=Qelvo2RAM.mem\n"
                              "CpuImage=Qelvo2RAMCPU.mem\n[Calculator]\nBootMs=%1\nComputeMs=0\n")
                              .arg(bootMs)
                              .toUtf8());
    }
    QString ProjectFile() const { return m_dir.path() + "/TM214.dlp"; }

private:
    QTemporaryDir m_dir;
};

// Spins the Qt event loop on the calling thread until the predicate holds, checking the deadline
// before each pump; it returns true at once if the predicate already holds, and false once boundMs
// (10 s by default) has passed.
template <class Predicate> bool PumpUntil(Predicate predicate, int boundMs = 10000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    while (!predicate()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A steady_clock duration in microseconds as a double, e.g. 1.5 ms gives 1500.0.
double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A thread in the engine's place calls the copy task's callback; the user-interface
// thread handles the message it posts and signals.
void TaskRoundTrip(benchmark::State& state)
{
    Data data(0);
    Receiver receiver;
    CJRAIWrapper wrapper;
    if (!wrapper.CreateEmulator(receiver.Id(), QString(), data.ProjectFile())) {
        state.SkipWithError("the engine did not start");
        return;
    }
    // The task targets the receiver's window id with WM_APP_TASK_SETCOPYDATA, so the message its
    // callback posts reaches Receiver::customEvent.
    CJRAI_Task_SETCOPYDATA task(&wrapper, receiver.Id(), WM_APP_TASK_SETCOPYDATA);

    std::mutex lock;
    std::condition_variable wake;
    // go asks the engine thread for one callback and is cleared by that thread under the lock;
    // quit ends the thread; both are read and written only under lock.
    bool go = false, quit = false;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> answer{0};
    // Plain double written by the engine thread before done is set, and read by the bench loop
    // only after it has seen done true.
    double took = 0;
    std::thread engine([&] {
        for (;;) {
            {
                std::unique_lock guard(lock);
                // The predicate covers spurious wakeups and a notify that comes before the wait
                // starts.
                wake.wait(guard, [&] { return go || quit; });
                if (quit)
                    return;
                go = false;
            }
            JRAI_NOTICE_BLOCK block{};
            const auto start = Clock::now();
            // The span is the whole callback, including the wait for the user-interface thread's
            // handling, which the bench loop's PumpUntil drives.
            answer = task.Callback(JRAI_NOTICE_DONE, &block);
            took = Us(Clock::now() - start);
            done = true;
        }
    });

    std::vector<double> samples;
    for (auto _ : state) {
        // Reset before go is set, so the pump cannot stop on the previous round's true.
        done = false;
        {
            std::lock_guard guard(lock);
            go = true;
        }
        wake.notify_one();
        // Pumping here lets the posted message be handled while the engine thread is inside the
        // callback.
        PumpUntil([&] { return done.load(); });
        // Any nonzero answer marks the run as failed; the sample is still kept.
        if (answer != 0)
            state.SkipWithError("the message was not answered");
        samples.push_back(took);
    }
    {
        std::lock_guard guard(lock);
        quit = true;
    }
    wake.notify_one();
    engine.join();
    task.Abort();
    wrapper.Terminate(1);
    // Percentile takes a fraction: 0.5 for the median, 0.99 for the 99th percentile.
    state.counters["median_us"] = Percentile(samples, 0.5);
    state.counters["p99_us"] = Percentile(samples, 0.99);
    std::printf("task message round trip: median %.1f us, p99 %.1f us (%zu messages)\n",
                Percentile(samples, 0.5), Percentile(samples, 0.99), samples.size());
}
// A fixed 2000 iterations, so the percentiles rest on 2000 round trips.
BENCHMARK(TaskRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Key-pad presses in Record, each echoed by the engine through the key-log output task and
// turned into a record request at the receiver.
void RecordEchoes(benchmark::State& state)
{
    Data data(0);
    Receiver receiver;
    CStateDiagram diagram;
    // With the diagram wired in, each handled task message goes through diagram->Callback.
    receiver.diagram = &diagram;
    const auto ids = CStateDiagram::TaskIds(receiver.Id());
    // The bench needs Start to return 0 and DoAction to return 1, then waits with pumping, up to
    // PumpUntil's 10 s bound, for the state to read STATE_RECORD.
    if (diagram.Start(ids, data.ProjectFile()) != 0 || diagram.DoAction(STATE_RECORD) != 1 ||
        !PumpUntil([&] { return diagram.GetStateID() == STATE_RECORD; })) {
        state.SkipWithError("no recording");
        return;
    }
    const uint8_t keys[] = {0x72, 0x73, 0x63, 0x53, 0x74, 0x64, 0x54, 0x75, 0x65, 0x55};
    int pressed = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        // Presses 49, 99, 149 and so on use 0x11; all others cycle through the ten keys by pressed
        // % 10.
        const uint8_t key = pressed % 50 == 49 ? 0x11 : keys[pressed % 10]; // AC/ON keeps the line short
        // One press is a down followed by an up.
        diagram.MouseOperation(true, key);
        diagram.MouseOperation(false, key);
        ++pressed;
        // Each iteration waits until the receiver has counted this press's record request, so the
        // echoes come one at a time; a missing echo ends the wait only after 10 s.
        PumpUntil([&] { return receiver.recorded.load() >= pressed; });
    }
    // The rate uses wall time over the whole loop, waits included, rather than the library's own
    // timing.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["echoes_per_s"] = double(receiver.recorded.load()) / seconds;
    std::printf("recorded key echoes: %.0f per second (%d keys)\n",
                double(receiver.recorded.load()) / seconds, receiver.recorded.load());
    diagram.Stop();
}
BENCHMARK(RecordEchoes)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Start with a stand-in that boots for 100 ms: the idle report ends the wait at once.
void StartWithBoot(benchmark::State& state)
{
    Data data(100);
    Receiver receiver;
    std::vector<double> samples;
    for (auto _ : state) {
        // A fresh diagram each iteration, so every Start runs against the same data from scratch.
        CStateDiagram diagram;
        const auto ids = CStateDiagram::TaskIds(receiver.Id());
        const auto start = Clock::now();
        const uint32_t result = diagram.Start(ids, data.ProjectFile());
        const auto elapsed = Clock::now() - start;
        // With manual time only Start's span is reported; the idle wait below is left out.
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        if (result != 0) {
            state.SkipWithError("Start failed");
            break;
        }
        // Microseconds divided by 1000 give milliseconds, e.g. 104200 us becomes 104.2 ms.
        samples.push_back(Us(elapsed) / 1000.0);
        // Before the next iteration, waits with pumping until WaitIdle(0) reports idle; the
        // diagram is destroyed at the end of the iteration after that.
        PumpUntil([] { return jorn::control::WaitIdle(0); });
    }
    state.counters["median_ms"] = Percentile(samples, 0.5);
    // A fraction of 1.0 gives the largest sample.
    std::printf("Start with a 100 ms boot: median %.1f ms, longest %.1f ms (%zu starts)\n",
                Percentile(samples, 0.5), Percentile(samples, 1.0), samples.size());
}
BENCHMARK(StartWithBoot)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
