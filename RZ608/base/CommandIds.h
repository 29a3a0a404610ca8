// base/: the bottom of the program: access to the debug log, the command ids, the key-log states' ids, the
// ids of the main window's texts, the tool-bar base and its images. It includes only its own headers of
// RZ608/ (RZ608/Layers.cmake); outside RZ608/ it builds on common/ and platform/.

#pragma once

// Command ids of the main window's menu, tool bars and context menus, with the values the
// resource header has always given them. The document layer and the key-log view handle
// their commands by these ids too.
#include <cstdint>

namespace Cmd {

// File.
constexpr uint32_t FileNew = 57600;
constexpr uint32_t FileOpen = 57601;
constexpr uint32_t FileClose = 57602;
constexpr uint32_t FileSave = 57603;
constexpr uint32_t FileSaveAs = 57604;
constexpr uint32_t FilePrintSetup = 57606;
constexpr uint32_t FilePrint = 57607;
constexpr uint32_t FilePrintPreview = 57609;
constexpr uint32_t FileMruFirst = 57616;
constexpr uint32_t ChangeModelAndExit = 50000;
constexpr uint32_t AppExit = 57665;

// Edit.
constexpr uint32_t EditClear = 57632;
constexpr uint32_t EditClearAll = 57633;
constexpr uint32_t EditCopy = 57634;
constexpr uint32_t EditCut = 57635;
constexpr uint32_t EditFind = 57636;
constexpr uint32_t EditPaste = 57637;
constexpr uint32_t EditReplace = 57641;
constexpr uint32_t EditSelectAll = 57642;
constexpr uint32_t EditUndo = 57643;
constexpr uint32_t EditRedo = 57644;

// View: key-pad sizes, screen sizes, tool bars.
constexpr uint32_t KeySizeFirst = 36001; // Small, Normal, Large 1, Large 2, Large 3
constexpr uint32_t KeySizeLast = 36005;
constexpr uint32_t LCDSizeFirst = 35031;
constexpr uint32_t LCDSizeLast = 35035;
constexpr uint32_t ViewToolBar = 59392;
constexpr uint32_t ViewLogBar = 35064;
constexpr uint32_t ViewKeyLogBar = 35065;
constexpr uint32_t ViewBitmapBar = 35079;

// Key log.
constexpr uint32_t KeyLogAdd = 35024;
constexpr uint32_t KeyLogDelete = 35025;
constexpr uint32_t AutoPlay = 35047;
constexpr uint32_t StepPlay = 35048;
constexpr uint32_t Stop = 35049;
constexpr uint32_t Pause = 35050;
constexpr uint32_t InsertPause = 35051;
constexpr uint32_t Record = 35052;
constexpr uint32_t Editor = 35058;
constexpr uint32_t Emulator = 35059;

// The automatic test harness's context menu (test mode only).
constexpr uint32_t TestBatchByList = 35501;
constexpr uint32_t TestImportLog = 35502;
constexpr uint32_t TestPlayLog = 35503;
constexpr uint32_t TestCountLog = 35504;

// Window, tools, help.
constexpr uint32_t WindowCascade = 57650;
constexpr uint32_t WindowTile = 57651;
constexpr uint32_t Options = 35062;
constexpr uint32_t ManualCalculator = 35082;
constexpr uint32_t ManualProgram = 35057;
constexpr uint32_t AutoUpdateNotification = 50003;
constexpr uint32_t License = 35073;
constexpr uint32_t About = 57664;

// Screen context menu and picture bar.
constexpr uint32_t CaptureScreen = 35060;
constexpr uint32_t CaptureAndCopy = 50005;
constexpr uint32_t CaptureOuterFrame = 35036;
// The picture view's zoom x1, x2, x3; its handler takes the range to 35040 and ignores
// the last.
constexpr uint32_t PictureZoom1 = 35037;
constexpr uint32_t PictureZoom2 = 35038;
constexpr uint32_t PictureZoom3 = 35039;
constexpr uint32_t PictureZoomLast = 35040;

// Status-bar panes.
constexpr uint32_t PaneInsert = 59140;
constexpr uint32_t PaneState = 59141;

// Control ids of the bars.
constexpr uint32_t StandardToolBarId = 0xE800;
constexpr uint32_t StatusBarId = 0xE801;

} // namespace Cmd
