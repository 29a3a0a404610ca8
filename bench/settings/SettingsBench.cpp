// The user settings' round trip at exit and start: Load plus Save of the model profile,
// and the installation values read at start-up. Target: Load plus Save within 20 ms.
#include "settings/RZ608_Params.h"
#include "SettingsStores.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct SettingsFolder {
    SettingsFolder()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        SetCurrentProfileName("Lumbra");
        // A profile as a user's looks after some use: every setting plus a recent-file list.
        CRZ608_SaveParams params;
        params.Load();
        params.Save();
        ProfileStore store("Lumbra");
        for (int i = 1; i <= 4; ++i)
            store.WriteProfileString("Recent File List", QString("File%1").arg(i),
                                     QString("/home/user/Documents/keylog%1.v1k").arg(i));
        store.Sync();
        QSettings install(QSettings::IniFormat, QSettings::SystemScope, "QELVO", "Tavrin");
        install.setValue("Version/Major", 3);
        install.setValue("Version/Minor", 10);
        install.setValue("Version/ExpressionConversionLanguage", 7);
        install.setValue("ForDebug/LogFlagRead", 0);
        install.setValue("Lumbra/Version/Rom", 2);
    }
    QTemporaryDir dir;
};

void BM_LoadAndSave(benchmark::State& state)
{
    SettingsFolder folder;
    int changed = 0;
    for (auto _ : state) {
        CRZ608_SaveParams params;
        params.Load();
        // A changed value, as after a session, so that the save really writes the file.
        params.m_nPlayingInterval = ++changed % 10;
        if (!params.Save())
            state.SkipWithError("Save failed");
    }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

void BM_ReadInstallationValues(benchmark::State& state)
{
    SettingsFolder folder;
    for (auto _ : state) {
        CRZ608_ConstParams installed;
        installed.ReadRegistry("Tavrin");
        installed.ReadRomVersion("Tavrin", "Lumbra");
        benchmark::DoNotOptimize(installed.m_nRom);
    }
}
BENCHMARK(BM_ReadInstallationValues)->Unit(benchmark::kMicrosecond);

} // namespace
