// The interface's figures (targets in brackets):
//  - the French module and Qt's French catalogue loaded (20 ms);
//  - one text lookup, median of the repetitions (200 ns);
//  - the French main menu built plus one update of every command (5 ms);
//  - the options sheet built, shown and every page opened, with 20 language files
//    (150 ms);
//  - the about box from construction to its first paint (50 ms).
#include "about/AboutDlg.h"
#include "messages/EnglishTexts.h"
#include "dataexchange/LangManager.h"
#include "../../tests/support/AnsweringBoxes.h"
#include "ProgramFolder.h"
#include "QtTranslation.h"
#include "settings/RZ608_Params.h"
#include "ResourceModule.h"
#include "WinTypes.h"
#include "mainframe/MainFrame.h"
#include "options/Option.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Comes from the build's TAVRIN_BENCH_VESSIL define and is what the first three benchmarks pass to
// LoadLanguageModule.
const QString kVessil = QStringLiteral(TAVRIN_BENCH_VESSIL);

void BM_LoadFrenchModuleAndQtCatalogue(benchmark::State& state)
{
    for (auto _ : state) {
        const bool module = ResourceModule::LoadLanguageModule(kVessil);
        InstallQtTranslation(QStringLiteral("fr"));
        benchmark::DoNotOptimize(module);
        // Removal and unloading are left out of the timing, so each timed iteration starts with no
        // module and no Qt catalogue installed.
        state.PauseTiming();
        RemoveQtTranslation();
        ResourceModule::UnloadLanguageModule();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFrenchModuleAndQtCatalogue)->Unit(benchmark::kMillisecond);

void BM_TextLookup(benchmark::State& state)
{
    InstallEnglishTexts();
    ResourceModule::LoadLanguageModule(kVessil);
    // The five ids are cycled in order, so consecutive lookups use different ids; next wraps back
    // to 0 after the last.
    uint32_t ids[] = {40031, 57345, 45108, 135, 40002};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResourceModule::LoadString(ids[next]));
        next = (next + 1) % std::size(ids);
    }
    ResourceModule::UnloadLanguageModule();
}
// Five repetitions, with only their aggregates reported.
BENCHMARK(BM_TextLookup)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrenchMainMenuAndOneUpdate(benchmark::State& state)
{
    InstallEnglishTexts();
    ResourceModule::LoadLanguageModule(kVessil);
    for (auto _ : state) {
        // A frame made without a state diagram or parameters; only BuildMenus is timed.
        auto frame = std::make_unique<CMainFrame>(nullptr, nullptr);
        frame->BuildMenus(); // ends with one update of every command
        state.PauseTiming();
        // Destroying the frame is kept out of the timing.
        frame.reset();
        state.ResumeTiming();
    }
    ResourceModule::UnloadLanguageModule();
}
BENCHMARK(BM_FrenchMainMenuAndOneUpdate)->Unit(benchmark::kMillisecond);

void BM_OptionsWithTwentyLanguages(benchmark::State& state)
{
    InstallEnglishTexts();
    // Every message box is answered with IDOK, so none waits for a person during the sheet's
    // construction.
    AnsweringBoxes boxes(AnsweringBoxes::Log::Count);
    boxes.AnswerAlways(IDOK);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Tavrin/");
    QDir().mkpath(folder + QStringLiteral("FuncTbl"));
    // Writes twenty language files, lang1.ini to lang20.ini, each with ID set to its number and
    // FontCode set to 0x40 plus it, e.g. lang3.ini gets ID=3 and FontCode=67.
    for (int id = 1; id <= 20; ++id) {
        QFile file(folder + QStringLiteral("FuncTbl/lang%1.ini").arg(id));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("[Language]\nID=%1\nFontCode=%2\n[function]\n0=SUM\n41=.\n")
                       .arg(id)
                       .arg(0x40 + id)
                       .toUtf8());
    }
    // Points the program folder at the temporary tree for the whole benchmark; the empty string
    // afterwards removes the override.
    SetProgramFolderOverride(folder);
    CRZ608_Params params;
    params.m_SaveParams.m_nExpressionConversionLanguage = 9;
    for (auto _ : state) {
        // Reset each iteration, so every sheet starts from a freshly reset LangManager.
        LangManager::ResetForTest();
        {
            // The scope destroys the sheet inside the timed part, so its teardown counts too.
            COption sheet(&params);
            sheet.show();
            for (int page = 0; page < sheet.PageCount(); ++page)
                sheet.SetActivePage(page);
            // One processEvents pass after every page has been opened.
            QCoreApplication::processEvents();
            sheet.reject();
        }
    }
    SetProgramFolderOverride(QString());
}
BENCHMARK(BM_OptionsWithTwentyLanguages)->Unit(benchmark::kMillisecond);

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    // Set by the filter and never reset, which is why each iteration makes a fresh watch.
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Returning false lets every event, paint included, reach the dialog.
        return false;
    }
};

void BM_AboutToFirstPaint(benchmark::State& state)
{
    InstallEnglishTexts();
    for (auto _ : state) {
        PaintWatch watch;
        CAboutDlg about(nullptr);
        about.installEventFilter(&watch);
        about.OnInitDialog();
        about.show();
        // At most 1000 pumps; if no paint arrives, the iteration ends anyway and its time covers
        // all 1000.
        for (int round = 0; round < 1000 && !watch.painted; ++round)
            QCoreApplication::processEvents();
        state.PauseTiming();
        // Hiding is left out of the timing; the dialog's destruction at the end of the iteration
        // is timed.
        about.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AboutToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
