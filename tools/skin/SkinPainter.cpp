/*
 * Paints the skin's bitmaps from the key-pad, LCD and key-font tables: the key-pad and screen-bar
 * backgrounds, the four looks of each key, the key pad with every key up, a splash picture and two
 * icons. Each size-dependent function takes a size index into those tables and uses k = index + 1
 * as its length unit, so size 2 draws three times as wide as size 0. Key bitmaps are cut from the
 * key-pad background at the key's rectangle, so that background must be painted first.
 * ComposeKeyPad then lays the Up bitmaps, indexed like the table entries, back onto it. Text is
 * drawn as filled outlines from SkinStyle::LabelPath.
 */
#include "SkinPainter.h"

#include "Encodings.h"
#include "KeyFontTables.h"
#include "KeyPadTables.h"
#include "SkinStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstring>

using namespace Lumbra;

namespace {

// Shift functions printed above their keys, named by the key-font table's second record
// of the key. Only these are known; others can be added here.
constexpr int kShiftLegendKeys[] = {0x76, 0x66};

// Linear scan of the key-font table up to its end marker; nullptr when the key has no record.
const KeyFontEntry* FirstRecord(int keyCode)
{
    for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
        if (record->keyCode == keyCode)
            return record;
    }
    return nullptr;
}

// The next record of the same key after its first, or nullptr when it has only one.
const KeyFontEntry* SecondRecord(int keyCode)
{
    const KeyFontEntry* first = FirstRecord(keyCode);
    if (!first)
        return nullptr;
    for (const KeyFontEntry* record = first + 1; record->flags != kKeyFlagEnd; ++record) {
        if (record->keyCode == keyCode)
            return record;
    }
    return nullptr;
}

// Position of the key in the size-0 table; KeyRect uses that index with every size's table, so all
// sizes must list keys in one order. -1 when the key is absent.
int EntryIndexOf(int keyCode)
{
    const KeyPadEntry* table = kKeyPadTables[0].entries;
    for (int i = 0; i < kKeyPadEntryCount; ++i) {
        if (table[i].keyCode == keyCode)
            return i;
    }
    return -1;
}

// The key's position in that size's key pad, with its bitmap size from KeyBitmapSize.
QRect KeyRect(int sizeIndex, int entryIndex)
{
    const KeyPadEntry& entry = kKeyPadTables[sizeIndex].entries[entryIndex];
    const PixelSize size = KeyBitmapSize(entryIndex, sizeIndex);
    return QRect(entry.x, entry.y, size.width, size.height);
}

void PaintBody(QPainter& painter, const QRect& area, double scale)
{
    QLinearGradient body(area.topLeft(), area.bottomLeft());
    body.setColorAt(0, SkinStyle::kBodyTop);
    body.setColorAt(1, SkinStyle::kBodyBottom);
    painter.fillRect(area, body);
    // A faint sheen down the left third, as on a moulded case.
    QLinearGradient sheen(area.topLeft(), area.topRight());
    sheen.setColorAt(0, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.3, QColor(255, 255, 255, 16));
    sheen.setColorAt(0.6, QColor(255, 255, 255, 0));
    painter.fillRect(area, sheen);
    // The rim; its colour is also the bar's drag strip.
    const int rim = std::max(1, int(scale));
    painter.setPen(Qt::NoPen);
    painter.setBrush(SkinStyle::kBodyEdge);
    painter.drawRect(QRect(area.left(), area.top(), area.width(), rim));
    painter.drawRect(QRect(area.left(), area.bottom() - rim + 1, area.width(), rim));
    painter.drawRect(QRect(area.left(), area.top(), rim, area.height()));
    painter.drawRect(QRect(area.right() - rim + 1, area.top(), rim, area.height()));
}

void DrawCenteredText(QPainter& painter, const QPointF& baselineCenter, const QString& text, double pixelSize,
                      bool bold, const QColor& color)
{
    const QPainterPath path = SkinStyle::LabelPath(text, bold);
    // The outline, built at kLabelPathSize, is scaled to pixelSize and moved so its bounding-box
    // centre sits on baselineCenter's x while its origin lands on baselineCenter's y.
    const double factor = pixelSize / SkinStyle::kLabelPathSize;
    QTransform transform;
    transform.translate(baselineCenter.x() - path.boundingRect().center().x() * factor, baselineCenter.y());
    transform.scale(factor, factor);
    painter.fillPath(transform.map(path), color);
}

} // namespace

// The first record's key-top bytes, converted from CP932 and passed to DisplayLabel; empty for a
// key with no record.
QString KeyLabel(int keyCode)
{
    const KeyFontEntry* record = FirstRecord(keyCode);
    if (!record)
        return {};
    return SkinStyle::DisplayLabel(
        Cp932ToUnicode(QByteArrayView(record->keyTop, qsizetype(std::strlen(record->keyTop)))));
}

QImage PaintKeyPadBackground(int sizeIndex)
{
    const PixelSize size = kKeyPadBackgroundSizes[sizeIndex];
    const double k = sizeIndex + 1;
    QImage image(size.width, size.height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintBody(painter, image.rect(), k);

    // A recessed plate under the cursor keys.
    QRect cursor;
    // The plate covers the union of the four cursor keys grown by 2.5 units on each side (5 pixels
    // at size index 1), drawn as an ellipse with a radial shade.
    for (int code : {0x29, 0x38, 0x39, 0x28})
        cursor = cursor.united(KeyRect(sizeIndex, EntryIndexOf(code)));
    const QRectF plate = QRectF(cursor).adjusted(-2.5 * k, -2.5 * k, 2.5 * k, 2.5 * k);
    QRadialGradient dish(plate.center(), plate.width() / 2);
    dish.setColorAt(0, QColor(0x1B, 0x1E, 0x24));
    dish.setColorAt(1, QColor(0x2C, 0x30, 0x39));
    painter.setPen(QPen(QColor(0x50, 0x56, 0x62), std::max(0.6, 0.5 * k)));
    painter.setBrush(dish);
    painter.drawEllipse(plate);

    // A lighter panel behind the number block.
    const QRect seven = KeyRect(sizeIndex, EntryIndexOf(0x75));
    const QRect exe = KeyRect(sizeIndex, EntryIndexOf(0x32));
    // The panel spans from the top-left of key 0x75 to the bottom-right of key 0x32, grown by 4
    // units sideways and 3.5 up and down.
    const QRectF panel =
        QRectF(QRect(seven.topLeft(), exe.bottomRight())).adjusted(-4 * k, -3.5 * k, 4 * k, 3.5 * k);
    painter.setPen(QPen(QColor(0x4A, 0x50, 0x5C), std::max(0.6, 0.4 * k)));
    painter.setBrush(QColor(0x30, 0x34, 0x3E));
    painter.drawRoundedRect(panel, 3 * k, 3 * k);

    // Legends come from each listed key's second font record; a key without one, or missing from
    // the pad, gets none. Each is centred over its key, 0.9 units above its top, 4.2 units high
    // and bold.
    for (int code : kShiftLegendKeys) {
        const KeyFontEntry* second = SecondRecord(code);
        const int entry = EntryIndexOf(code);
        if (!second || entry < 0)
            continue;
        const QRect key = KeyRect(sizeIndex, entry);
        DrawCenteredText(painter, QPointF(key.center().x() + 0.5, key.top() - 0.9 * k),
                         SkinStyle::DisplayLabel(QString::fromLatin1(second->keyName)), 4.2 * k, true,
                         SkinStyle::kShiftLegend);
    }
    painter.end();
    return image;
}

QImage PaintLCDBackground(int sizeIndex)
{
    const PixelSize size = kLCDBackgroundSizes[sizeIndex];
    const double k = sizeIndex + 1;
    QImage image(size.width, size.height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintBody(painter, image.rect(), k);

    const LCDRect& lcd = kLCDRects[sizeIndex];
    const QRectF screen(lcd.x, lcd.y, lcd.width, lcd.height);
    // The bezel reaches 10 units left and right of the screen, 9 above and 8 below, with 5-unit
    // corners; the glass then covers the screen plus 1.5 units.
    const QRectF bezel = screen.adjusted(-10 * k, -9 * k, 10 * k, 8 * k);
    QLinearGradient bezelShade(bezel.topLeft(), bezel.bottomLeft());
    bezelShade.setColorAt(0, QColor(0x1C, 0x1F, 0x25));
    bezelShade.setColorAt(1, SkinStyle::kBezel);
    painter.setPen(QPen(QColor(0x55, 0x5B, 0x67), std::max(0.6, 0.5 * k)));
    painter.setBrush(bezelShade);
    painter.drawRoundedRect(bezel, 5 * k, 5 * k);

    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, SkinStyle::kScreenGlass.lighter(106));
    glass.setColorAt(1, SkinStyle::kScreenGlass.darker(108));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawRect(screen.adjusted(-1.5 * k, -1.5 * k, 1.5 * k, 1.5 * k));

    // Both text lines are centred on the image above the bezel, the large one 9 units above it and
    // the small one 2.5.
    DrawCenteredText(painter, QPointF(image.width() / 2.0, bezel.top() - 9 * k), QStringLiteral("Lumbra"),
                     13 * k, true, QColor(0xE6, 0xE9, 0xEF));
    DrawCenteredText(painter, QPointF(image.width() / 2.0, bezel.top() - 2.5 * k),
                     QStringLiteral("GRAPHING CALCULATOR"), 4.5 * k, false, QColor(0x9A, 0xA2, 0xAF));
    painter.end();
    return image;
}

std::vector<QImage> PaintKeyBitmaps(const QImage& keyPadBackground, int sizeIndex, int entryIndex)
{
    // The patch under the key gives each look its background, so the cap's corners blend into the
    // pad.
    const QRect rect = KeyRect(sizeIndex, entryIndex);
    const QImage patch = keyPadBackground.copy(rect);
    const int keyCode = kKeyPadTables[sizeIndex].entries[entryIndex].keyCode;
    // The scale is the key's height over its size-0 height: a key 18 pixels high at size 0 and 36
    // here gets 2.0.
    const KeyCapDesign cap{KeyLabel(keyCode), SkinStyle::FamilyOf(keyCode),
                           double(rect.height()) / kKeyBitmapSize0[entryIndex].height, sizeIndex};
    std::vector<QImage> looks;
    // The looks are returned in this order: Up, Down, Focus, Disabled.
    for (CapLook look : {CapLook::Up, CapLook::Down, CapLook::Focus, CapLook::Disabled})
        looks.push_back(PaintKeyCap(patch, cap, look));
    return looks;
}

QImage ComposeKeyPad(const QImage& keyPadBackground, int sizeIndex, const std::vector<QImage>& upBitmaps)
{
    QImage image = keyPadBackground.copy();
    QPainter painter(&image);
    const KeyPadEntry* table = kKeyPadTables[sizeIndex].entries;
    // Up bitmaps are indexed like the table entries; drawing stops at the shorter of the two, so a
    // short vector leaves the remaining keys as bare background.
    for (int i = 0; i < kKeyPadEntryCount && size_t(i) < upBitmaps.size(); ++i)
        painter.drawImage(table[i].x, table[i].y, upBitmaps[size_t(i)]);
    painter.end();
    return image;
}

QImage PaintSplash(const QImage& lcdBar0, const QImage& keyPad0)
{
    QImage image(kSplashSize.width, kSplashSize.height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient back(0, 0, image.width(), image.height());
    back.setColorAt(0, QColor(0x1E, 0x33, 0x5C));
    back.setColorAt(1, QColor(0x0E, 0x12, 0x1B));
    painter.fillRect(image.rect(), back);

    // The calculator: screen bar over key pad, scaled to the picture's height.
    const double height = lcdBar0.height() + keyPad0.height();
    // The calculator is scaled to the picture's height less 12 pixels above and below, e.g. a bar
    // of 100 and a pad of 300 in a 424-pixel picture give factor 1.0; it sits 24 pixels from the
    // right edge.
    const double factor = (image.height() - 24) / height;
    const QRectF lcd(image.width() - 24 - lcdBar0.width() * factor, 12, lcdBar0.width() * factor,
                     lcdBar0.height() * factor);
    const QRectF pad(lcd.left(), lcd.bottom(), keyPad0.width() * factor, keyPad0.height() * factor);
    QPainterPath outline;
    outline.addRoundedRect(lcd.united(pad).adjusted(-2, -2, 2, 2), 10, 10);
    // The shadow is the outline moved 4 right and 5 down, filled before the clip so it shows
    // outside the calculator; the images are then clipped to the rounded outline, which is stroked
    // over their edges.
    painter.fillPath(outline.translated(4, 5), QColor(0, 0, 0, 90));
    painter.save();
    painter.setClipPath(outline);
    painter.drawImage(lcd, lcdBar0);
    painter.drawImage(pad, keyPad0);
    painter.restore();
    painter.setPen(QPen(QColor(0x5A, 0x62, 0x70), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // The titles are centred in the space left of the calculator, less a 12-pixel gap.
    const double textCenter = (lcd.left() - 12) / 2;
    DrawCenteredText(painter, QPointF(textCenter, 150), QStringLiteral("Tavrin"), 62, true,
                     QColor(0xF4, 0xF6, 0xFA));
    DrawCenteredText(painter, QPointF(textCenter, 196), QStringLiteral("Lumbra"), 30, false,
                     QColor(0xF2, 0xB1, 0x34));
    painter.setPen(QPen(QColor(0xF2, 0xB1, 0x34, 160), 2));
    painter.drawLine(QPointF(textCenter - 80, 166), QPointF(textCenter + 80, 166));
    painter.end();
    return image;
}

QImage PaintCalculatorIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid of u pixels each, so a 32-pixel icon has u = 2; outside the shapes
    // the background stays transparent.
    const double u = pixels / 16.0;
    const QRectF body(2.5 * u, 0.5 * u, 11 * u, 15 * u);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, SkinStyle::kBodyTop.lighter(130));
    shade.setColorAt(1, SkinStyle::kBodyBottom);
    painter.setPen(QPen(SkinStyle::kBodyEdge, std::max(0.8, 0.6 * u)));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 1.6 * u, 1.6 * u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SkinStyle::kScreenGlass);
    painter.drawRect(QRectF(4 * u, 2 * u, 8 * u, 4 * u));
    // A 3×3 grid of keys under the screen; only the bottom-right one takes the accent colour.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool accent = row == 2 && column == 2;
            painter.setBrush(accent ? SkinStyle::ColorsOf(SkinStyle::Family::Accent).top
                                    : SkinStyle::ColorsOf(SkinStyle::Family::Digit).top);
            painter.drawRoundedRect(QRectF((4 + column * 2.9) * u, (7.4 + row * 2.6) * u, 2.2 * u, 1.8 * u),
                                    0.4 * u, 0.4 * u);
        }
    }
    painter.end();
    return image;
}

QImage PaintKeyLogIcon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same 16-unit grid as the calculator icon.
    const double u = pixels / 16.0;
    // A page with a folded corner and lines of text.
    QPainterPath page;
    page.moveTo(2 * u, 0.5 * u);
    page.lineTo(10 * u, 0.5 * u);
    page.lineTo(14 * u, 4.5 * u);
    page.lineTo(14 * u, 15.5 * u);
    page.lineTo(2 * u, 15.5 * u);
    page.closeSubpath();
    painter.setPen(QPen(QColor(0x55, 0x5B, 0x67), std::max(0.8, 0.6 * u)));
    painter.setBrush(QColor(0xFB, 0xFB, 0xF8));
    painter.drawPath(page);
    painter.setBrush(QColor(0xD8, 0xDB, 0xE0));
    QPainterPath fold;
    fold.moveTo(10 * u, 0.5 * u);
    fold.lineTo(10 * u, 4.5 * u);
    fold.lineTo(14 * u, 4.5 * u);
    fold.closeSubpath();
    painter.drawPath(fold);
    painter.setPen(QPen(QColor(0x9A, 0xA2, 0xAF), std::max(0.7, 0.7 * u)));
    for (double y : {3.0, 5.5})
        painter.drawLine(QPointF(3.5 * u, y * u), QPointF(8.5 * u, y * u));
    // A key cap on the page.
    const QRectF cap(4 * u, 8 * u, 8 * u, 6 * u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(cap.translated(0, 0.8 * u), 1.4 * u, 1.4 * u);
    const SkinStyle::FamilyColors colors = SkinStyle::ColorsOf(SkinStyle::Family::Accent);
    QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
    shade.setColorAt(0, colors.top);
    shade.setColorAt(1, colors.bottom);
    painter.setBrush(shade);
    painter.drawRoundedRect(cap, 1.4 * u, 1.4 * u);
    // The EXE label is drawn only from 32 pixels up, at 3.2 units (6.4 pixels at 32).
    if (pixels >= 32)
        DrawCenteredText(painter, QPointF(cap.center().x(), cap.bottom() - 1.6 * u), QStringLiteral("EXE"),
                         3.2 * u, true, colors.label);
    painter.end();
    return image;
}
