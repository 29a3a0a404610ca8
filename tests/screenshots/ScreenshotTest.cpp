// The French interface on a real X server: start-up as the program runs it, then each
// top-level menu, View > Toolbars, the about box and the options, each grabbed from the
// screen into <build>/screenshots/ and checked against what the window draws itself.
#include "about/AboutDlg.h"
#include "CopyTree.h"
#include "DialogRunnerGuard.h"
#include "messages/EnglishTexts.h"
#include "FakeMessageBoxes.h"
#include "PumpUntil.h"
#include "app/RZ608App.h"
#include "ResourceModule.h"
#include "about/SplashWnd.h"
#include "TempSettings.h"
#include "UserLocale.h"
#include "mainframe/MainFrame.h"
#include "options/Option.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Ends in a slash, so file names are appended directly.
const QString kShots = QStringLiteral(RZ_BUILD_DIR "/screenshots/");

// Visibility alone is not enough. A native window must exist and be exposed before the screen can
// show it.
bool Exposed(QWidget* widget)
{
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

// Lets the window system draw what is shown: events for a few rounds.
void Settle()
{
    // Five rounds, each processing events for up to 20 ms and then letting QTest wait, give posted
    // paint and expose events time to arrive.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(0);
    }
}

// The screen's picture of the widget against the widget's own drawing: the share of
// pixels that differ, and whether the picture shows anything at all.
struct Comparison {
    // The defaults count as a failure, so a comparison that never fills them in fails both checks.
    double differing = 1.0;
    bool blank = true;
};

Comparison Compare(QWidget* widget, const QString& name)
{
    Settle();
    QScreen* screen = widget->screen();
    // Grabs the whole screen, not the widget, so the picture shows what the X server really
    // displays. The picture is saved for inspection.
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(kShots + name + ".png");
    // The widget's global position is made relative to the screen's top left, because the grabbed
    // image starts there.
    const QRect area(widget->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(), widget->size());
    const QImage crop = shot.copy(area);
    // The widget's own drawing is scaled to the crop's size, so both images have the same size
    // when the device pixel ratio or a clipped crop changes it.
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(crop.size());
    own.save(kShots + name + "-own.png");
    Comparison result;
    qint64 differing = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < crop.height(); ++y) {
        for (int x = 0; x < crop.width(); ++x) {
            const QColor a = crop.pixelColor(x, y);
            const QColor b = own.pixelColor(x, y);
            colours.insert(a.rgb());
            // A pixel differs when any channel is more than 24 out of 255 apart.
            if (std::abs(a.red() - b.red()) > 24 || std::abs(a.green() - b.green()) > 24 ||
                std::abs(a.blue() - b.blue()) > 24)
                ++differing;
        }
    }
    // A null crop, such as a widget wholly off the screen, counts as fully different.
    result.differing = crop.isNull() ? 1.0 : double(differing) / double(crop.width() * crop.height());
    // Only the screen picture's colours are counted. Fewer than three distinct colours, such as a
    // background and one border, counts as blank.
    result.blank = colours.size() < 3;
    return result;
}

class FrenchScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Grabbing the screen needs a real X server, so other platforms fail here at once.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QDir().mkpath(kShots);
        SetUserInterfaceLangIdOverride(kLangIdFrench);
        InstallEnglishTexts();
        // A program folder of the test's own, as installed, with the French module
        // (whether or not the build puts it into its own program folder).
        const QString folder = m_settings.ProgramFolderPath();
        // chopped(1) drops the trailing separator of the folder path. The library name is appended
        // to it directly below.
        ASSERT_TRUE(CopyTree(QStringLiteral(RZ_PROGRAM_DIR), folder.chopped(1)));
        // QFile::copy does not overwrite an existing file, so any copy the tree brought along is
        // removed first.
        QFile::remove(folder + "libVessil.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(RZ_VESSIL_PATH), folder + "libVessil.so"));
        m_settings.UseProgramFolder(folder);
        m_app = std::make_unique<CRZ608App>();
        ASSERT_TRUE(m_app->InitInstance({QStringLiteral("-nTavrin")}));
        m_frame = m_app->GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        // The splash is waited for before the frame, so it cannot lie over the frame in the
        // screenshots.
        ASSERT_TRUE(PumpUntil([] { return CSplashWnd::Splash() == nullptr; }, 10000)) << "the splash goes";
        ASSERT_TRUE(PumpUntil([this] { return Exposed(m_frame); }, 10000));
        // Raises and activates the frame so it lies above other windows when the screen is
        // grabbed.
        m_frame->raise();
        m_frame->activateWindow();
        Settle();
    }
    void TearDown() override
    {
        // m_app is null when SetUp failed before creating it. The frame is closed before
        // ExitInstance and DeleteMainWindow.
        if (m_app) {
            if (m_frame)
                m_frame->close();
            m_app->ExitInstance();
            m_app->DeleteMainWindow();
        }
        m_app.reset();
        ResourceModule::UnloadLanguageModule();
        // Restores English so later tests in the same process do not run in French.
        SetUserInterfaceLangIdOverride(kLangIdEnglish);
    }

    // Making the action active on the menu bar opens its popup. EXPECT is used because ASSERT
    // cannot return a value. A menu that never opens is left for the caller to skip.
    QMenu* OpenMenu(QAction* action)
    {
        QMenuBar* bar = m_frame->menuBar();
        bar->setActiveAction(action);
        QMenu* menu = action->menu();
        EXPECT_TRUE(PumpUntil([menu] { return Exposed(menu); }, 5000)) << action->text().toStdString();
        return menu;
    }

    TempSettings m_settings;
    FakeMessageBoxes m_boxes;
    std::unique_ptr<CRZ608App> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrenchScreens, MenusAboutBoxAndOptionsShowInFrench)
{
    QMenuBar* bar = m_frame->menuBar();
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    // The titles keep their & mnemonic markers.
    EXPECT_EQ(titles, QStringList({"&Fichier", "É&dition", "&Affichage", "&Journal de touches", "Fe&nêtre",
                                   "&Outils", "Aid&e"}));

    int index = 0;
    // index counts only the menus that opened and were compared, so the final check of 7 fails if
    // any menu was skipped.
    for (QAction* action : bar->actions()) {
        QMenu* menu = OpenMenu(action);
        if (!Exposed(menu))
            continue;
        const Comparison seen = Compare(menu, QStringLiteral("menu%1").arg(++index));
        EXPECT_LE(seen.differing, 0.01) << action->text().toStdString();
        EXPECT_FALSE(seen.blank) << action->text().toStdString();
        if (action->text() == "&Affichage") {
            QAction* toolBars = nullptr;
            for (QAction* entry : menu->actions())
                if (entry->text() == "&Barres d'outils")
                    toolBars = entry;
            ASSERT_NE(toolBars, nullptr);
            // Highlights the Toolbars entry, then Right opens its submenu.
            menu->setActiveAction(toolBars);
            QTest::keyClick(menu, Qt::Key_Right);
            QMenu* sub = toolBars->menu();
            ASSERT_TRUE(PumpUntil([sub] { return Exposed(sub); }, 5000));
            QStringList entries;
            for (QAction* entry : sub->actions())
                entries << entry->text();
            EXPECT_EQ(entries, QStringList({"&Standard", "&Journal de touches", "É&dition", "&Image"}));
            const Comparison subSeen = Compare(sub, QStringLiteral("menu-toolbars"));
            EXPECT_LE(subSeen.differing, 0.01);
            EXPECT_FALSE(subSeen.blank);
            // The submenu is closed before its parent.
            sub->hide();
        }
        menu->hide();
        Settle();
    }
    EXPECT_EQ(index, 7);

    // The dialog is filled in by hand, and OnInitDialog runs before show.
    CAboutDlg about(m_frame->GetDevice(), m_frame);
    about.m_strProgramFolder = m_app->GetProgramFolderName();
    about.m_strModelFolder = m_app->GetAppNameText();
    about.m_calcOSVersion = CalcOSVersionOf(*m_frame);
    about.OnInitDialog();
    about.show();
    ASSERT_TRUE(PumpUntil([&] { return Exposed(&about); }, 5000));
    EXPECT_EQ(about.windowTitle(), "À propos de Tavrin");
    const Comparison aboutSeen = Compare(&about, QStringLiteral("about"));
    EXPECT_LE(aboutSeen.differing, 0.01);
    EXPECT_FALSE(aboutSeen.blank);
    about.hide();

    COption options(m_frame->GetParams(), m_frame);
    options.show();
    ASSERT_TRUE(PumpUntil([&] { return Exposed(&options); }, 5000));
    // Each options page is made active in turn and compared. reject then closes the dialog without
    // applying anything.
    for (int page = 0; page < options.PageCount(); ++page) {
        options.SetActivePage(page);
        const Comparison seen = Compare(&options, QStringLiteral("options%1").arg(page + 1));
        EXPECT_LE(seen.differing, 0.01) << page;
        EXPECT_FALSE(seen.blank) << page;
    }
    EXPECT_EQ(options.windowTitle(), "Options");
    options.reject();
}

} // namespace
