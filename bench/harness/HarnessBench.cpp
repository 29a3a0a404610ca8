// The automatic test harness's own costs, on the real main window offscreen:
// - the import of generated test logs of 1,000 and 10,000 lines (a key a line, a check
//   key every 20th line): goal at most 1 ms a line at 10,000 lines, and a cost per line
//   at 10,000 lines within 1.5 times that at 1,000;
// - one screen check's file work: the received picture written through the atomic save,
//   then compared with an equal expected picture: goal median at most 1 ms (in a memory
//   folder; in the temporary folder the save's sync to disk comes on top, and on a busy
//   disk it is what counts);
// - one answer match against 10,000 expected lines, the id's line last: goal median at
//   most 200 us;
// - the batch guard of a list of 800, 1,600 and 6,400 logs in one folder, each with its
//   expected answers and a screen: goal at most 1 s at 1,600 logs, and a cost per log at
//   6,400 within 1.5 times that at 1,600.
// The suite's smoke run imports the 1,000-line log only (TAVRIN_BENCH_IMPORT_MAX_LINES).
#include "../BenchMainWindow.h"
#include "../Percentile.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TestHarnessFiles.h"
#include "mainframe/TestHarnessRunner.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The main window in test mode with the program's document templates, in a private home.
// The import needs no calculator, so the engine is not started.
class Bench {
public:
    Bench()
    {
        bench::UsePrivateHome(m_home.path(), {"logs"});
        InstallEnglishTexts();
        m_app = bench::MakeLumbraApp();
        m_app->GetAppParams().m_ConstParams.m_nModeFlag = CMainFrame::MODEFLAG_AUTOTEST;
        m_frame = std::make_unique<CMainFrame>(&m_app->GetStateDiagram(), &m_app->GetAppParams());
        if (m_frame->OnCreate() != 0)
            return;
        m_app->RegisterDocumentTemplates();
        m_frame->resize(900, 700);
        m_frame->show();
        m_ok = true;
    }

    ~Bench()
    {
        m_app->CloseAllDocuments();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::EndMainWindow(m_app, m_frame);
    }

    bool ok() const { return m_ok; }
    CMainFrame& frame() { return *m_frame; }
    QString Path(const QString& name) const { return m_home.path() + QStringLiteral("/logs/") + name; }

private:
    QTemporaryDir m_home;
    AnsweringBoxes m_boxes{AnsweringBoxes::Log::KeepAndPrint}; // no box waits for a person
    std::unique_ptr<CRZ608App> m_app;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_ok = false;
};

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// 1 + 2 EXE over and over, a check key every 20th line.
QByteArray GeneratedLog(int lines)
{
    static const char* const kKeys[] = {"[1]\r\n", "[+]\r\n", "[2]\r\n", "[EXE]\r\n"};
    QByteArray log;
    for (int i = 0; i < lines; ++i) {
        if (i % 20 == 19)
            log += "[Cap.Ans." + QByteArray::number(i % 10000) + "]\r\n";
        else
            log += kKeys[i % 4];
    }
    return log;
}

std::map<int64_t, double> g_msPerLine;

void Import(benchmark::State& state)
{
    const int lines = int(state.range(0));
    bool limited = false;
    const int maxLines = qEnvironmentVariableIntValue("TAVRIN_BENCH_IMPORT_MAX_LINES", &limited);
    if (limited && lines > maxLines) {
        state.SkipWithError("skipped: above TAVRIN_BENCH_IMPORT_MAX_LINES");
        return;
    }
    double ms = 0;
    for (auto _ : state) {
        Bench bench;
        const QString path = bench.Path(QStringLiteral("generated.log"));
        if (!bench.ok() || !WriteFile(path, GeneratedLog(lines))) {
            state.SkipWithError("the bench could not start");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const bool imported = bench.frame().Harness().TF_ImportTestLog(path);
        ms = double(clock.nsecsElapsed()) / 1e6;
        CTestKeyLogView* view = bench.frame().GetKeyLogView();
        if (!imported || !view || view->CollectKeyPositions() != lines) {
            state.SkipWithError("the import did not bring every key in");
            return;
        }
    }
    const double perLine = ms / lines;
    g_msPerLine[lines] = perLine;
    state.counters["ms_per_line"] = perLine;
    std::printf("%6d lines: import %.0f ms, %.3f ms a line (goal <= 1 at 10,000)\n", lines, ms, perLine);
    if (g_msPerLine.count(1000) && lines == 10000)
        std::printf("cost a line at 10,000 / at 1,000 lines: %.2f (goal <= 1.5)\n",
                    perLine / g_msPerLine[1000]);
}

// In the temporary folder (the atomic save's sync to disk included), or in a memory
// folder (/dev/shm) where the file work alone counts.
void ScreenCheck(benchmark::State& state)
{
    const bool memory = state.range(0) == 1;
    if (memory && !QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        state.SkipWithError("skipped: no memory folder");
        return;
    }
    Bench bench;
    QTemporaryDir folder(memory ? QStringLiteral("/dev/shm/harness_bench-XXXXXX") : QString());
    if (!bench.ok() || !folder.isValid()) {
        state.SkipWithError("the bench could not start");
        return;
    }
    QByteArray image(TestHarness::kLcdImageSize, '\0');
    for (int i = 0; i < image.size(); i += 7)
        image[i] = char(0x5A);
    const QString expected = folder.filePath(QStringLiteral("screen_0001.bmp"));
    const QString received = folder.filePath(QStringLiteral("screen_replay_0001.bmp"));
    const QString diff = folder.filePath(QStringLiteral("screen_error_0001.bmp"));
    WriteFile(expected, TestHarness::LcdImageToBmp(image));
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool written = bench.frame().Harness().TF_WriteLcdBmp(received, image);
        const int compared = bench.frame().Harness().TF_CompareFiles(expected, received, diff);
        samples.push_back(double(clock.nsecsElapsed()) / 1e3);
        if (!written || compared != TestHarness::CompareEqual) {
            state.SkipWithError("the screen check did not find equal pictures");
            return;
        }
    }
    const double median = Median(samples);
    state.counters["median_us"] = median;
    std::printf("screen check (%s): median %.0f us (goal <= 1000)\n",
                memory ? "memory folder" : "temporary folder, synced to disk", median);
}

void MatchAnswer(benchmark::State& state)
{
    QList<QByteArray> expected;
    for (int i = 0; i < 10000; ++i)
        expected.append("Ans" + QByteArray::number(i).rightJustified(4, '0') + "\tR\t" +
                        QByteArray::number(i) + '\t');
    const QString id = QStringLiteral("9999");
    const QByteArray received = TestHarness::AnswerLine(id, "R", "9999", "");
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TestHarness::AnswerMatch match = TestHarness::MatchAnswer(expected, received, id);
        samples.push_back(double(clock.nsecsElapsed()) / 1e3);
        if (match != TestHarness::AnswerMatch::Ok) {
            state.SkipWithError("the answer did not match");
            return;
        }
    }
    const double median = Median(samples);
    state.counters["median_us"] = median;
    std::printf("answer match against 10,000 lines: median %.1f us (goal <= 200)\n", median);
}

std::map<int64_t, double> g_guardMsPerLog;

void BatchGuard(benchmark::State& state)
{
    const int logs = int(state.range(0));
    QTemporaryDir folder;
    QStringList batch;
    for (int i = 0; i < logs && folder.isValid(); ++i) {
        const QString base = folder.filePath(QStringLiteral("calc%1").arg(i, 5, 10, QLatin1Char('0')));
        batch.append(base + QStringLiteral(".log"));
        WriteFile(batch.back(), GeneratedLog(20));
        WriteFile(TestHarness::ExpectedAnswersPath(base), "Ans19\tR\t3\t\r\n");
        WriteFile(TestHarness::ExpectedScreenPath(base, QStringLiteral("19")),
                  QByteArray(TestHarness::kScreenBmpSize, '\0'));
    }
    const QString list = folder.filePath(QStringLiteral("all.lst"));
    if (!folder.isValid() || !WriteFile(list, batch.join(QLatin1Char('\n')).toUtf8())) {
        state.SkipWithError("the logs could not be written");
        return;
    }
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const TestHarness::BatchGuard guard(batch, list);
        ms = double(clock.nsecsElapsed()) / 1e6;
        for (int i = 0; i < logs; ++i) {
            if (guard.Clash(i).kind != TestHarness::BatchClash::Kind::None) {
                state.SkipWithError("a log of the batch clashed");
                return;
            }
        }
    }
    g_guardMsPerLog[logs] = ms / logs;
    state.counters["ms"] = ms;
    std::printf("batch guard of %d logs: %.0f ms (goal <= 1000 at 1,600)\n", logs, ms);
    if (g_guardMsPerLog.count(1600) && logs == 6400)
        std::printf("cost a log at 6,400 / at 1,600 logs: %.2f (goal <= 1.5)\n",
                    g_guardMsPerLog[6400] / g_guardMsPerLog[1600]);
}

} // namespace

BENCHMARK(Import)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenCheck)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatchAnswer)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BatchGuard)->Arg(800)->Arg(1600)->Arg(6400)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The debug log stays off: its lines are not part of the figures.
    AppDebugLogOwner log;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
