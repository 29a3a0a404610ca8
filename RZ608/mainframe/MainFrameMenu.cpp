// The main menu and the main window's place on the command route. Every command of the
// menu is there from the start. The key-log player and the test harness sit on the route
// before the window (test commands count as handled in test mode only); the key-pad and
// screen sizes, the documents, the pictures and the window's own commands are targets of
// their own after it. The window handles the two modes, Exit and the update notice. A
// command that no target of the route handles is disabled, as the command router decides
// for any command.
#include "MainFrame.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "documents/RecentFileList.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/MainFrameApp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

QMenu* CMainFrame::AddPopup(QMenu* parent, uint32_t popupId)
{
    const QString title = ResourceModule::ItemText(MenuRes::Main, popupId);
    QMenu* popup = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    popup->setObjectName(QStringLiteral("Popup%1").arg(popupId));
    m_router.AttachMenu(popup);
    return popup;
}

void CMainFrame::AddCommand(QMenu* menu, uint32_t id, const QKeySequence& shortcut)
{
    QAction* action = m_router.Action(id);
    // The text after a tab names the accelerator; the shortcut itself shows it.
    QString text = ResourceModule::ItemText(MenuRes::Main, id);
    text = text.left(text.indexOf(QLatin1Char('\t')) < 0 ? text.size() : text.indexOf(QLatin1Char('\t')));
    action->setText(text);
    // The prompt shows in the status bar while the entry is highlighted, the tip over a
    // tool-bar button.
    if (!ResourceModule::LoadString(id).isEmpty()) {
        action->setStatusTip(CommandPrompt(id));
        action->setToolTip(CommandTip(id));
    }
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
}

void CMainFrame::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MenuBar"));

    QMenu* file = AddPopup(nullptr, MenuRes::PopupFile);
    AddCommand(file, Cmd::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    AddCommand(file, Cmd::FileOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(file, Cmd::FileClose);
    AddCommand(file, Cmd::CaptureScreen);
    AddCommand(file, Cmd::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(file, Cmd::FileSaveAs);
    file->addSeparator();
    AddCommand(file, Cmd::FilePrint, QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(file, Cmd::FilePrintPreview);
    AddCommand(file, Cmd::FilePrintSetup);
    file->addSeparator();
    // The recent-file list's entries; the File menu shows those the list holds.
    for (uint32_t index = 0; index < uint32_t(RecentFileList::kDefaultSize); ++index)
        AddCommand(file, Cmd::FileMruFirst + index);
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    file->addSeparator();
    AddCommand(file, Cmd::ChangeModelAndExit);
    file->addSeparator();
    AddCommand(file, Cmd::AppExit);

    QMenu* edit = AddPopup(nullptr, MenuRes::PopupEdit);
    AddCommand(edit, Cmd::EditUndo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddCommand(edit, Cmd::EditRedo, QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    AddCommand(edit, Cmd::EditCut, QKeySequence(Qt::CTRL | Qt::Key_X));
    AddCommand(edit, Cmd::EditCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
    AddCommand(edit, Cmd::EditPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    edit->addSeparator();
    AddCommand(edit, Cmd::EditClear, QKeySequence(Qt::Key_Delete));
    AddCommand(edit, Cmd::EditSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A));
    // The usual alternatives of the edit commands.
    m_router.Action(Cmd::EditUndo)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    m_router.Action(Cmd::EditCut)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    m_router.Action(Cmd::EditCopy)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    m_router.Action(Cmd::EditPaste)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});

    QMenu* view = AddPopup(nullptr, MenuRes::PopupView);
    QMenu* calcKey = AddPopup(view, MenuRes::PopupCalcKey);
    for (uint32_t id = Cmd::KeySizeFirst; id <= Cmd::KeySizeLast; ++id)
        AddCommand(calcKey, id);
    QMenu* calcScreen = AddPopup(view, MenuRes::PopupCalcScreen);
    for (uint32_t id = Cmd::LCDSizeFirst; id <= Cmd::LCDSizeLast; ++id)
        AddCommand(calcScreen, id);
    QMenu* toolBars = AddPopup(view, MenuRes::PopupToolBar);
    for (uint32_t id : {Cmd::ViewToolBar, Cmd::ViewLogBar, Cmd::ViewKeyLogBar, Cmd::ViewBitmapBar})
        AddCommand(toolBars, id);

    QMenu* keyLog = AddPopup(nullptr, MenuRes::PopupKeyLog);
    AddCommand(keyLog, Cmd::KeyLogAdd);
    AddCommand(keyLog, Cmd::KeyLogDelete);
    keyLog->addSeparator();
    AddCommand(keyLog, Cmd::Emulator);
    AddCommand(keyLog, Cmd::Editor);
    keyLog->addSeparator();
    for (uint32_t id : {Cmd::AutoPlay, Cmd::StepPlay, Cmd::Stop, Cmd::Pause, Cmd::Record, Cmd::InsertPause})
        AddCommand(keyLog, id);

    QMenu* window = AddPopup(nullptr, MenuRes::PopupWindow);
    AddCommand(window, Cmd::WindowCascade);
    AddCommand(window, Cmd::WindowTile);
    connect(window, &QMenu::aboutToShow, this, [this, window] { m_commands.UpdateWindowMenu(window); });

    QMenu* tools = AddPopup(nullptr, MenuRes::PopupTools);
    AddCommand(tools, Cmd::Options);

    QMenu* help = AddPopup(nullptr, MenuRes::PopupHelp);
    QMenu* manual = AddPopup(help, MenuRes::PopupManual);
    AddCommand(manual, Cmd::ManualCalculator);
    AddCommand(manual, Cmd::ManualProgram);
    help->addSeparator();
    AddCommand(help, Cmd::AutoUpdateNotification);
    help->addSeparator();
    AddCommand(help, Cmd::License);
    AddCommand(help, Cmd::About);

    m_router.UpdateAll();
}

// ---------------------------------------------------------------- command target

bool CMainFrame::HasCommandHandler(uint32_t id) const
{
    if (m_bDestroyed)
        return false;
    return id == Cmd::Editor || id == Cmd::Emulator || id == Cmd::AppExit ||
           id == Cmd::AutoUpdateNotification;
}

bool CMainFrame::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    if (id == Cmd::Editor)
        OnEditor();
    else if (id == Cmd::Emulator)
        OnEmulator();
    else if (id == Cmd::AppExit)
        close();
    else if (id == Cmd::AutoUpdateNotification) {
        // The application's command.
        if (MainFrameApp* app = MainFrameApp::Instance())
            app->OnAutoUpdateNotification();
    }
    return true;
}

bool CMainFrame::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    if (id == Cmd::Editor) {
        ui.checked = m_bEditorMode;
        return true;
    }
    if (id == Cmd::Emulator) {
        ui.checked = !m_bEditorMode;
        return true;
    }
    if (id == Cmd::AutoUpdateNotification) {
        MainFrameApp* app = MainFrameApp::Instance();
        if (!app)
            return false;
        app->OnUpdateAutoUpdateNotification(ui);
        return true;
    }
    return false;
}

void CMainFrame::OnEditor()
{
    m_bEditorMode = true;
    m_keys.IME_Restore();
    UpdateTitle();
    if (CTestKeyLogView* view = GetKeyLogView())
        view->UpdateBackColor(false);
}

void CMainFrame::OnEmulator()
{
    m_bEditorMode = false;
    m_keys.IME_Backup();
    UpdateTitle();
    // The calculator's keys replace no selected text: the selection shrinks to its start.
    if (CTestKeyLogView* view = GetKeyLogView()) {
        int start = 0;
        int end = 0;
        view->GetRichEditCtrl().GetSel(start, end);
        view->GetRichEditCtrl().SetSel(start, start);
        view->UpdateBackColor(false);
    }
}
