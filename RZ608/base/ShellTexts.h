#pragma once

// Ids of the main window's texts in the program's one table (EnglishTexts.cpp): the main
// menu (128), the screen bar's and the key-pad bar's context menus (138, 139), the
// tool-bar tips and the bar titles. Menu items are keyed by their command id; a popup has
// none, so its text is kept under the popup id below.
#include "ResourceModule.h"

#include <cstdint>

namespace MenuRes {
constexpr uint32_t Main = MenuResource(128);
// The picture view's context menu: "&Copy" and the popup "Si&ze" (PopupSize).
constexpr uint32_t PictureContext = MenuResource(137);
constexpr uint32_t LCDContext = MenuResource(138);
constexpr uint32_t KeyContext = MenuResource(139);

// Popups of the main menu.
constexpr uint32_t PopupFile = 1;
constexpr uint32_t PopupEdit = 2;
constexpr uint32_t PopupView = 3;
constexpr uint32_t PopupKeyLog = 4;
constexpr uint32_t PopupWindow = 5;
constexpr uint32_t PopupTools = 6;
constexpr uint32_t PopupHelp = 7;
constexpr uint32_t PopupCalcKey = 31;
constexpr uint32_t PopupCalcScreen = 32;
constexpr uint32_t PopupToolBar = 33;
constexpr uint32_t PopupManual = 71;

// Popups of the context menus: the menu itself ("lcd", "key") and its "Size".
constexpr uint32_t PopupContext = 1;
constexpr uint32_t PopupSize = 2;
} // namespace MenuRes

// String ids of the main window's own texts.
namespace ShellStringId {
// Window titles of the tool bars.
constexpr uint32_t ToolBarStandard = 45101;
constexpr uint32_t ToolBarLog = 45102;
constexpr uint32_t ToolBarKeyLog = 45103;
constexpr uint32_t ToolBarBitmap = 45104;
// Window titles of the key-pad and screen bars.
constexpr uint32_t KeyBarTitle = 45105;
constexpr uint32_t LCDBarTitle = 45106;
// Drawn into the screen window while the engine does not draw there.
constexpr uint32_t NotAttached = 45107;
// The automatic test harness: its menu items, the filters of its two Open dialogs and
// the text of its count.
constexpr uint32_t TestBatchByList = 45109;
constexpr uint32_t TestImportLog = 45110;
constexpr uint32_t TestPlayLog = 45111;
constexpr uint32_t TestCountLog = 45112;
constexpr uint32_t TestListFilter = 45113;
constexpr uint32_t TestLogFilter = 45114;
constexpr uint32_t TestCountText = 45115;
} // namespace ShellStringId

// The text shown for a command: the part of its string after the line feed (the tip),
// or the whole string when it has none.
QString CommandTip(uint32_t commandId);
// The status-bar prompt of a command: the part of its string before the line feed.
QString CommandPrompt(uint32_t commandId);

// The status bar's text while no prompt shows.
inline constexpr uint32_t kIdleMessageStringId = 57345;
