#pragma once

// The 16 x 15 button images of the tool bars, drawn by the program itself: a page, a
// folder, a disk, a printer, scissors, and so on, one per command.
#include <QIcon>
#include <QPixmap>
#include <cstdint>

QIcon ToolBarImage(uint32_t commandId);
// The mark of an outline face in the edit bar's face list (16 x 15, transparent ground).
QPixmap FaceTypeMark();
