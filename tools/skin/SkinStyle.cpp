/*
 * Maps key codes to colour families and families to cap colours, and turns key-top text into glyph
 * outlines. Two file-scoped raw fonts hold the label faces. LoadFonts fills them and LabelPath
 * reads them, so LoadFonts must succeed before any label is drawn.
 */
#include "SkinStyle.h"

#include <QRawFont>

namespace SkinStyle {

namespace {
QRawFont g_regular;
QRawFont g_bold;
} // namespace

Family FamilyOf(int keyCode)
{
    switch (keyCode) {
    case 0x7A:
    case 0x6A:
    case 0x5A:
    case 0x4A:
    case 0x3A:
    case 0x2A:
        return Family::Function;
    case 0x29:
    case 0x38:
    case 0x39:
    case 0x28:
        return Family::Cursor;
    case 0x79:
        return Family::Shift;
    case 0x78:
        return Family::Alpha;
    case 0x11:
    case 0x32:
        return Family::Accent;
    // Any code not listed falls to its low nibble: 0x35 has low nibble 5 and is Digit, while 0x36
    // has 6 and is Control.
    default:
        // The lower block (digits, operators, DEL) is the digit family.
        return (keyCode & 0x0F) <= 5 ? Family::Digit : Family::Control;
    }
}

FamilyColors ColorsOf(Family family)
{
    switch (family) {
    case Family::Function:
        return {QColor(0xD9, 0xDE, 0xE6), QColor(0xA7, 0xAF, 0xBC), QColor(0x1C, 0x22, 0x2C)};
    case Family::Cursor:
        return {QColor(0x9A, 0xA3, 0xB0), QColor(0x5E, 0x66, 0x73), QColor(0xFF, 0xFF, 0xFF)};
    case Family::Shift:
        return {QColor(0xFF, 0xC9, 0x4D), QColor(0xE0, 0x8F, 0x10), QColor(0x2A, 0x1A, 0x00)};
    case Family::Alpha:
        return {QColor(0xE8, 0x4A, 0x4A), QColor(0xA8, 0x1E, 0x24), QColor(0xFF, 0xFF, 0xFF)};
    case Family::Digit:
        return {QColor(0xFA, 0xF7, 0xEE), QColor(0xCF, 0xC9, 0xB8), QColor(0x15, 0x15, 0x15)};
    case Family::Accent:
        return {QColor(0x4C, 0x8D, 0xF0), QColor(0x1D, 0x4F, 0xB0), QColor(0xFF, 0xFF, 0xFF)};
    case Family::Control:
    // An unlisted enum value shares the Control colours, so the function always returns a colour
    // set.
    default:
        return {QColor(0x4E, 0x54, 0x60), QColor(0x2B, 0x2F, 0x37), QColor(0xF4, 0xF4, 0xF4)};
    }
}

bool LoadFonts(const QString& regularFile, const QString& boldFile)
{
    // Both fonts are loaded at kLabelPathSize without hinting, so outlines are not snapped to a
    // pixel grid. Both loads run before either is checked, and the result is true only if both
    // fonts are valid.
    g_regular.loadFromFile(regularFile, kLabelPathSize, QFont::PreferNoHinting);
    g_bold.loadFromFile(boldFile, kLabelPathSize, QFont::PreferNoHinting);
    return g_regular.isValid() && g_bold.isValid();
}

QPainterPath LabelPath(const QString& text, bool bold)
{
    // Glyph by glyph along their advances: the labels need no shaping or kerning.
    const QRawFont& font = bold ? g_bold : g_regular;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QPainterPath path;
    double x = 0;
    // Only the x part of each advance is used, so every glyph sits on the baseline at y = 0.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        x += advances[i].x();
    }
    return path;
}

QString DisplayLabel(const QString& keyTop)
{
    // The exact matches return whole replacements first. Any other text only has each "<>" swapped
    // for the double arrow, so "a<>b" becomes "a⇔b".
    QString label = keyTop;
    if (label == QLatin1String("x^2"))
        return QStringLiteral("x\u00B2");
    if (label == QLatin1String("-"))
        return QStringLiteral("\u2212");
    if (label == QLatin1String("(-)"))
        return QStringLiteral("(\u2212)");
    label.replace(QLatin1String("<>"), QStringLiteral("\u21D4"));
    return label;
}

} // namespace SkinStyle
