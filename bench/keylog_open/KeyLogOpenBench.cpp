// Opening a large key log: a 1 MB file of 100 records holding 50,000 keys in several
// key faces, about 50 keys to a paragraph between comment text. Timed from the open
// command until the view has laid out the current record; the resident memory the
// whole run needed beyond what it had before is reported too. Also: saving that key
// log, opening a record of 10,000 keys in one paragraph, and a record of 20,000 to
// 200,000 keys in one row against the same keys in rows of 60 (goals: one row within
// twice the rows of 60 at every size, each size within 2.2 times the one before it).
#include "KeyLogViewBench.h"
#include "ResidentMemory.h"
#include "app/DocumentTemplates.h"
#include "documents/CRZDocManager.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "messages/EnglishTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// About 600 bytes of notes after each paragraph of keys, as people annotate key logs.
QByteArray Comment(int line)
{
    QByteArray text = "Line " + QByteArray::number(line) + ": ";
    while (text.size() < 600)
        text += "store the result in A, then recall it for the next step; ";
    return text;
}

QByteArray RecordRtf(int keys, int keysPerParagraph, bool comments = true)
{
    static const char* const kKeys[] = {"\\f1 O", "\\f1\\'a4", "\\f2 A", "\\f2\\'8b", "\\f3 z", "\\f4\\'e1"};
    QByteArray body;
    for (int i = 0; i < keys; ++i) {
        body += kKeys[i % 6];
        if (i % keysPerParagraph == keysPerParagraph - 1)
            body += comments ? "\\f0  " + Comment(i) + "\\par\r\n" : QByteArray("\\par\r\n");
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
           "{\\f1\\fnil\\fcharset0 DZW01;}{\\f2\\fnil\\fcharset0 DZW02;}{\\f3\\fnil\\fcharset0 DZW03;}"
           "{\\f4\\fnil\\fcharset0 DZW04;}}\r\n{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
           "\\viewkind4\\uc1\\pard\\cf1\\f0\\fs48 " +
           body + "\\par\r\n}\r\n";
}

QByteArray KeyLogFile(int records, int keysPerRecord, int keysPerParagraph, bool comments = true)
{
    KeyLogHeader header;
    header.signature = KeyLogHeader::SignatureField();
    header.version = KeyLogHeader::VersionField();
    KeyLogHeader::SetField(header.modelTitle, "Lumbra");
    KeyLogHeader::SetField(header.osVersion, "01.40.0200");
    header.recordCount = records;
    header.currentRecord = records / 2;
    header.placement = WindowPlacement{44, 0, 1, 0, 0, 0, 0, 0, 0, 600, 400};
    const auto bytes = header.ToBytes();
    QByteArray file(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const QByteArray text = RecordRtf(keysPerRecord, keysPerParagraph, comments);
    for (int i = 0; i < records; ++i) {
        QByteArray name = "Data" + QByteArray::number(i + 1);
        name.resize(256, '\0');
        file += name;
        const uint32_t n = uint32_t(text.size());
        const char length[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        file += QByteArray(length, 4) + text;
    }
    return file;
}

struct Bench {
    Bench()
    {
        InstallEnglishTexts();
        // With the device, its key-top faces are the fonts the keys are laid out in.
        host = std::make_unique<LumbraBenchHost>();
        manager = std::make_unique<CRZDocManager>();
        RegisterDocTemplates(*manager, {});
        large = Write("large.v1k", KeyLogFile(100, 500, 50));
        longParagraph = Write("long.v1k", KeyLogFile(1, 10000, 10000));
    }

    QString Write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    CTestKeyLogDoc* OpenAndLayOut(const QString& path)
    {
        auto* document = dynamic_cast<CTestKeyLogDoc*>(manager->OpenDocumentFile(path));
        if (document)
            document->GetKeyLogView()->document()->documentLayout()->documentSize();
        return document;
    }

    static void Close(CTestKeyLogDoc* document)
    {
        if (document)
            document->OnCloseDocument();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ~Bench()
    {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
    }

    AnsweringBoxes boxes{AnsweringBoxes::Log::Count};
    QTemporaryDir dir;
    std::unique_ptr<LumbraBenchHost> host;
    std::unique_ptr<CRZDocManager> manager;
    QString large;
    QString longParagraph;
};

std::unique_ptr<Bench>& BenchHolder()
{
    static std::unique_ptr<Bench> bench;
    return bench;
}

Bench& TheBench()
{
    if (!BenchHolder())
        BenchHolder() = std::make_unique<Bench>();
    return *BenchHolder();
}

// Opens the key log and lays it out once an iteration, closing it outside the clock.
void TimeOpens(benchmark::State& state, Bench& bench, const QString& path)
{
    for (auto _ : state) {
        CTestKeyLogDoc* document = bench.OpenAndLayOut(path);
        state.PauseTiming();
        if (!document) {
            state.SkipWithError("the key log did not open");
            return;
        }
        Bench::Close(document);
        state.ResumeTiming();
    }
}

void BM_OpenLargeKeyLog(benchmark::State& state)
{
    Bench& bench = TheBench();
    const long before = StatusKb("VmRSS");
    // Starts the high-water mark afresh, so only the opens count.
    std::ofstream("/proc/self/clear_refs") << "5";
    TimeOpens(state, bench, bench.large);
    state.counters["file_MB"] = double(QFile(bench.large).size()) / (1024 * 1024);
    state.counters["rss_growth_kB"] = double(StatusKb("VmHWM") - before);
}

void BM_SaveLargeKeyLog(benchmark::State& state)
{
    Bench& bench = TheBench();
    CTestKeyLogDoc* document = bench.OpenAndLayOut(bench.large);
    if (!document) {
        state.SkipWithError("the key log did not open");
        return;
    }
    const QString target = bench.dir.filePath("saved.v1k");
    for (auto _ : state) {
        if (!document->DoSave(target, false))
            state.SkipWithError("the save failed");
    }
    Bench::Close(document);
}

void BM_OpenLongParagraph(benchmark::State& state)
{
    Bench& bench = TheBench();
    TimeOpens(state, bench, bench.longParagraph);
}

// A record of keys only: one row (a second argument of 0) or rows of that many keys.
void BM_OpenRow(benchmark::State& state)
{
    Bench& bench = TheBench();
    const int keys = int(state.range(0));
    const int perRow = state.range(1) ? int(state.range(1)) : keys;
    const QString path = bench.Write(qPrintable(QStringLiteral("row%1_%2.v1k").arg(keys).arg(perRow)),
                                     KeyLogFile(1, keys, perRow, false));
    TimeOpens(state, bench, path);
    state.counters["keys"] = keys;
}

} // namespace

BENCHMARK(BM_OpenRow)
    ->Apply(KeyRows)
    ->ArgNames({"keys", "row"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenLargeKeyLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveLargeKeyLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenLongParagraph)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The documents and windows go before the application does.
    BenchHolder().reset();
    return 0;
}
