// Key latency of the stand-in engine, measured from the return of the key request:
// when the new frame is published, and when the screen window is invalidated. Also the
// cost of a 640 x 320 PAINT into an image.
//
// The engine sends at most one invalidation per 16 ms (changes in between go out together,
// the first after a quiet spell at once). Each press here comes as soon as the last one's
// invalidation went out, so it waits out the rest of the 16 ms: the invalidation figure is
// that throttle, not a latency of the engine's.
#include "../Percentile.h"
#include "HandleTable.h"
#include "JornAppIF.h"
#include "JornControl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every engine notice with 0 without reading it; the benchmark reads the engine's state
// through jorn::control instead.
uint32_t OnNotice(uint32_t, JRAI_NOTICE_BLOCK*, void*)
{
    return 0;
}

class Session {
public:
    bool Start()
    {
        if (!m_dir.isValid())
            return false;
        const QString installed = QStringLiteral(JORN_BENCH_INSTALLED_DATA);
        // Copies every installed file into the temporary folder under the same relative path. For
        // example, installed "/d" and source "/d/a/b.mem" give target "<tmp>/a/b.mem".
        QDirIterator it(installed, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.path() + source.mid(installed.size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(source, target);
        }
        QFile project(m_dir.path() + "/TM214.dlp");
        if (!project.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        project.write("[Project]\nFormat=JornStandIn 1\nModelFile=TM214.dlm\nRamImage=Qelvo2RAM.mem\n"
                      "CpuImage=Qelvo2RAMCPU.mem\n[Calculator]\nBootMs=0\nComputeMs=0\n");
        project.close();
        const QByteArray path = project.fileName().toUtf8();
        jorn::control::Record(true); // the invalidations are read below
        if (JRAI_CreateEmulator("", path.constData(), OnNotice, nullptr, &m_handle, JRAI_ENGINE_CONSTANT,
                                0) != 0)
            return false;
        for (uint32_t id : {2u, 14u})
            JRAI_CreateResidentTask(id, OnNotice, nullptr);
        Key(JRAI_KEY_START, 0, 0);
        uint8_t arm[256] = {};
        JRAI_RequestResidentTask(JRAI_TASK_CHECK, arm, 0);
        // The widget's handle is registered so that the geometry request, and the invalidations
        // recorded later, can name this window. The requested size matches the widget's 128 x 64.
        m_widget.resize(128, 64);
        m_window = HandleTable::Instance().RegisterWindow(&m_widget);
        JRAI_DISPLAY_REQUEST geometry{};
        geometry.command = JRAI_DISPLAY_GEOMETRY;
        geometry.width = 128;
        geometry.height = 64;
        geometry.window = m_window;
        JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &geometry, 0);
        JRAI_DISPLAY_REQUEST run{};
        run.command = JRAI_DISPLAY_RUN;
        JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &run, 0);
        // Start counts as successful only once the engine goes idle. Otherwise the benchmarks
        // skip.
        return jorn::control::WaitIdle(10000);
    }

    void Stop()
    {
        HandleTable::Instance().UnregisterWindow(m_window);
        JRAI_TerminateEmulatorEx(m_handle, JRAI_TERMINATE_DIRECT_NO_SAVE);
    }

    // A key code packs the row in its high nibble and the column in its low one, so 0x72 is row 7,
    // column 2. The benchmark follows each press with code 0 and press 0.
    static void Key(int32_t command, uint8_t code, uint8_t press)
    {
        JRAI_KEY_REQUEST key{};
        key.command = command;
        key.row = code >> 4;
        key.column = code & 0xF;
        key.press = press;
        JRAI_RequestResidentTask(JRAI_TASK_KEY, &key, 0);
    }

private:
    QTemporaryDir m_dir;
    JRAI_HANDLE m_handle = nullptr;
    QWidget m_widget;
    uint32_t m_window = 0;
};

// Clamps negative spans to 0, so a frame published before the key request returned counts as 0 ms.
double Ms(Clock::duration d)
{
    return std::max(0.0, std::chrono::duration<double, std::milli>(d).count());
}

void KeyLatency(benchmark::State& state)
{
    Session session;
    if (!session.Start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    // The digit keys, pressed in turn through i % 10.
    const uint8_t digits[] = {0x72, 0x73, 0x63, 0x53, 0x74, 0x64, 0x54, 0x75, 0x65, 0x55};
    std::vector<double> published, invalidated;
    for (auto _ : state) {
        // Every call makes 1000 presses, and the registration runs exactly one iteration, so each
        // figure comes from about 1000 samples.
        for (int i = 0; i < 1000; ++i) {
            if (i % 200 == 0) {
                Session::Key(JRAI_KEY_PRESS, 0x11, 1); // AC/ON keeps the input line short
                Session::Key(JRAI_KEY_PRESS, 0, 0);
                jorn::control::WaitIdle(5000);
            }
            // The serial is taken before the press, so the wait ends on the frame this press
            // produced.
            const uint64_t serial = jorn::control::Frame().serial;
            Session::Key(JRAI_KEY_PRESS, digits[i % 10], 1);
            const auto returned = Clock::now();
            jorn::control::WaitFrameChange(serial, 5000);
            published.push_back(Ms(jorn::control::Frame().published - returned));
            Session::Key(JRAI_KEY_PRESS, 0, 0);
            jorn::control::WaitIdle(5000);
            const auto invalidations = jorn::control::Invalidations();
            // Walks back from the newest invalidation to the earliest one at or after the press.
            // For example, with the press returning at 10 and invalidations at 5, 12 and 20, the
            // walk passes 20, stops on 12 because 5 is older, and records 2 ms. When none is that
            // late, nothing is recorded, so `invalidated` can hold fewer samples than `published`.
            for (auto it = invalidations.rbegin(); it != invalidations.rend(); ++it) {
                if (it->at < returned)
                    break;
                if (std::next(it) == invalidations.rend() || std::next(it)->at < returned) {
                    invalidated.push_back(Ms(it->at - returned));
                    break;
                }
            }
        }
    }
    // With 1000 samples, the median is sorted index 500 and p99 is index 989 (0.99 × 999 + 0.5 =
    // 989.51, truncated).
    state.counters["published_median_ms"] = Percentile(published, 0.5);
    state.counters["published_p99_ms"] = Percentile(published, 0.99);
    state.counters["invalidated_throttled_median_ms"] = Percentile(invalidated, 0.5);
    state.counters["invalidated_throttled_p99_ms"] = Percentile(invalidated, 0.99);
    std::printf(
        "frame published: median %.3f ms, p99 %.3f ms; window invalidated: median %.3f ms, p99 %.3f ms, "
        "the engine's throttle (one invalidation per 16 ms, which each press, coming right after the last "
        "one's, "
        "waits out) (%zu presses)\n",
        Percentile(published, 0.5), Percentile(published, 0.99), Percentile(invalidated, 0.5),
        Percentile(invalidated, 0.99), published.size());
    session.Stop();
}
BENCHMARK(KeyLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

void Paint(benchmark::State& state)
{
    Session session;
    if (!session.Start()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    const bool fresh = state.range(0) != 0; // a new picture every time, not the cached one
    QImage image(641, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    // Gives the painter an id that the PAINT request carries as its dc. The request stops the
    // engine before this handle and the painter go away.
    ScopedPainterHandle dc(&painter);
    JRAI_DISPLAY_REQUEST paint{};
    paint.command = JRAI_DISPLAY_PAINT;
    paint.height = 320;
    paint.dc = dc.Id();
    int n = 0;
    for (auto _ : state) {
        // With fresh, the width alternates between 640 and 641, so no request repeats the last
        // one. The image is 641 wide so that both widths fit.
        paint.width = fresh ? 640 + (n++ & 1) : 640;
        benchmark::DoNotOptimize(JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &paint, 0));
    }
    session.Stop();
}
// Runs once with fresh 0 and once with fresh 1.
BENCHMARK(Paint)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMicrosecond);

} // namespace
