// The main window's own menu commands: tool bars, about box, model change, manuals and
// licence, window arrangement and list, and the texts every command shows.
#include "DialogRunnerGuard.h"
#include "FakeShellOpener.h"
#include "ShellTestSupport.h"
#include "about/AboutDlg.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "mainframe/KeyLogStatusBar.h"
#include "models/CalcModelDlg.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace {

using shell::ShellTest;

// The commands this part of the main window answers.
constexpr uint32_t kOwnCommands[] = {Cmd::About,         Cmd::Options,       Cmd::ChangeModelAndExit,
                                     Cmd::ManualProgram, Cmd::License,       Cmd::ManualCalculator,
                                     Cmd::WindowCascade, Cmd::WindowTile,    Cmd::ViewToolBar,
                                     Cmd::ViewLogBar,    Cmd::ViewKeyLogBar, Cmd::ViewBitmapBar};

// Fixture for the main window's own commands: each test builds the frame with MakeFrame, and these
// helpers give it a program folder, a model list and document windows of the test's own.
class shell_Commands : public ShellTest {
protected:
    // A program folder of the test's own (after the frame has loaded its plug-in from
    // the build's) with these files.
    QString OwnProgramFolder(const QStringList& files = {})
    {
        // The settings' program folder path is taken and then made the folder in use, so the files
        // written below are the ones the commands look for.
        const QString folder = m_settings.ProgramFolderPath();
        m_settings.UseProgramFolder(folder);
        for (const QString& name : files) {
            QFile file(folder + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file holds its own name as its contents, so none of them is empty.
            file.write(name.toUtf8());
        }
        return folder;
    }

    // Writes ModelData.ini into the program folder with one section per model; for models = 3 the
    // sections are [Model 0], [Model 1] and [Model 2], each with Path=Folder<i> and
    // DllName=lib<i>.so. If the file cannot be opened, ASSERT_TRUE fails the test and the function
    // returns without writing.
    void WriteModelList(int models)
    {
        QFile list(m_settings.ProgramFolderPath() + "ModelData.ini");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        for (int i = 0; i < models; ++i)
            list.write(QStringLiteral("[Model %1]\nPath=Folder%1\nDllName=lib%1.so\n").arg(i).toUtf8());
    }

    // Makes a titled document window around an empty widget and adds it to the frame's MDI area,
    // which takes ownership of it; the window is shown so that it counts in the window list and in
    // arrangements.
    QMdiSubWindow* AddWindow(CMainFrame& frame, const QString& title)
    {
        auto* window = new QMdiSubWindow;
        window->setWidget(new QWidget);
        window->setWindowTitle(title);
        frame.GetMdiArea()->addSubWindow(window);
        window->show();
        return window;
    }
};

// Runs with the frame never shown, so the commands alone must toggle each bar and keep the menu's
// check mark matching.
TEST_F(shell_Commands, ToolBarCommandsShowAndHideTheirBarEvenWhileTheWindowIsHidden)
{
    CMainFrame& frame = MakeFrame();
    ASSERT_TRUE(frame.isHidden());
    EXPECT_EQ(frame.createPopupMenu(), nullptr);
    for (uint32_t id : {Cmd::ViewToolBar, Cmd::ViewLogBar, Cmd::ViewKeyLogBar, Cmd::ViewBitmapBar}) {
        QToolBar* bar = frame.ToolBarOfCommand(id);
        ASSERT_NE(bar, nullptr) << id;
        // isHidden is used rather than isVisible: while the frame is hidden, isVisible is false
        // for every bar, whatever its own state.
        const bool shown = !bar->isHidden();
        EXPECT_EQ(frame.Router().QueryState(id).checked, shown) << id;
        ASSERT_TRUE(frame.Router().Execute(id)) << id;
        EXPECT_EQ(bar->isHidden(), shown) << id;
        EXPECT_EQ(frame.Router().QueryState(id).checked, !shown) << id;
        // The second Execute must restore the bar's starting state, so the loop leaves every bar
        // as it found it.
        ASSERT_TRUE(frame.Router().Execute(id)) << id;
        EXPECT_EQ(bar->isHidden(), !shown) << id;
    }
}

// The command's enabled state follows only the application's several-models flag, checked in both
// directions.
TEST_F(shell_Commands, ChangeModelIsEnabledOnlyWithSeveralModels)
{
    CMainFrame& frame = MakeFrame();
    m_app->SetSeveralModels(false);
    EXPECT_FALSE(frame.Router().QueryState(Cmd::ChangeModelAndExit).enabled);
    m_app->SetSeveralModels(true);
    EXPECT_TRUE(frame.Router().QueryState(Cmd::ChangeModelAndExit).enabled);
}

TEST_F(shell_Commands, ChangeModelStoresTheChoiceAndExitsOnlyOnOk)
{
    CMainFrame& frame = MakeFrame();
    OwnProgramFolder();
    WriteModelList(3);
    m_app->SetSeveralModels(true);
    // "Model 1" names the second section that WriteModelList(3) writes, so the dialog is expected
    // to preselect index 1.
    m_app->GetAppParams().m_SaveParams.m_strModelName = QStringLiteral("Model 1");

    int preselected = -1;
    int mode = -1;
    // Cancel first: nothing changes, the program runs on.
    m_app->SetModelDialogRunner([](CCalcModelDlg&) { return IDCANCEL; });
    ASSERT_TRUE(frame.Router().Execute(Cmd::ChangeModelAndExit));
    // Delivers any posted events, so a wrongly posted exit after Cancel would have destroyed the
    // frame before the check below.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_app->GetNextModel().isEmpty());
    EXPECT_FALSE(frame.IsDestroyed());

    // This runner fills the dialog, notes the preselected row and whether the OK button reads the
    // save-and-exit text (mode 0), picks the third model and accepts; the expected result is then
    // "Model 2".
    m_app->SetModelDialogRunner([&](CCalcModelDlg& dialog) {
        dialog.OnInitDialog();
        preselected = dialog.GetSelectedIndex();
        mode = dialog.OkButton()->text() == ResourceModule::LoadString(IDS_CALCMODEL_SAVE_EXIT) ? 0 : 1;
        dialog.RadioButton(2)->click();
        dialog.accept();
        return IDOK;
    });
    ASSERT_TRUE(frame.Router().Execute(Cmd::ChangeModelAndExit));
    EXPECT_EQ(preselected, 1) << "the saved model";
    EXPECT_EQ(mode, 0) << "the menu's mode";
    EXPECT_EQ(m_app->GetNextModel(), "Model 2");
    // The exit is posted rather than done at once, so the frame is destroyed only once events are
    // pumped.
    EXPECT_TRUE(PumpUntil([&] { return frame.IsDestroyed(); })) << "Exit was posted";
    // A valid list and an accepted choice raise no message box.
    EXPECT_TRUE(m_boxes.Requests().empty());
}

// With no ModelData.ini the dialog is never run: exactly one box with code 20 is shown, no next
// model is stored, and the program still exits.
TEST_F(shell_Commands, ChangeModelWithoutAModelListReportsAndExits)
{
    CMainFrame& frame = MakeFrame();
    OwnProgramFolder(); // no model list
    m_app->SetSeveralModels(true);
    bool asked = false;
    m_app->SetModelDialogRunner([&](CCalcModelDlg&) {
        asked = true;
        return IDOK;
    });
    ASSERT_TRUE(frame.Router().Execute(Cmd::ChangeModelAndExit));
    EXPECT_FALSE(asked);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Requests()[0].code, 20);
    EXPECT_TRUE(m_app->GetNextModel().isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return frame.IsDestroyed(); }));
}

TEST_F(shell_Commands, ManualsAndLicenceOpenTheirFilesOrSayWhatIsMissing)
{
    CMainFrame& frame = MakeFrame();
    FakeShellOpener opener;

    // Missing files: our box with the path, nothing more, nothing opened.
    const QString folder = OwnProgramFolder();
    for (uint32_t id : {Cmd::ManualProgram, Cmd::License}) {
        // Cleared for each command, so each is shown to raise exactly one box of its own.
        m_boxes.Clear();
        ASSERT_TRUE(frame.Router().Execute(id)) << id;
        // The box may come through a posted event, so pending events are delivered before
        // counting.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(m_boxes.Requests().size(), 1u) << id;
        EXPECT_EQ(m_boxes.Requests()[0].code, -1);
        EXPECT_EQ(m_boxes.Requests()[0].style, MB_OK | MB_ICONERROR);
        EXPECT_EQ(m_boxes.Requests()[0].caption, "Tavrin");
        // Each command's missing file is named with the folder in front, e.g. "The file
        // <folder>license.rtf cannot be found."
        const QString name = id == Cmd::ManualProgram ? "Tavrin.pdf" : "license.rtf";
        EXPECT_EQ(m_boxes.Requests()[0].text, "The file " + folder + name + " cannot be found.");
    }
    EXPECT_TRUE(opener.Files().isEmpty());

    // Present files go to the desktop; the addresses too.
    OwnProgramFolder({"Tavrin.pdf", "Tavrin-fr.pdf", "license.rtf"});
    m_boxes.Clear();
    // String 154 is what ManualCalculator opens: an address handed to the desktop as a URL, not a
    // file in the folder.
    const QString address = ResourceModule::LoadString(154);
    const uint32_t commands[] = {Cmd::License, Cmd::ManualProgram, Cmd::ManualCalculator};
    for (uint32_t id : commands)
        ASSERT_TRUE(frame.Router().Execute(id));
    // Files are opened in command order; ManualCalculator adds no file, only the one URL checked
    // next.
    EXPECT_EQ(opener.Files(), QStringList({folder + "license.rtf", folder + "Tavrin.pdf"}));
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0].toString(), address);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_boxes.Requests().empty());

    // A desktop that cannot open them (no viewer, no opener) gets the viewer message by
    // its code, once it has said so, in the interface's language; the busy cursor shows
    // until it has.
    opener.SetAnswer(false);
    // Two rounds, first English and then French after the language module is loaded; each round
    // runs all three commands again.
    for (const bool french : {false, true}) {
        if (french)
            ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
        m_boxes.Clear();
        for (uint32_t id : commands)
            ASSERT_TRUE(frame.Router().Execute(id));
        // The desktop's answer arrives later, so right after the three Execute calls no box may
        // have been shown yet.
        EXPECT_TRUE(m_boxes.Requests().empty()) << "shown before the desktop answered";
        // While answers are pending, a busy override cursor is set; it must be gone once all three
        // boxes are shown.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        ASSERT_TRUE(PumpUntil([&] { return m_boxes.Requests().size() == 3; }));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        const QString manual = ResourceModule::LoadString(132);
        // Files failing to open give code 41 with the file's name (the manual's name comes from
        // string 132); the address gives code 42 with the address itself.
        const std::pair<int, QString> expected[] = {
            {41, "license.rtf"}, {41, manual}, {42, ResourceModule::LoadString(154)}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(m_boxes.Requests()[i].code, expected[i].first) << i;
            EXPECT_EQ(m_boxes.Requests()[i].insert1, expected[i].second) << i;
        }
        // The manual named in the text follows the interface language: Tavrin.pdf in English,
        // Tavrin-fr.pdf in French.
        EXPECT_TRUE(m_boxes.Requests()[1].text.startsWith(
            french ? "Un problème est survenu pendant le lancement de la visionneuse du manuel (Tavrin-fr.pdf)"
                   : "A problem occurred while launching the manual (Tavrin.pdf) viewer."))
            << m_boxes.Requests()[1].text.toStdString();
        // Its second line names what to do, without a blank in front.
        const QStringList lines = m_boxes.Requests()[1].text.split(u'\n');
        // The text has three lines, and the second must start directly with the advice word, with
        // no leading blank.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[1].startsWith(french ? "Téléchargez" : "Download")) << lines[1].toStdString();
    }
    // Unloaded so later tests see the English texts again.
    ResourceModule::UnloadLanguageModule();
}

TEST_F(shell_Commands, AboutRunsTheAboutBoxOnTheDeviceAndFolders)
{
    CMainFrame& frame = MakeFrame();
    // The install section gives Major=3 and Minor=10; the version line is expected as
    // "03.10.0000.0000", i.e. major and minor in two digits and the other two parts as four zeros.
    ASSERT_TRUE(m_settings.WriteInstall("Tavrin", "[Version]\nMajor=3\nMinor=10\n"));
    m_app->SetProgramFolderName(QStringLiteral("Tavrin"));
    // The app name is set to something other than the folder name, and the box's title is still
    // expected to be the folder name, "Tavrin".
    m_app->SetAppName(QStringLiteral("Lumbra"));
    // The engine is started before the box is run, since the OS version line below is expected to
    // come from the running device.
    ASSERT_EQ(StartEngine(), 0u);
    QString version;
    QString osVersion;
    // The fake runner takes the place of showing the box modally: it reads the controls, then
    // answers IDOK, and Shown() records each dialog it was given.
    FakeDialogRunner runner([&](QDialog& dialog) {
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        version = about.Control(IDC_ABOUT_VERSION)->text();
        osVersion = about.Control(IDC_ABOUT_OSVERSION)->text();
        EXPECT_EQ(about.Control(IDC_ABOUT_TITLE)->text(), "Tavrin");
        EXPECT_FALSE(about.Icon()->pixmap().isNull());
        return IDOK;
    });
    ASSERT_TRUE(frame.Router().Execute(Cmd::About));
    ASSERT_EQ(runner.Shown().size(), 1u);
    EXPECT_EQ(version, "Tavrin Version 03.10.0000.0000");
    EXPECT_EQ(osVersion, "OS Version 01.00.0100");
}

// A document window that records what the main window says while it is resized.
class RecordingWindow : public QMdiSubWindow {
public:
    // Holds a reference to the frame, which must outlive the window; the flags only ever go from
    // false to true.
    explicit RecordingWindow(const CMainFrame& frame) : m_frame(frame) { setWidget(new QWidget); }
    bool sawTiling = false;
    bool sawCascading = false;

protected:
    // The flags are OR-ed, so a resize while the frame reports an arrangement in progress is
    // remembered even if later resizes happen outside it.
    void resizeEvent(QResizeEvent* event) override
    {
        sawTiling = sawTiling || m_frame.IsTiling();
        sawCascading = sawCascading || m_frame.IsCascading();
        QMdiSubWindow::resizeEvent(event);
    }

private:
    const CMainFrame& m_frame;
};

TEST_F(shell_Commands, TiledCascadesAndHorizontalStacksTheWindows)
{
    CMainFrame& frame = MakeFrame();
    // A real size and a shown frame give the MDI viewport a non-empty rectangle to arrange in.
    frame.resize(900, 700);
    frame.show();
    RecordingWindow* windows[3];
    for (auto*& window : windows) {
        window = new RecordingWindow(frame);
        frame.GetMdiArea()->addSubWindow(window);
        // All three windows start at the same geometry, so different positions after the cascade
        // show that it moved them.
        window->setGeometry(10, 10, 120, 90);
        window->show();
    }
    ASSERT_TRUE(frame.Router().Execute(Cmd::WindowCascade));
    for (const RecordingWindow* window : windows) {
        EXPECT_TRUE(window->sawCascading);
        EXPECT_FALSE(window->sawTiling);
    }
    // The cascading flag is set only while the command runs, so it reads false again afterwards.
    EXPECT_FALSE(frame.IsCascading());
    EXPECT_NE(windows[0]->pos(), windows[1]->pos()) << "cascaded";

    // Horizontal: a maximised window is restored, a minimised one left alone; the
    // active window takes the top row and the last row takes the rest.
    windows[1]->showMinimized();
    frame.GetMdiArea()->setActiveSubWindow(windows[0]);
    windows[0]->showMaximized();
    ASSERT_TRUE(windows[1]->isMinimized());
    // The minimised window's geometry is kept, to check that tiling does not touch it.
    const QRect minimised = windows[1]->geometry();
    ASSERT_TRUE(frame.Router().Execute(Cmd::WindowTile));
    EXPECT_FALSE(frame.IsTiling());
    EXPECT_TRUE(windows[0]->sawTiling);
    EXPECT_TRUE(windows[2]->sawTiling);
    EXPECT_FALSE(windows[0]->isMaximized());
    EXPECT_TRUE(windows[1]->isMinimized());
    EXPECT_EQ(windows[1]->geometry(), minimised);
    const QRect area = frame.GetMdiArea()->viewport()->rect();
    // Only the two windows that are not minimised are arranged, one per row, with the active
    // window on top. For a viewport 501 high, the top row is 250 high and the last row starts at
    // 250 and is 251 high.
    EXPECT_EQ(windows[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(windows[2]->geometry(),
              QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));
}

TEST_F(shell_Commands, TheWindowMenuListsTheDocumentWindows)
{
    CMainFrame& frame = MakeFrame();
    frame.show();
    QMdiSubWindow* first = AddWindow(frame, "First");
    QMdiSubWindow* second = AddWindow(frame, "Second");
    frame.GetMdiArea()->setActiveSubWindow(second);
    // The Window menu is found by its object name, "Popup" followed by its menu id.
    auto* menu = frame.menuBar()->findChild<QMenu*>(QStringLiteral("Popup%1").arg(MenuRes::PopupWindow));
    ASSERT_NE(menu, nullptr);
    // aboutToShow rebuilds the list; a second round proves that entries are replaced, not added
    // again.
    for (int round = 0; round < 2; ++round) { // made afresh each time
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QStringList texts;
        QStringList checked;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            texts << action->text();
            if (action->isChecked())
                checked << action->text();
        }
        // The list numbers the windows in the order they were added, after the two arrangement
        // commands, and only the active window is checked.
        EXPECT_EQ(texts, QStringList({"&Tiled", "&Horizontal", "&1 First", "&2 Second"}));
        EXPECT_EQ(checked, QStringList({"&2 Second"}));
    }
    // Triggering a list entry must make its window the active one.
    for (QAction* action : menu->actions())
        if (action->text() == "&1 First")
            action->trigger();
    EXPECT_EQ(frame.GetMdiArea()->activeSubWindow(), first);
}

TEST_F(shell_Commands, EveryCommandHasItsPromptAndTipAndTheStatusBarSaysReady)
{
    CMainFrame& frame = MakeFrame();
    // Every command in kOwnCommands must have an action whose status tip and tool tip are
    // non-empty and equal to CommandPrompt and CommandTip.
    for (uint32_t id : kOwnCommands) {
        QAction* action = frame.Router().FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_FALSE(action->statusTip().isEmpty()) << id;
        EXPECT_FALSE(action->toolTip().isEmpty()) << id;
        EXPECT_EQ(action->statusTip(), CommandPrompt(id)) << id;
        EXPECT_EQ(action->toolTip(), CommandTip(id)) << id;
    }
    EXPECT_EQ(frame.Router().FindAction(Cmd::ViewKeyLogBar)->toolTip(), "Shows/hides the edit toolbar.");
    // The idle text is "Ready", and clearMessage after a prompt must bring it back.
    EXPECT_EQ(frame.StatusBar()->currentMessage(), "Ready");
    frame.StatusBar()->showMessage(CommandPrompt(Cmd::About));
    frame.StatusBar()->clearMessage();
    EXPECT_EQ(frame.StatusBar()->currentMessage(), "Ready");
}

} // namespace
