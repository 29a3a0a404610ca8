// A capture with its outline at zoom 5 (660 x 340) saved as JPEG at quality 81 through
// the picture document (OnNewDocument, then OnSaveDocument("x.jpg")), against cjpeg
// -quality 81 writing the same pixels from a PPM, run as a separate process (argument
// list, no shell). Runs alternate, each in a fresh folder under /dev/shm when there is
// one (no disk syncs in the figure), else the temporary folder.
//
// The save's figure includes cjpeg's process start, most of its time, as a user running
// it would see it; encode_ms is our JPEG encoding alone (the block into memory).
//
// The encoder's own figure (EncoderAgainstCjpeg): our encoder and cjpeg each encode the
// capture and the capture tiled to 3960 x 3400; the difference of the two times is the
// encoding of the extra pixels alone, cjpeg's process start and file reading cancelling
// out. Goal: encoder_ratio (ours / cjpeg's) at most 1.2; both write the same bytes.
#include "../BenchMainWindow.h"
#include "../Percentile.h"
#include "CopyTree.h"
#include "JornControl.h"
#include "MessageBoxes.h"
#include "NextTurnTimerHost.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/MainFrame.h"
#include "messages/EnglishTexts.h"
#include "picture/CTestBitmapDoc.h"
#include "picture/JpegWriter.h"
#include "picture/PackedDib.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The main window on the stand-in engine, its screen showing a sum, in a private home.
class Bench {
public:
    Bench()
    {
        bench::UsePrivateHome(m_home.path());
        InstallEnglishTexts();
        jorn::control::Reset();

        m_app = bench::MakeLumbraApp();
        CRZ608_SaveParams& saved = m_app->GetAppParams().m_SaveParams;
        saved.m_nCaptureLCDOutsideLine = 1;
        saved.m_nCaptureLCDBitmapSize = 5;
        saved.m_nJpegCompressPercentage = 81;
        if (!bench::StartOnStandInEngine(*m_app, m_frame, m_home.path()))
            return;
        // Something on the screen: 1 + 2 EXE, pressed as the key pad's buttons do.
        for (LPARAM button : {10115, 10067, 10099, 10050}) {
            m_frame->OnKeyEvent(0x10001, button);
            m_frame->OnKeyEvent(0x10000, button);
            Pump([] { return jorn::control::WaitIdle(0); }, 5000);
        }
        m_ok = true;
    }

    ~Bench() { bench::EndMainWindow(m_app, m_frame); }

    bool ok() const { return m_ok; }

    static bool Pump(const std::function<bool()>& done, int boundMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > boundMs)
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
    bool m_ok = false;
};

QString RunRoot()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// Our JPEG encoding alone: the packed block into memory.
double EncodeMs(const std::vector<uint8_t>& block)
{
    char* data = nullptr;
    size_t size = 0;
    QElapsedTimer clock;
    clock.start();
    FILE* stream = open_memstream(&data, &size);
    WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(block.data()), 81, false, stream);
    std::fclose(stream);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::free(data);
    return ms;
}

// cjpeg's time for one picture, its process start and reading included; negative when it
// failed.
double CjpegMs(const QString& cjpeg, const QString& ppm, const QString& jpeg)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(cjpeg, {QStringLiteral("-quality"), QStringLiteral("81"), QStringLiteral("-outfile"), jpeg, ppm});
    const bool finished = process.waitForFinished(60000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return finished && process.exitCode() == 0 ? ms : -1;
}

// cjpeg's path; empty, with the benchmark skipped, when it is not installed.
QString FindCjpeg(benchmark::State& state)
{
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    if (cjpeg.isEmpty())
        state.SkipWithError("cjpeg is not installed (libjpeg-turbo-progs)");
    return cjpeg;
}

// TAVRIN_BENCH_JPEG_RUNS, or the benchmark's own count.
int RunCount(int fallback)
{
    bool given = false;
    const int runs = std::max(1, qEnvironmentVariableIntValue("TAVRIN_BENCH_JPEG_RUNS", &given));
    return given ? runs : fallback;
}

void CaptureJpeg(benchmark::State& state)
{
    const QString cjpeg = FindCjpeg(state);
    if (cjpeg.isEmpty())
        return;
    const int count = RunCount(200);
    std::vector<double> ours, theirs, encode;
    qint64 ourBytes = 0, theirBytes = 0;
    for (auto _ : state) {
        Bench bench;
        if (!bench.ok()) {
            state.SkipWithError("the main window and the engine could not start");
            return;
        }
        for (int run = 0; run < count; ++run) {
            QTemporaryDir folder(RunRoot() + QStringLiteral("/picture_bench_XXXXXX"));
            const QString mine = folder.filePath(QStringLiteral("x.jpg"));
            CTestBitmapDoc document;
            QElapsedTimer clock;
            clock.start();
            const bool saved = document.OnNewDocument() && document.OnSaveDocument(mine);
            ours.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!saved || document.GetPictureSize() != QSize(132, 68)) {
                state.SkipWithError("the capture was not saved");
                return;
            }
            const QImage zoomed = document.CreateZoomedBitmap();
            encode.push_back(EncodeMs(BuildPackedDib(zoomed, 24)));
            const QString ppm = folder.filePath(QStringLiteral("same.ppm"));
            const QString other = folder.filePath(QStringLiteral("y.jpg"));
            if (!zoomed.save(ppm, "PPM")) {
                state.SkipWithError("the PPM could not be written");
                return;
            }
            theirs.push_back(CjpegMs(cjpeg, ppm, other));
            if (theirs.back() < 0) {
                state.SkipWithError("cjpeg failed");
                return;
            }
            ourBytes = QFileInfo(mine).size();
            theirBytes = QFileInfo(other).size();
        }
    }
    const double ourMedian = Median(ours);
    const double theirMedian = Median(theirs);
    state.counters["ours_ms"] = ourMedian;
    state.counters["cjpeg_ms"] = theirMedian;
    state.counters["ratio_to_cjpeg"] = theirMedian > 0 ? ourMedian / theirMedian : 0;
    state.counters["encode_ms"] = Median(encode);
    state.counters["our_bytes"] = double(ourBytes);
    state.counters["cjpeg_bytes"] = double(theirBytes);
    std::printf("%d runs: ours %.2f ms (encoding %.2f ms), cjpeg %.2f ms, ratio_to_cjpeg %.2f (goal <= 1.2); "
                "files %lld and %lld bytes\n",
                count, ourMedian, Median(encode), theirMedian, theirMedian > 0 ? ourMedian / theirMedian : 0,
                (long long)ourBytes, (long long)theirBytes);
}

// Our encoder's output of a packed block, in memory.
QByteArray EncodeToMemory(const std::vector<uint8_t>& block)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    WriteJpegFile(reinterpret_cast<const BITMAPINFO*>(block.data()), 81, false, stream);
    std::fclose(stream);
    QByteArray bytes(data, qsizetype(size));
    std::free(data);
    return bytes;
}

// The capture tiled over a large picture.
QImage Tiled(const QImage& capture, int across, int down)
{
    const QImage tile = capture.convertToFormat(QImage::Format_RGB32);
    QImage large(tile.width() * across, tile.height() * down, QImage::Format_RGB32);
    QPainter painter(&large);
    painter.drawTiledPixmap(large.rect(), QPixmap::fromImage(tile));
    return large;
}

void EncoderAgainstCjpeg(benchmark::State& state)
{
    const QString cjpeg = FindCjpeg(state);
    if (cjpeg.isEmpty())
        return;
    const int count = RunCount(20);
    std::vector<double> ours, theirs;
    bool same = false;
    for (auto _ : state) {
        QImage small;
        {
            Bench bench;
            CTestBitmapDoc document;
            if (!bench.ok() || !document.OnNewDocument()) {
                state.SkipWithError("no capture");
                return;
            }
            small = document.CreateZoomedBitmap().convertToFormat(QImage::Format_RGB32);
        }
        const QImage large = Tiled(small, 6, 10);
        const std::vector<uint8_t> smallBlock = BuildPackedDib(small, 24);
        const std::vector<uint8_t> largeBlock = BuildPackedDib(large, 24);
        QTemporaryDir folder(RunRoot() + QStringLiteral("/picture_bench_XXXXXX"));
        const QString smallPpm = folder.filePath(QStringLiteral("small.ppm"));
        const QString largePpm = folder.filePath(QStringLiteral("large.ppm"));
        const QString out = folder.filePath(QStringLiteral("out.jpg"));
        if (!small.save(smallPpm, "PPM") || !large.save(largePpm, "PPM")) {
            state.SkipWithError("the PPM could not be written");
            return;
        }
        for (int run = 0; run < count; ++run) {
            ours.push_back(EncodeMs(largeBlock) - EncodeMs(smallBlock));
            const double theirSmall = CjpegMs(cjpeg, smallPpm, out);
            const double theirLarge = CjpegMs(cjpeg, largePpm, out);
            if (theirSmall < 0 || theirLarge < 0) {
                state.SkipWithError("cjpeg failed");
                return;
            }
            theirs.push_back(theirLarge - theirSmall);
        }
        QFile written(out);
        same = written.open(QIODevice::ReadOnly) && written.readAll() == EncodeToMemory(largeBlock);
    }
    const double ratio = Median(theirs) > 0 ? Median(ours) / Median(theirs) : 0;
    state.counters["our_encoding_ms"] = Median(ours);
    state.counters["cjpeg_encoding_ms"] = Median(theirs);
    state.counters["encoder_ratio"] = ratio;
    state.counters["same_bytes"] = same ? 1 : 0;
    std::printf("encoding 3960 x 3400 less 660 x 340 pixels, %d runs: ours %.2f ms, cjpeg %.2f ms, ratio %.2f "
                "(goal <= 1.2); %s\n",
                count, Median(ours), Median(theirs), ratio, same ? "the same bytes" : "the files differ");
}

} // namespace

BENCHMARK(CaptureJpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EncoderAgainstCjpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
