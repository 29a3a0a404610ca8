// The cost of a line whose category is off (paid by every traced call in a normal run)
// and of a line written to the log file (opened, written and closed per line).
#include "CpxDebugLog.h"
#include "ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_LogCategoryOff(benchmark::State& state)
{
    CpxDebugLog log(LOGTARGET_DEBUGGER | LOGTARGET_FILE, kDebugLogFileName, LOGFLAG_FRAME, LOGFLAG_ENGINECALL,
                    true);
    uint32_t key = 0;
    for (auto _ : state) {
        log.Log("CMainFrame::OnKeyInput( 0x%08x, 0x%08x )\n", key, key + 1);
        benchmark::DoNotOptimize(++key);
    }
}
BENCHMARK(BM_LogCategoryOff);

void BM_LogFileLine(benchmark::State& state)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SetProgramFolderOverride(folder.path());
    {
        CpxDebugLog log(LOGTARGET_FILE, kDebugLogFileName, LOGFLAG_FRAME, LOGFLAG_FRAME, false);
        uint32_t key = 0;
        for (auto _ : state) {
            log.Log("CMainFrame::OnKeyInput( 0x%08x, 0x%08x )\n", key, key + 1);
            ++key;
        }
    }
    SetProgramFolderOverride({});
}
BENCHMARK(BM_LogFileLine);

} // namespace

BENCHMARK_MAIN();
