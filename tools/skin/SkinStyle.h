#pragma once

// The look of the Lumbra skin: colour families of the keys, the body colours and the
// label fonts. Shared by the key caps, the backgrounds, the splash and the icons.
#include <QColor>
#include <QPainterPath>
#include <QString>

namespace SkinStyle {

// Key families, each with its body colours (top and bottom of the cap's gradient) and
// its label colour.
enum class Family { Function, Cursor, Control, Shift, Alpha, Digit, Accent };

struct FamilyColors {
    QColor top;
    QColor bottom;
    QColor label;
};

Family FamilyOf(int keyCode);
FamilyColors ColorsOf(Family family);

// The calculator's body.
inline const QColor kBodyTop(0x3A, 0x3F, 0x4A);
inline const QColor kBodyBottom(0x22, 0x25, 0x2D);
inline const QColor kBodyEdge(0x16, 0x18, 0x1D);
inline const QColor kShiftLegend(0xF2, 0xB1, 0x34);
inline const QColor kFocusRing(0x5C, 0xE1, 0xFF);
inline const QColor kScreenGlass(0xC9, 0xD3, 0xC0);
inline const QColor kBezel(0x12, 0x14, 0x18);

// Label fonts, read from the font files given on the command line: never found by font
// matching, so every build draws the same pixels whatever fonts the machine has.
bool LoadFonts(const QString& regularFile, const QString& boldFile);
// The outline of a text, 64 pixels high, its baseline at y = 0 and starting at x = 0.
QPainterPath LabelPath(const QString& text, bool bold = true);
inline constexpr double kLabelPathSize = 64;

// The text printed on a key: its key-top text with the symbols a key shows.
QString DisplayLabel(const QString& keyTop);

} // namespace SkinStyle
