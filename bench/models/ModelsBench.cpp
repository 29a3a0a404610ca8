// Model list and plug-in: reading a list of 100 models (the aim: under 5 ms), and
// finding, loading and creating the real device as the main window does (under 200 ms).
#include "ProgramFolder.h"
#include "RZDevice.h"
#include "app/RZ608App.h"
#include "mainframe/DeviceFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

void BM_ReadModelList100(benchmark::State& state)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 100; ++i) {
        text += "[Model" + QByteArray::number(i) + "]\r\nPath=Model" + QByteArray::number(i) +
                "\r\nDllName=libMODEL.so\r\nBaseMODEL=" + (i == 50 ? "1" : "0") +
                "\r\nABSMark=1\r\nuserROM=0\r\nPCLang=9\r\n";
    }
    QFile file(dir.filePath(QStringLiteral("ModelData.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("could not write the list");
        return;
    }
    file.close();
    SetProgramFolderOverride(dir.path());
    CRZ608App app;
    for (auto _ : state) {
        std::vector<CalcModelEntry> list;
        QString path;
        if (!app.ReadModelList(list, path) || list.size() != 100)
            state.SkipWithError("the list did not read");
        benchmark::DoNotOptimize(list.data());
    }
    SetProgramFolderOverride({});
}
BENCHMARK(BM_ReadModelList100)->Unit(benchmark::kMicrosecond);

void BM_FindAndCreateDevice(benchmark::State& state)
{
    SetProgramFolderOverride(QStringLiteral(RZ_PROGRAM_DIR));
    for (auto _ : state) {
        std::optional<CDeviceFactory> factory;
        factory.emplace();
        if (!factory->FindDevice(QStringLiteral("Lumbra"))) {
            state.SkipWithError("no plug-in found");
            break;
        }
        CRZDevice* device = factory->CreateDevice(0, 0, 0);
        if (!device) {
            state.SkipWithError("no device");
            break;
        }
        // Deleting and unloading belong to the window's end, not to its creation.
        state.PauseTiming();
        factory->DeleteDevice(device);
        factory.reset();
        state.ResumeTiming();
    }
    SetProgramFolderOverride({});
}
BENCHMARK(BM_FindAndCreateDevice)->Unit(benchmark::kMillisecond);

} // namespace
