// The folder copy as start-up uses it: the keep pass of every normal start over a filled
// tree of 2,000 files (the aim: under 50 ms), and an overwrite of 200 MB set against a
// plain "cp -r" of the same tree (the aim: at most 1.5 times its time). RZ_BENCH_COPY_MB
// changes the size of the second.
#include "Parvel.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// folders x files of the given size below root.
bool MakeTree(const QString& root, int folders, int files, qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 131 + 7);
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/F%1").arg(f);
        if (!QDir().mkpath(folder))
            return false;
        for (int i = 0; i < files; ++i) {
            if (!WriteFile(folder + QStringLiteral("/file%1.mem").arg(i), bytes))
                return false;
        }
    }
    return true;
}

void BM_KeepPassOverFilledTree(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray src = (dir.path() + "/installed").toUtf8();
    const QByteArray dst = (dir.path() + "/user").toUtf8();
    if (!MakeTree(QString::fromUtf8(src), 20, 100, 512) ||
        !CheckAndCopyFile(dst.constData(), src.constData(), "*.*", true, false)) {
        state.SkipWithError("could not build the trees");
        return;
    }
    for (auto _ : state) {
        if (!CheckAndCopyFile(dst.constData(), src.constData(), "*.*", true, true))
            state.SkipWithError("the keep pass failed");
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_KeepPassOverFilledTree)->Unit(benchmark::kMillisecond);

void BM_OverwriteAgainstCp(benchmark::State& state)
{
    const char* setting = std::getenv("RZ_BENCH_COPY_MB");
    const int megabytes = setting ? std::max(1, std::atoi(setting)) : 200;
    QTemporaryDir dir;
    const QString src = dir.path() + "/installed";
    const QByteArray dst = (dir.path() + "/user").toUtf8();
    const QString cpTarget = dir.path() + "/by-cp";
    // 4 MiB files in 5 folders.
    const int files = std::max(1, megabytes / 4);
    if (!MakeTree(src, 5, (files + 4) / 5, 4 << 20)) {
        state.SkipWithError("could not build the source tree");
        return;
    }
    double ours = 0, cp = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!CheckAndCopyFile(dst.constData(), src.toUtf8().constData(), "*.*", true, false))
            state.SkipWithError("the copy failed");
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        ours += seconds;

        state.PauseTiming();
        QDir(cpTarget).removeRecursively();
        QProcess process;
        timer.restart();
        process.start(QStringLiteral("cp"), {QStringLiteral("-r"), src, cpTarget});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("cp failed");
        cp += timer.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["cp_ms"] = benchmark::Counter(cp * 1000 / double(state.iterations()));
    state.counters["ratio_to_cp"] = benchmark::Counter(cp > 0 ? ours / cp : 0);
    state.SetBytesProcessed(state.iterations() * int64_t(files) * (4 << 20));
}
BENCHMARK(BM_OverwriteAgainstCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
