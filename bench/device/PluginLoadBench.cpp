// From loading the plug-in to both bars at size 1, as the program starts: load the
// library, create the device (its key-top fonts registered with it), build the key pad
// and the screen bar, and show them. Between rounds the fonts and decoded pictures are dropped, so
// every round pays what the first start pays.
#include "BenchApplication.h"
#include "RZDevice.h"
#include "RZDialogBar.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"

#include <QFontDatabase>
#include <QMainWindow>
#include <QPixmapCache>
#include <dlfcn.h>

namespace {

void BM_LoadPluginAndBuildBars(benchmark::State& state)
{
    FixedScreenMetrics screen(1920, 1080);
    ScopedScreenMetrics screenScope(screen);
    QMainWindow window;
    for (auto _ : state) {
        void* library = dlopen(RZ_LUMBRA_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError(dlerror());
            return;
        }
        auto create = reinterpret_cast<CRZDevice* (*)()>(dlsym(library, "CreateCRZDevice"));
        auto destroy = reinterpret_cast<void (*)(CRZDevice*)>(dlsym(library, "DeleteCRZDevice"));
        CRZDevice* device = create();
        auto* keyBar = new CRZDialogBar;
        auto* lcdBar = new CRZDialogBar;
        device->CreateKeyBar(keyBar, &window, WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, 10000, 1);
        device->CreateLCDBar(lcdBar, &window, 1);
        device->SetLCDSize(lcdBar, 1);
        // On the screen: the skins are decoded and both bars painted once.
        window.show();
        keyBar->GetContent()->repaint();
        lcdBar->GetContent()->repaint();
        benchmark::DoNotOptimize(keyBar->GetCurrentSize());

        state.PauseTiming();
        window.hide();
        destroy(device);
        delete keyBar;
        delete lcdBar;
        dlclose(library);
        QFontDatabase::removeAllApplicationFonts();
        qApp->setProperty("lumbraKeyFontsRegistered", QVariant());
        QPixmapCache::clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPluginAndBuildBars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithApplication(argc, argv);
}
