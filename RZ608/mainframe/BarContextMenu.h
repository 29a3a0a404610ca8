#pragma once

// The context menus of the key-pad bar (139, popup "key") and the screen bar (138, popup
// "lcd"), built from the string table: their "Size" popup with the five sizes, the
// current one checked, and for the screen bar Capture Screen and Copy. Each command
// goes to the router, which runs it only when some part of the program handles it.
#include <QPoint>
#include <cstdint>
#include <memory>

class CommandRouter;
class QMenu;
class QWidget;

// The menu itself, for showing and for tests; firstSizeId is 36001 or 35031.
std::unique_ptr<QMenu> BuildBarContextMenu(uint32_t menuResource, uint32_t firstSizeId, int sizeIndex,
                                           CommandRouter* router, QWidget* parent);

// Builds and runs the menu at the global point.
void ShowBarContextMenu(uint32_t menuResource, uint32_t firstSizeId, int sizeIndex, CommandRouter* router,
                        QWidget* parent, const QPoint& globalPos);
