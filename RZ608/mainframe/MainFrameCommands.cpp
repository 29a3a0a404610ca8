// The main window's own menu commands besides the key-log side, the modes, the sizes and
// the documents: the about box, the options, the model change, the manuals and the
// licence, the window arrangement and list, and which tool bars show. The dialogs run
// through the dialog seam, files and addresses go out through the shell seam.
#include "MainFrameCommands.h"

#include "DialogRunner.h"
#include "MainFrame.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "ShellOpener.h"
#include "WinTypes.h"
#include "about/AboutDlg.h"
#include "base/CommandIds.h"
#include "base/RZToolBar.h"
#include "mainframe/MainFrameApp.h"
#include "messages/CpxMessageBox.h"
#include "messages/ViewerFailure.h"
#include "models/CalcModelDlg.h"
#include "options/Option.h"
#include "picture/CBitmapBar.h"
#include "settings/RZ608_Params.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QUrl>
#include <algorithm>

namespace {

// Shown when the model list cannot be read; the model change then still posts AppExit.
constexpr int kMessageModelList = 20;
// String resource ids read through ResourceModule::LoadString: the first two give file names
// inside the program folder, the third an address for the viewer, the last the not-found text with
// one inserted path.
constexpr uint32_t kStringProgramManual = 132;
constexpr uint32_t kStringLicense = 133;
constexpr uint32_t kStringCalculatorManual = 154;
constexpr uint32_t kStringFileNotFound = 45108;
// Windows numbered with an access key in the Window menu.
constexpr int kNumberedWindows = 9;

} // namespace

// Keeps only a reference, so the frame must outlive this object.
MainFrameCommands::MainFrameCommands(CMainFrame& frame) : m_frame(frame)
{
}

// The fixed set of ids this target claims. The four View bar ids are claimed even without a bar:
// OnCommand then finds no bar and returns false.
bool MainFrameCommands::IsFrameCommand(uint32_t id)
{
    switch (id) {
    case Cmd::About:
    case Cmd::Options:
    case Cmd::ChangeModelAndExit:
    case Cmd::ManualProgram:
    case Cmd::License:
    case Cmd::ManualCalculator:
    case Cmd::WindowCascade:
    case Cmd::WindowTile:
    case Cmd::ViewToolBar:
    case Cmd::ViewLogBar:
    case Cmd::ViewKeyLogBar:
    case Cmd::ViewBitmapBar:
        return true;
    default:
        return false;
    }
}

// Once the window is destroyed no id is claimed, so OnCommand does nothing from then on.
bool MainFrameCommands::HasCommandHandler(uint32_t id) const
{
    return !m_frame.IsDestroyed() && IsFrameCommand(id);
}

bool MainFrameCommands::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    switch (id) {
    case Cmd::About:
        OnAppAbout();
        return true;
    case Cmd::Options:
        OnOption();
        return true;
    case Cmd::ChangeModelAndExit:
        OnChangeModel();
        return true;
    case Cmd::ManualProgram:
        LaunchProgramFile(kStringProgramManual);
        return true;
    case Cmd::License:
        LaunchProgramFile(kStringLicense);
        return true;
    case Cmd::ManualCalculator: {
        const QString address = ResourceModule::LoadString(kStringCalculatorManual);
        // The address comes from the string table; if the viewer fails, the report names that
        // address.
        OpenUrl(QUrl(address), ReportViewerFailure(kMessageNoAddressViewer, address));
        return true;
    }
    case Cmd::WindowCascade:
        // The flag brackets the arrangement so IsCascading is true while the sub-windows move, and
        // it is cleared as soon as cascadeSubWindows returns.
        m_bCascading = true;
        m_frame.GetMdiArea()->cascadeSubWindows();
        m_bCascading = false;
        return true;
    case Cmd::WindowTile:
        m_bTiling = true;
        TileHorizontally();
        m_bTiling = false;
        return true;
    default:
        break;
    }
    // Any other claimed id toggles a bar: a hidden bar shows and a shown one hides. Without a bar
    // the command is not handled.
    if (QToolBar* bar = m_frame.ToolBarOfCommand(id)) {
        bar->setVisible(bar->isHidden());
        return true;
    }
    return false;
}

bool MainFrameCommands::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    if (QToolBar* bar = m_frame.ToolBarOfCommand(id)) {
        // isVisible() would be false for every bar while the window itself is hidden.
        ui.checked = !bar->isHidden();
        // The check mark follows the bar, but the entry is greyed once the window is destroyed.
        ui.enabled = !m_frame.IsDestroyed();
        return true;
    }
    switch (id) {
    case Cmd::ViewToolBar:
    case Cmd::ViewLogBar:
    case Cmd::ViewKeyLogBar:
    case Cmd::ViewBitmapBar:
        ui.enabled = false; // no such bar
        return true;
    case Cmd::ChangeModelAndExit: {
        const MainFrameApp* app = MainFrameApp::Instance();
        // Changing the model needs a live window, a registered application and two or more models
        // in its list.
        ui.enabled = !m_frame.IsDestroyed() && app && app->HasSeveralModels();
        return true;
    }
    case Cmd::WindowCascade:
    case Cmd::WindowTile:
        // Arranging needs a live window and an MDI area.
        ui.enabled = !m_frame.IsDestroyed() && m_frame.GetMdiArea();
        return true;
    default:
        // Unknown ids are left to the other targets on the route.
        return false;
    }
}

void MainFrameCommands::OnAppAbout()
{
    CAboutDlg dialog(m_frame.GetDevice(), &m_frame);
    if (const MainFrameApp* app = MainFrameApp::Instance()) {
        // The folder and model texts are filled only when an application is registered; otherwise
        // the dialog keeps its defaults.
        dialog.m_strProgramFolder = app->GetProgramFolderName();
        dialog.m_strModelFolder = app->GetAppNameText();
    }
    dialog.m_calcOSVersion = CalcOSVersionOf(m_frame);
    // Initialised explicitly, after the fields above are set and before the dialog runs.
    dialog.OnInitDialog();
    RunDialog(dialog);
}

void MainFrameCommands::OnOption()
{
    COption sheet(m_frame.GetParams(), &m_frame);
    RunDialog(sheet);
}

void MainFrameCommands::OnChangeModel()
{
    MainFrameApp* app = MainFrameApp::Instance();
    // Without an application there is no list to offer, so the command does nothing.
    if (!app)
        return;
    std::vector<CalcModelEntry> list;
    QString listPath;
    // An unreadable list is reported and the program is told to exit anyway.
    if (!app->ReadModelList(list, listPath)) {
        CpxMessageBox::ShowMessage(kMessageModelList);
        m_frame.PostCommand(Cmd::AppExit);
        return;
    }
    CRZ608_Params& params = app->GetAppParams();
    CCalcModelDlg dialog(list, listPath, CCalcModelDlg::ModeChange, params.m_SaveParams.m_strModelName,
                         &params, &m_frame);
    // Cancelling keeps the current model and leaves the program running.
    if (app->RunModelDialog(dialog) != IDOK)
        return;
    // The chosen name becomes the next start's model, and the program then exits so that start can
    // take it.
    app->SetNextModel(dialog.Result().strName);
    m_frame.PostCommand(Cmd::AppExit);
}

void MainFrameCommands::LaunchProgramFile(uint32_t stringId)
{
    const QString name = ResourceModule::LoadString(stringId);
    // No separator is added between the program folder and the name.
    const QString path = ProgramFolder() + name;
    if (!QFileInfo(path).isFile()) {
        // No desktop reports a missing file: we do.
        AppMessageBox(CpxMessageBox::FormatText(ResourceModule::LoadString(kStringFileNotFound), 1,
                                                path.toUtf8().constData(), nullptr),
                      MB_OK | MB_ICONERROR);
        return;
    }
    OpenFile(path, ReportViewerFailure(kMessageNoFileViewer, name));
}

void MainFrameCommands::TileHorizontally()
{
    QMdiArea* mdiArea = m_frame.GetMdiArea();
    // Top of the stack first: the active window gets the top row.
    QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());
    // Minimised and hidden windows keep their place and take no row.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](const QMdiSubWindow* window) {
                                     return window->isMinimized() || window->isHidden();
                                 }),
                  windows.end());
    // With nothing to arrange the area stays as it is.
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* window : windows) {
        // Maximised windows are restored first so that every row is a normal window.
        if (window->isMaximized())
            window->showNormal();
    }
    const QRect area = mdiArea->viewport()->rect();
    const int count = int(windows.size());
    const int rowHeight = area.height() / count;
    for (int index = 0; index < count; ++index) {
        const int top = area.top() + index * rowHeight;
        // Rows share the viewport height by integer division and the last row takes the remainder.
        // Example: height 100 (top 0, bottom 99) and 3 windows give rows 33, 33 and 34, since the
        // last top is 66 and 99 + 1 - 66 = 34.
        const int height = index == count - 1 ? area.bottom() + 1 - top : rowHeight;
        windows[index]->setGeometry(area.left(), top, area.width(), height);
    }
}

void MainFrameCommands::UpdateWindowMenu(QMenu* menu)
{
    QMdiArea* mdiArea = m_frame.GetMdiArea();
    // The list below the arrangement commands is made afresh each time the menu opens.
    for (QAction* action : menu->actions()) {
        // Old entries are found by their windowListEntry mark, not by position, and go even when
        // there is no area. deleteLater defers the deletion until control returns to the event
        // loop.
        if (action->property("windowListEntry").toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    if (!mdiArea)
        return;
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    // The separator carries the same mark so it is removed with the list next time.
    QAction* separator = menu->addSeparator();
    separator->setProperty("windowListEntry", true);
    const QMdiSubWindow* active = mdiArea->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        const QString title = window->windowTitle();
        QAction* entry =
            menu->addAction(number <= kNumberedWindows ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                       : QStringLiteral("%1 %2").arg(number).arg(title));
        entry->setProperty("windowListEntry", true);
        entry->setCheckable(true);
        // Only the active window is checked.
        entry->setChecked(window == active);
        // The QPointer becomes null if the window closes before the entry is triggered, and the
        // area is fetched again at that moment, so a stale entry does nothing.
        const QPointer<QMdiSubWindow> target(window);
        QObject::connect(entry, &QAction::triggered, &m_frame, [this, target] {
            if (target && m_frame.GetMdiArea())
                m_frame.GetMdiArea()->setActiveSubWindow(target);
        });
    }
}
