/*
 * Holds the program's English texts as one constexpr table of ResourceText entries, each giving a
 * resource, an id within it and the text. The resource is the string table, a dialog template or a
 * menu, so one id can carry different texts. For example, 35031 is "&Small" in the main menu and
 * "Small" in the screen bar's context menu, and 30001 is "minutes" in dialog 130 but "Paste
 * Special" in dialog 138. EnglishTexts exposes the table as a span, and InstallEnglishTexts hands
 * that span to ResourceModule::SetBuiltIn. Message texts sit at 40000 plus their record number in
 * CpxMessageBox, with string 100 for record 45, and every record that a code reaches has its text
 * here.
 */
#include "messages/EnglishTexts.h"

#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include "TavrinAddresses.h"

namespace {

// Blanks are part of the texts: some end in a blank or hold two in a row, and two lack
// the blank after a full stop. Keep them as they are.
constexpr ResourceText kEnglish[] = {
    // Start-up and the main window.
    {kStringTable, 100,
     "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {kStringTable, 138, "Emulator Mode"},
    {kStringTable, 139, "Editor Mode"},
    {kStringTable, 57344, "Tavrin"},
    {kStringTable, 45130,
     "Files opened from outside cannot reach this Tavrin window: a second start hands them over through "
     "the folder %1, which Tavrin cannot use for that (it must be yours alone).\nTavrin works as usual; "
     "open files from within it."},
    {kStringTable, 45145,
     "Files opened from outside cannot reach this Tavrin window: a second start finds it by a lock file in "
     "the folder %1, which Tavrin cannot make there (%2).\nTavrin works as usual; open files from within "
     "it."},
    {kStringTable, 45131,
     "The running Tavrin cannot open the file %1 now.\nOpen it again once the Tavrin window has appeared."},
    {kStringTable, 45150, "Failed to save the settings file."},
    // The calculator update's own reports.
    {kStringTable, 45151,
     "Tavrin cannot restore the calculator's memory from the backup in the folder %1.\n%2\nThe calculator's "
     "memory stays as it is. The backup stays in that folder under the name %3; Tavrin does not use it "
     "again."},
    {kStringTable, 45152, "The backup file holds %1 bytes; when it was made, it held %2."},
    {kStringTable, 45153, "The backup file's contents have changed since it was made."},
    {kStringTable, 45154, "The backup file cannot be read: %1"},
    {kStringTable, 45155,
     "Nothing marks the backup as whole any more, and the calculator's memory files are gone."},
    {kStringTable, 45156,
     "The calculator update cannot write in the folder %1.\n%2\nThe calculator's memory stays as it is. "
     "The update is tried again at the next start of Tavrin."},

    // Documents: templates, key-log records, file prompts and the load and save reports.
    {kStringTable, 129, "\nKeyLog\nKeyLog\nKey-Log Files (*.v1k)\n.v1k\nRZ608.Document\nKeyLog Document"},
    {kStringTable, 130, "\nBitmap\nBitmap\nBitmap Files (*.bmp)\n.bmp\nRZ608.Document\nBitmap Document"},
    {kStringTable, 45001, "New sub key log"},
    {kStringTable, 45006, "Arial"},
    {kStringTable, 45007, "Data%d"},
    {kStringTable, 45019, ".jpg"},
    {kStringTable, 45020, ".jpeg"},
    {kStringTable, 45023, "JPEG Files(*.jpg, *.jpeg)"},
    {kStringTable, 45024, "*.jpg; *.jpeg"},
    {kStringTable, 45117,
     "The key log %1 holds embedded objects or pictures. Tavrin shows only the text around them, and "
     "saving the key log removes them from every sub key log that was shown."},
    {kStringTable, 45118,
     "The text is too long to paste.\nAt this size and window width a key log holds about %1 lines at most; "
     "nothing was pasted."},
    {kStringTable, 45119,
     "The text cannot be pasted.\nIt holds a letter with so many accents or other marks on it that a key log "
     "could not lay it out; a letter with its marks takes at most %1 characters. Nothing was pasted."},
    {kStringTable, 45132,
     "Nothing was pasted.\nThe clipboard holds a web page's formatted text (HTML) only; a key log pastes "
     "text and rich text."},
    {kStringTable, 61440, "Open"},
    {kStringTable, 61441, "Save As"},
    {kStringTable, 61442, "Save As"},
    {kStringTable, 61697, "Failed to open document."},
    {kStringTable, 61698, "Failed to save document."},
    {kStringTable, 61702, "Failed to start print job."},
    {kStringTable, 45040, "The folder or the file is read-only, or you may not write there."},
    {kStringTable, 45041, "The folder does not exist."},
    {kStringTable, 45042, "The disk is full."},
    {kStringTable, 45043, "A folder of that name is in the way."},
    {kStringTable, 45044, "The system reports: %1"},
    {kStringTable, 45045, "The cause is unknown."},

    // Model dialog (template 153: the caption as item 0, controls by their ids).
    {kStringTable, 151, "Clicking OK launches an emulator for the selected calculator."},
    {kStringTable, 152, "Save and Exit"},
    {DialogResource(153), 0, "Select Calculator Model"},
    {DialogResource(153), 1, "OK"},
    {DialogResource(153), 2, "Cancel"},
    {DialogResource(153), 20009, "Select a calculator model."},
    {DialogResource(153), 20010, "The selected model is used from the next start."},

    // Status bar: insert mode and the key-log states.
    {kStringTable, 45004, "INS"},
    {kStringTable, 45005, "OVR"},
    {kStringTable, 45009, " "},
    {kStringTable, 45010, "Playing..."},
    {kStringTable, 45011, "Step Playing..."},
    {kStringTable, 45012, "Paused"},
    {kStringTable, 45013, "Recording..."},
    {kStringTable, 45014, ""},

    // Tool tips of the key-log commands: the status prompt, then the tip.
    {kStringTable, 35047, "Plays the key log automatically.\nAuto Play"},
    {kStringTable, 35048,
     "Plays the key log one key at a time; choose Step Play again for the next key.\nStep Play"},
    {kStringTable, 35049, "Stops playing or recording.\nStop"},
    {kStringTable, 35050, "Pauses the playback.\nPause"},
    {kStringTable, 35052,
     "Records the keys you click on the calculator into the key log; the PC keyboard does not "
     "reach the calculator while recording.\nRecord"},
    // The edit bar's buttons and its menu item.
    {kStringTable, 35024, "Adds a new Key-Log record.\nAdd"},
    {kStringTable, 35025, "Deletes an existing Key-Log record.\nDelete"},
    {kStringTable, 35051, "Inserts a pause.\nInsert Pause"},

    // Update check: the dialog (template 158), the program's version in the user agent,
    // the checking tool's box.
    {kStringTable, 101, "Auto Notification of Update"},
    {kStringTable, 103, "A new update is available."},
    {kStringTable, 104, "To access the update page, "},
    {kStringTable, 105, "click here:"},
    {kStringTable, 106, "https://%1/all/update/manager_update/"},
    {kStringTable, 107, "OK"},
    {kStringTable, 162, "Disable Auto Notification of Update"},
    {kStringTable, 61446, "3.1.0.0"},
    {kStringTable, 45116, "UpDateCheck URL"},
    {kStringTable, Cmd::AutoUpdateNotification,
     "Switches the automatic notification of updates on or off.\nAuto Notification of Update"},

    // Message texts, by the string id of their message record.
    {kStringTable, 40001, "At least one file has unsaved edits.\nSave edits? "},
    {kStringTable, 40002, "The file %1 already exists.\nOverwrite it?"},
    {kStringTable, 40003, "An error occurred while reading the file %1.\nThe file may be corrupted."},
    {kStringTable, 40006,
     "A Key-Log file cannot be played while it is being edited. Do you want to save the file and then "
     "play it?"},
    {kStringTable, 40007, "There is no more playable data."},
    {kStringTable, 40009,
     "You cannot delete all Key-Log records at once.\nBefore deleting the selected record, first add new "
     "record. "},
    {kStringTable, 40013,
     "You are about to delete the selected Key-Log record. Once deleted, a record cannot be "
     "recovered.\nDo you want to continue?"},
    {kStringTable, 40015,
     "The application is already running.\nAnother user may already be using the application."},
    {kStringTable, 40017, "%1\nThis file is read-only.\nUse a different file name."},
    {kStringTable, 40019,
     "A problem occurred while adding a Key-Log record.\nAfter confirming there is enough memory "
     "capacity to store the record, try again."},
    {kStringTable, 40021, "Make sure that you are logged on with administrator privileges."},
    {kStringTable, 40022,
     "A problem occurred while writing to the file %1 because not enough disk space is "
     "available.\nCheck the remaining capacity of your disk and try again."},
    {kStringTable, 40023,
     "This application cannot be started up because the DLL version is wrong.\nThis may be due to a "
     "problem during installation. Re-install the application."},
    {kStringTable, 40024,
     "A problem occurred while reading file %1.\nThe disk being read from may be damaged or may not "
     "exist. Check the disk and try again."},
    {kStringTable, 40025,
     "A problem occurred while writing file %1.\nThe disk being written to may be damaged or may not "
     "exist. Check the disk and try again."},
    {kStringTable, 40026,
     "A problem occurred while reading file %1.\nThe file may have been moved or deleted."},
    {kStringTable, 40027, "There is not enough memory.\nIncrease memory capacity and try again."},
    {kStringTable, 40028,
     "The emulator is performing a calculation. Do you want to force it to stop?\nDoing so will result "
     "in a loss of data."},
    {kStringTable, 40029, "The emulator has finished its calculation.\nDo you want to exit the application?"},
    {kStringTable, 40030,
     "A problem occurred while launching the emulator.\nTry re-starting the application.\nIf you still "
     "cannot launch, it could mean that the emulator is damaged. Update the emulator or reinstall it."},
    {kStringTable, 40031,
     "A problem occurred while launching the manual (%1) viewer.\nDownload the viewer from the site "
     "below and reinstall it.\nhttps://pdfreaders.org/"},
    {kStringTable, 40032, "The following characters cannot be used in a Key-Log record name.\n:\\/?*[]"},
    {kStringTable, 40034,
     "The path and/or filename exceeds the maximum length allowed by your operating system."},
    {kStringTable, 40035,
     "A problem occurred while importing %1.Note that import of a file created on another model is not "
     "supported."},
    {kStringTable, 40036,
     "A Key-Log file cannot be created or opened while Key-Log data is being played back or "
     "recorded.\nStop playback or recording and try again."},
    {kStringTable, 40037, "Invalid File Name"},
    {kStringTable, 40038, "Too Many Files Selected"},
    {kStringTable, 40039, "File Extension Error"},
    {kStringTable, 40040, "%1 Invalid Extension"},
    {kStringTable, 40041,
     "A problem occurred while accessing the registry.Check to make sure that the emulator is installed "
     "correctly."},
    {kStringTable, 40042, "Invalid Folder Name"},
    {kStringTable, 40043,
     "A system error has occurred.\nExit the emulator and restart it. If this does not correct the "
     "problem, it could mean that the emulator file is damaged. Reinstall the emulator."},
    {kStringTable, 40044,
     "A system error has occurred.\n(1)Shut down all other applications that you are not currently "
     "using.\n(2)Check how much free space is available on your computer's hard disk.\n(3)Exit the "
     "emulator and restart it. If this does not correct the problem,\nit could be the emulator files "
     "have been corrupted. Please reinstall the emulator."},
    {kStringTable, 40046,
     "This data was created by a different model or different version. Because of this, some key names "
     "may be wrong. Though the Key-Log will play back, some operations may not be performed correctly."},
    {kStringTable, 40047, "Guest user access is not allowed.  Log in with another type of account."},
    {kStringTable, 40048,
     "This will update Emulator.\nIt may take several minutes for the Tavrin window to appear."},
    {kStringTable, 40049, "Update is complete."},
    {kStringTable, 40050,
     "This data was created by a different model or different version. Because of this, some key names "
     "may be wrong. Though the Key-Log will play back, some operations may not be performed correctly."},
    {kStringTable, 40051,
     "This data was created by a different model or different version. Because of this, some key names "
     "may be wrong. Though the Key-Log will play back, some operations may not be performed correctly."},
    {kStringTable, 40052, "When pasting to Excel, paste from cell %1."},
    {kStringTable, 40053,
     "The copied formula could not be converted to the calculator's syntax. The copied data will be "
     "pasted as a value."},
    {kStringTable, 40054,
     "There is a cell reference that exceeds the range of the spreadsheet. The copied data will be "
     "pasted as a value."},
    {kStringTable, 40055, "The copied data is too big. The copied data will be pasted as a value."},
    {kStringTable, 40056, "Install the add-in application?\n%1"},
    {kStringTable, 40057,
     "Storage Memory is full or one or more files in memory are the same as files being "
     "copied.\nDelete the file(s) with the same name(s) or increase Storage Memory capacity."},

    // ---- Main window: menus 128, 138 and 139 (popups under MenuRes ids), tool-bar tips,
    // bar titles ----
    // Main menu.
    {MenuRes::Main, MenuRes::PopupFile, "&File"},
    {MenuRes::Main, Cmd::FileNew, "&New\tCtrl+N"},
    {MenuRes::Main, Cmd::FileOpen, "&Open...\tCtrl+O"},
    {MenuRes::Main, Cmd::FileClose, "&Close"},
    {MenuRes::Main, Cmd::CaptureScreen, "&Capture Screen"},
    {MenuRes::Main, Cmd::FileSave, "&Save\tCtrl+S"},
    {MenuRes::Main, Cmd::FileSaveAs, "Save &As..."},
    {MenuRes::Main, Cmd::FilePrint, "&Print...\tCtrl+P"},
    {MenuRes::Main, Cmd::FilePrintPreview, "Print Pre&view"},
    {MenuRes::Main, Cmd::FilePrintSetup, "P&rint Setup..."},
    {MenuRes::Main, Cmd::FileMruFirst, "Recent File"},
    {MenuRes::Main, Cmd::ChangeModelAndExit, "&Change Calculator Model and Exit..."},
    {MenuRes::Main, Cmd::AppExit, "E&xit"},
    {MenuRes::Main, MenuRes::PopupEdit, "&Edit"},
    {MenuRes::Main, Cmd::EditUndo, "&Undo\tCtrl+Z"},
    {MenuRes::Main, Cmd::EditRedo, "&Redo\tCtrl+Y"},
    {MenuRes::Main, Cmd::EditCut, "Cu&t\tCtrl+X"},
    {MenuRes::Main, Cmd::EditCopy, "&Copy\tCtrl+C"},
    {MenuRes::Main, Cmd::EditPaste, "&Paste\tCtrl+V"},
    {MenuRes::Main, Cmd::EditClear, "Cle&ar\tDel"},
    {MenuRes::Main, Cmd::EditSelectAll, "Select A&ll\tCtrl+A"},
    {MenuRes::Main, MenuRes::PopupView, "&View"},
    {MenuRes::Main, MenuRes::PopupCalcKey, "Calc &Key"},
    {MenuRes::Main, 36001, "&Small"},
    {MenuRes::Main, 36002, "&Normal"},
    {MenuRes::Main, 36003, "Large &1"},
    {MenuRes::Main, 36004, "Large &2"},
    {MenuRes::Main, 36005, "Large &3"},
    {MenuRes::Main, MenuRes::PopupCalcScreen, "Calc &Screen"},
    {MenuRes::Main, 35031, "&Small"},
    {MenuRes::Main, 35032, "&Normal"},
    {MenuRes::Main, 35033, "Large &1"},
    {MenuRes::Main, 35034, "Large &2"},
    {MenuRes::Main, 35035, "Large &3"},
    {MenuRes::Main, MenuRes::PopupToolBar, "&Toolbar"},
    {MenuRes::Main, Cmd::ViewToolBar, "&Standard"},
    {MenuRes::Main, Cmd::ViewLogBar, "&Log"},
    {MenuRes::Main, Cmd::ViewKeyLogBar, "&Edit"},
    {MenuRes::Main, Cmd::ViewBitmapBar, "&Bitmap"},
    {MenuRes::Main, MenuRes::PopupKeyLog, "Key&Log"},
    {MenuRes::Main, Cmd::KeyLogAdd, "&Add"},
    {MenuRes::Main, Cmd::KeyLogDelete, "&Delete"},
    {MenuRes::Main, Cmd::Emulator, "E&mulator"},
    {MenuRes::Main, Cmd::Editor, "&Editor"},
    {MenuRes::Main, Cmd::AutoPlay, "Auto &Play"},
    {MenuRes::Main, Cmd::StepPlay, "&Step Play"},
    {MenuRes::Main, Cmd::Stop, "S&top"},
    {MenuRes::Main, Cmd::Pause, "Pa&use"},
    {MenuRes::Main, Cmd::Record, "&Record"},
    {MenuRes::Main, Cmd::InsertPause, "&Insert Pause"},
    {MenuRes::Main, MenuRes::PopupWindow, "&Window"},
    {MenuRes::Main, Cmd::WindowCascade, "&Tiled"},
    {MenuRes::Main, Cmd::WindowTile, "&Horizontal"},
    {MenuRes::Main, MenuRes::PopupTools, "&Tools"},
    {MenuRes::Main, Cmd::Options, "&Options..."},
    {MenuRes::Main, MenuRes::PopupHelp, "&Help"},
    {MenuRes::Main, MenuRes::PopupManual, "&Manual"},
    {MenuRes::Main, Cmd::ManualCalculator, "&Calculator"},
    {MenuRes::Main, Cmd::ManualProgram, "&Tavrin"},
    {MenuRes::Main, Cmd::AutoUpdateNotification, "Auto &Notification of Update"},
    {MenuRes::Main, Cmd::License, "&License"},
    {MenuRes::Main, Cmd::About, "&About..."},

    // Screen bar's context menu.
    {MenuRes::LCDContext, MenuRes::PopupContext, "lcd"},
    {MenuRes::LCDContext, Cmd::CaptureScreen, "Capture Screen"},
    {MenuRes::LCDContext, Cmd::CaptureAndCopy, "Copy"},
    {MenuRes::LCDContext, MenuRes::PopupSize, "Size"},
    {MenuRes::LCDContext, 35031, "Small"},
    {MenuRes::LCDContext, 35032, "Normal"},
    {MenuRes::LCDContext, 35033, "Large 1"},
    {MenuRes::LCDContext, 35034, "Large 2"},
    {MenuRes::LCDContext, 35035, "Large 3"},

    // Key-pad bar's context menu.
    {MenuRes::KeyContext, MenuRes::PopupContext, "key"},
    {MenuRes::KeyContext, MenuRes::PopupSize, "Size"},
    {MenuRes::KeyContext, 36001, "Small"},
    {MenuRes::KeyContext, 36002, "Normal"},
    {MenuRes::KeyContext, 36003, "Large 1"},
    {MenuRes::KeyContext, 36004, "Large 2"},
    {MenuRes::KeyContext, 36005, "Large 3"},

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
    {kStringTable, Cmd::Emulator,
     "Send the PC keyboard to the calculator, except while a key log records or plays\nEmulator"},
    {kStringTable, Cmd::Editor, "Send the PC keyboard to the key log\nEditor"},

    // Bar titles and the screen window.
    {kStringTable, ShellStringId::ToolBarStandard, "Standard"},
    {kStringTable, ShellStringId::ToolBarLog, "Log"},
    {kStringTable, ShellStringId::ToolBarKeyLog, "Edit"},
    {kStringTable, ShellStringId::ToolBarBitmap, "Bitmap"},
    {kStringTable, ShellStringId::KeyBarTitle, "Key Pad"},
    {kStringTable, ShellStringId::LCDBarTitle, "Screen"},
    {kStringTable, ShellStringId::NotAttached, "Not Attached"},

    // ---- About box, splash window, manuals and licence; the prompts of their commands ----
    {kStringTable, 132, "Tavrin.pdf"},
    {kStringTable, 133, "license.rtf"},
    {kStringTable, 134, TAVRIN_SITE_URL},
    {kStringTable, 140, "Tavrin Version "},
    {kStringTable, 149, "Copyright © QELVO. Free software under the MIT licence."},
    {kStringTable, 150, "OS Version "},
    {kStringTable, 154, TAVRIN_CALC_MANUAL_URL},
    {kStringTable, 45108, "The file %1 cannot be found."},
    {kStringTable, 57345, "Ready"},
    {DialogResource(100), 0, "About Tavrin"},
    {DialogResource(100), 1003, "Visit our Education website at:"},
    {DialogResource(100), 20003, "Copyright © QELVO. Free software under the MIT licence."},
    {DialogResource(100), 20004, "This application uses libraries by the Independent JPEG Group."},
    {kStringTable, Cmd::About, "Display program information, version number and copyright\nAbout"},
    {kStringTable, Cmd::Options, "Change the capture, key-log and spreadsheet options\nOptions"},
    {kStringTable, Cmd::ChangeModelAndExit,
     "Choose the calculator model of the next start and exit\nChange Calculator Model"},
    {kStringTable, Cmd::ManualProgram, "Open the manual of Tavrin\nTavrin Manual"},
    {kStringTable, Cmd::License, "Show the licence of Tavrin\nLicense"},
    {kStringTable, Cmd::ManualCalculator, "Open the web page of the calculator's manual\nCalculator Manual"},
    {kStringTable, Cmd::WindowCascade, "Arrange the windows so that they overlap\nTiled"},
    {kStringTable, Cmd::WindowTile, "Arrange the windows one above the other\nHorizontal"},
    {kStringTable, Cmd::ViewToolBar, "Show or hide the standard toolbar\nStandard Toolbar"},
    {kStringTable, Cmd::ViewLogBar, "Show or hide the key-log toolbar\nLog Toolbar"},
    {kStringTable, Cmd::ViewKeyLogBar, "Shows/hides the edit toolbar.\nShows/hides the edit toolbar."},
    {kStringTable, Cmd::ViewBitmapBar, "Show or hide the picture toolbar\nBitmap Toolbar"},

    // ---- Options: the sheet's caption and its pages (dialogs 129, 130, 138) ----
    {kStringTable, 135, "Options Dialog"},
    {DialogResource(129), 0, "Capture Screen"},
    {DialogResource(129), 1000, "Add a frame for screen capture. "},
    {DialogResource(129), 20008, "During screen capture, display using size"},
    {DialogResource(129), ListItemId(1001, 0), "Small"},
    {DialogResource(129), ListItemId(1001, 1), "Normal"},
    {DialogResource(129), ListItemId(1001, 2), "x3"},
    {DialogResource(130), 0, "Key-Log"},
    {DialogResource(130), 1050, "Show the current key during Key-Log play."},
    {DialogResource(130), 1051, "Show the next key operation during Key-Log play."},
    {DialogResource(130), 1052, "After pausing, resume after "},
    {DialogResource(130), 30001, "minutes"},
    {DialogResource(130), 30002, "seconds elapse."},
    {DialogResource(130), 30003, "Play interval:"},
    {DialogResource(130), 30004, "seconds"},
    {DialogResource(130), ListItemId(20002, 0), "0.1"},
    {DialogResource(130), ListItemId(20002, 1), "0.5"},
    {DialogResource(130), ListItemId(20002, 2), "1"},
    {DialogResource(130), ListItemId(20002, 3), "1.5"},
    {DialogResource(130), ListItemId(20002, 4), "2"},
    {DialogResource(130), ListItemId(20002, 5), "2..5"},
    {DialogResource(130), ListItemId(20002, 6), "3"},
    {DialogResource(130), ListItemId(20002, 7), "3.5"},
    {DialogResource(130), ListItemId(20002, 8), "4"},
    {DialogResource(130), ListItemId(20002, 9), "4.5"},
    {DialogResource(130), ListItemId(20002, 10), "5"},
    {DialogResource(138), 0, "Spreadsheet"},
    {DialogResource(138), 30001, "Paste Special"},
    {DialogResource(138), 30002, "Excel Language"},
    {DialogResource(138), ListItemId(20002, 0), "Paste Formulas"},
    {DialogResource(138), ListItemId(20002, 1), "Paste Values"},

    // The automatic test harness (test mode only). "Playng" is the item's text as it
    // has always been.
    {kStringTable, ShellStringId::TestBatchByList, "Batch processing by the list"},
    {kStringTable, ShellStringId::TestImportLog, "Import auto test log"},
    {kStringTable, ShellStringId::TestPlayLog, "Playng auto test log"},
    {kStringTable, ShellStringId::TestCountLog, "Counting log data"},
    {kStringTable, ShellStringId::TestListFilter, "Auto test log list(*.lst)|*.lst||"},
    {kStringTable, ShellStringId::TestLogFilter, "Auto test log(*.log)|*.log||"},
    {kStringTable, ShellStringId::TestCountText,
     "全行数=%d\n全文字数=%d\nキートップ数=%d\nコメント文字数=%d"},

    // Pictures: the capture commands, the zooms (their tips name the picture bar's list
    // items), Print Setup, the BMP extension and the picture view's context menu.
    {kStringTable, Cmd::CaptureScreen, "Capture the calculator screen\nCapture Screen"},
    {kStringTable, Cmd::CaptureAndCopy,
     "Capture the calculator screen and copy it to the Clipboard\nOne Step Capture & Copy"},
    {kStringTable, Cmd::CaptureOuterFrame, "Add a frame around captured screens\nOuter Frame"},
    {kStringTable, Cmd::PictureZoom1, "Show the picture at its own size\nSmall"},
    {kStringTable, Cmd::PictureZoom2, "Show the picture at twice its size\nNormal"},
    {kStringTable, Cmd::PictureZoom3, "Show the picture at three times its size\nx3"},
    {kStringTable, Cmd::FilePrintSetup, "Change the printer and printing options\nPrint Setup"},
    {kStringTable, 45021, ".bmp"},
    {MenuRes::PictureContext, Cmd::EditCopy, "&Copy"},
    {MenuRes::PictureContext, MenuRes::PopupSize, "Si&ze"},
    {MenuRes::PictureContext, Cmd::PictureZoom1, "x&1"},
    {MenuRes::PictureContext, Cmd::PictureZoom2, "x&2"},
    {MenuRes::PictureContext, Cmd::PictureZoom3, "x&3"},
};

} // namespace

// The span views the static array itself, not a copy, so it stays valid for the whole run and
// lists the entries in the order written. One lookup path runs like this: ShowMessage with code
// 63, kMessageSystemError, reads record 43 from kCodes and loads string 40043, "A system error has
// occurred" with its restart advice. Message texts that hold "%1" belong to records that take one
// insert, such as 40002 for record 2, and no message text holds "%2". FormatText leaves "%d", as
// in 45007, unchanged, since 'd' is no placeholder to it.
std::span<const ResourceText> EnglishTexts()
{
    // The array converts to the fixed span implicitly, and the length comes from the array's type,
    // so adding or removing an entry needs no hand-kept count.
    return kEnglish;
}

// Passes the whole table to ResourceModule in one call. ShowMessage and AppMessageBox load their
// strings through ResourceModule each time they run, by ids this table holds: 40001 to 40057 and
// 100 for the message texts, and 57344, which the message-box header names as the caption of every
// box.
void InstallEnglishTexts()
{
    // SetBuiltIn receives the span from EnglishTexts rather than the array itself, so both
    // functions hand out one view of the same entries.
    ResourceModule::SetBuiltIn(EnglishTexts());
}
