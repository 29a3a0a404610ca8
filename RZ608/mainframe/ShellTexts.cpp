/*
 * Holds the shell's menu texts and strings as one constant table of (group, id, text) rows. The
 * groups are the main menu, the screen and key-pad bars' context menus, and a string table.
 * ShellTexts hands the table out whole, and CommandTip cuts a command's string down to its tip. An
 * id may appear in more than one group. The size entries 35031–35035 and 36001–36005, for example,
 * appear both in the main menu and in the matching bar's context menu, and Cmd::FileNew has both a
 * menu row and a string row.
 */
#include "ShellTexts.h"

#include "CommandIds.h"

namespace {

using namespace MenuRes;

// In menu rows, & comes before the access letter and a tab comes before the shortcut shown, as Qt
// menus read them. Tool-bar string rows put a line feed between the status prompt and the tip,
// which is the shape CommandTip splits. The array is constexpr with static storage, so it lasts
// for the whole run.
constexpr ResourceText kShellTexts[] = {
    // Main menu.
    {Main, PopupFile, "&File"},
    {Main, Cmd::FileNew, "&New\tCtrl+N"},
    {Main, Cmd::FileOpen, "&Open...\tCtrl+O"},
    {Main, Cmd::FileClose, "&Close"},
    {Main, Cmd::CaptureScreen, "&Capture Screen"},
    {Main, Cmd::FileSave, "&Save\tCtrl+S"},
    {Main, Cmd::FileSaveAs, "Save &As..."},
    {Main, Cmd::FilePrint, "&Print...\tCtrl+P"},
    {Main, Cmd::FilePrintPreview, "Print Pre&view"},
    {Main, Cmd::FilePrintSetup, "P&rint Setup..."},
    {Main, Cmd::FileMruFirst, "Recent File"},
    {Main, Cmd::ChangeModelAndExit, "&Change Calculator Model and Exit..."},
    {Main, Cmd::AppExit, "E&xit"},
    {Main, PopupEdit, "&Edit"},
    {Main, Cmd::EditUndo, "&Undo\tCtrl+Z"},
    {Main, Cmd::EditRedo, "&Redo\tCtrl+Y"},
    {Main, Cmd::EditCut, "Cu&t\tCtrl+X"},
    {Main, Cmd::EditCopy, "&Copy\tCtrl+C"},
    {Main, Cmd::EditPaste, "&Paste\tCtrl+V"},
    {Main, Cmd::EditClear, "Cle&ar\tDel"},
    {Main, Cmd::EditSelectAll, "Select A&ll\tCtrl+A"},
    {Main, PopupView, "&View"},
    {Main, PopupCalcKey, "Calc &Key"},
    {Main, 36001, "&Small"},
    {Main, 36002, "&Normal"},
    {Main, 36003, "Large &1"},
    {Main, 36004, "Large &2"},
    {Main, 36005, "Large &3"},
    {Main, PopupCalcScreen, "Calc &Screen"},
    {Main, 35031, "&Small"},
    {Main, 35032, "&Normal"},
    {Main, 35033, "Large &1"},
    {Main, 35034, "Large &2"},
    {Main, 35035, "Large &3"},
    {Main, PopupToolBar, "&Toolbar"},
    {Main, Cmd::ViewToolBar, "&Standard"},
    {Main, Cmd::ViewLogBar, "&Log"},
    {Main, Cmd::ViewKeyLogBar, "&Edit"},
    {Main, Cmd::ViewBitmapBar, "&Bitmap"},
    {Main, PopupKeyLog, "Key&Log"},
    {Main, Cmd::KeyLogAdd, "&Add"},
    {Main, Cmd::KeyLogDelete, "&Delete"},
    {Main, Cmd::Emulator, "E&mulator"},
    {Main, Cmd::Editor, "&Editor"},
    {Main, Cmd::AutoPlay, "Auto &Play"},
    {Main, Cmd::StepPlay, "&Step Play"},
    {Main, Cmd::Stop, "S&top"},
    {Main, Cmd::Pause, "Pa&use"},
    {Main, Cmd::Record, "&Record"},
    {Main, Cmd::InsertPause, "&Insert Pause"},
    {Main, PopupWindow, "&Window"},
    {Main, Cmd::WindowCascade, "&Tiled"},
    {Main, Cmd::WindowTile, "&Horizontal"},
    {Main, PopupTools, "&Tools"},
    {Main, Cmd::Options, "&Options..."},
    {Main, PopupHelp, "&Help"},
    {Main, PopupManual, "&Manual"},
    {Main, Cmd::ManualCalculator, "&Calculator"},
    {Main, Cmd::ManualProgram, "&Tavrin"},
    {Main, Cmd::AutoUpdateNotification, "Auto &Notification of Update"},
    {Main, Cmd::License, "&License"},
    {Main, Cmd::About, "&About..."},

    // Screen bar's context menu.
    {LCDContext, PopupContext, "lcd"},
    {LCDContext, Cmd::CaptureScreen, "Capture Screen"},
    {LCDContext, Cmd::CaptureAndCopy, "Copy"},
    {LCDContext, PopupSize, "Size"},
    {LCDContext, 35031, "Small"},
    {LCDContext, 35032, "Normal"},
    {LCDContext, 35033, "Large 1"},
    {LCDContext, 35034, "Large 2"},
    {LCDContext, 35035, "Large 3"},

    // Key-pad bar's context menu.
    {KeyContext, PopupContext, "key"},
    {KeyContext, PopupSize, "Size"},
    {KeyContext, 36001, "Small"},
    {KeyContext, 36002, "Normal"},
    {KeyContext, 36003, "Large 1"},
    {KeyContext, 36004, "Large 2"},
    {KeyContext, 36005, "Large 3"},

    // Tool-bar buttons: the status prompt, then the tip.
    {kStringTable, Cmd::FileNew, "Create a new document\nNew"},
    {kStringTable, Cmd::FileOpen, "Open an existing document\nOpen"},
    {kStringTable, Cmd::FileSave, "Save the active document\nSave"},
    {kStringTable, Cmd::FilePrint, "Print the active document\nPrint"},
    {kStringTable, Cmd::FilePrintPreview, "Display full pages\nPrint Preview"},
    {kStringTable, Cmd::EditCut, "Cut the selection and put it on the Clipboard\nCut"},
    {kStringTable, Cmd::EditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
    {kStringTable, Cmd::EditPaste, "Insert Clipboard contents\nPaste"},
    {kStringTable, Cmd::EditUndo, "Undo the last action\nUndo"},
    {kStringTable, Cmd::EditRedo, "Redo the previously undone action\nRedo"},
    {kStringTable, Cmd::Emulator, "Send the PC keyboard to the calculator\nEmulator"},
    {kStringTable, Cmd::Editor, "Send the PC keyboard to the key log\nEditor"},

    // Bar titles and the screen window.
    {kStringTable, ShellStringId::ToolBarStandard, "Standard"},
    {kStringTable, ShellStringId::ToolBarLog, "Log"},
    {kStringTable, ShellStringId::ToolBarKeyLog, "Edit"},
    {kStringTable, ShellStringId::ToolBarBitmap, "Bitmap"},
    {kStringTable, ShellStringId::KeyBarTitle, "Key Pad"},
    {kStringTable, ShellStringId::LCDBarTitle, "Screen"},
    {kStringTable, ShellStringId::NotAttached, "Not Attached"},
};

} // namespace

// Returns a view over every row in table order. Nothing is copied, and the view never dangles,
// because the array it points into lives for the program's life.
std::span<const ResourceText> ShellTexts()
{
    return kShellTexts;
}

// Keeps what follows the first line feed. For example, "Create a new document\nNew" gives "New". A
// string without a line feed comes back whole.
QString CommandTip(uint32_t commandId)
{
    const QString text = ResourceModule::LoadString(commandId);
    // indexOf returns -1 when there is no line feed. A line feed at the very end gives mid past
    // the last character, which is an empty tip: "Prompt\n" gives "".
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    return feed < 0 ? text : text.mid(feed + 1);
}
