// Ini reading: loading a 1 MiB file from disk, and single lookups in it.
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// About 1 MiB in the shape of the function-name tables and the engine's project files:
// numbered keys, quoted values, lists with commas, comments.
QByteArray MakeIniText()
{
    // Whole sections of 120 keys are added until the text reaches 1 MiB, so the last section
    // always ends complete and the size lands slightly above 1 << 20.
    QByteArray text = "; generated for measuring\r\n";
    int section = 0;
    while (text.size() < (1 << 20)) {
        text += "[Section" + QByteArray::number(section++) + "]\r\n";
        for (int key = 0; key < 120; ++key) {
            text += "  Key" + QByteArray::number(key) + " = ";
            // key % 4 picks the value's form: 0 a decimal key * 37 (Key4 = 148), 1 a quoted
            // string, 2 a comma list, 3 hex with a 0x prefix (Key7 = 0x7).
            switch (key % 4) {
            case 0:
                text += QByteArray::number(key * 37);
                break;
            case 1:
                text += "\"Quoted value " + QByteArray::number(key) + "\"";
                break;
            case 2:
                text += "1,2,3,4,5," + QByteArray::number(key);
                break;
            default:
                text += "0x" + QByteArray::number(key, 16);
                break;
            }
            text += "\r\n";
        }
    }
    return text;
}

// Writes the generated text once into a temporary folder and aborts the whole program if the
// folder is invalid or the write falls short, since no benchmark can run without the file.
class IniFixture {
public:
    IniFixture()
    {
        if (!m_dir.isValid())
            std::abort();
        m_path = m_dir.filePath(QStringLiteral("bench.ini"));
        QFile file(m_path);
        // write returns the bytes written, so anything under 1 MiB counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeIniText()) < (1 << 20))
            std::abort();
    }
    const QString& Path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

const IniFixture& Fixture()
{
    // Function-local static: built on first use and shared by all three benchmarks; its folder is
    // removed at program exit.
    static const IniFixture fixture;
    return fixture;
}

void BM_LoadOneMebibyteFile(benchmark::State& state)
{
    const QString& path = Fixture().Path();
    for (auto _ : state) {
        IniFile ini;
        if (!ini.Load(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(ini);
    }
    // Bytes per iteration come from the file's size on disk, so the report shows throughput.
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_LoadOneMebibyteFile)->Unit(benchmark::kMillisecond);

void BM_GetString(benchmark::State& state)
{
    IniFile ini;
    if (!ini.Load(Fixture().Path()))
        state.SkipWithError("load failed");
    // Spelled differently from the file, as callers do.
    const QString section = QStringLiteral("SECTION100");
    // Key61 holds the quoted form, since 61 % 4 == 1.
    const QString key = QStringLiteral("key61");
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.GetString(section, key, QString(), 80));
}
BENCHMARK(BM_GetString);

void BM_GetInt(benchmark::State& state)
{
    IniFile ini;
    if (!ini.Load(Fixture().Path()))
        state.SkipWithError("load failed");
    const QString section = QStringLiteral("Section150");
    // Key103 holds the 0x form, since 103 % 4 == 3.
    const QString key = QStringLiteral("Key103");
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.GetInt(section, key, -1));
}
BENCHMARK(BM_GetInt);

} // namespace

// BENCHMARK_MAIN supplies main; no Qt application object is created.
BENCHMARK_MAIN();
