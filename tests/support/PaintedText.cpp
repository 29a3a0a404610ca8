/*
 * Reads back the colours a QTextEdit really paints. The viewport is grabbed into an RGB32 image,
 * then each character position is mapped to its cell in viewport pixels from the text layout and
 * scroll bars. Inside each cell, the most frequent colour other than the whole image's most
 * frequent colour is taken as the character's colour. Commonest does the counting for both the
 * background and the cells. Because CellOf reads the scroll bars when it runs, the image must be
 * grabbed with the edit scrolled as it is when PaintedColors is called.
 */
#include "PaintedText.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <optional>

namespace {

// Counts pixels only where the area overlaps the image. Alpha is forced opaque, so pixels that
// differ only in alpha count as one colour. Ties go to whichever colour the hash yields first,
// because the comparison is strict. When nothing remains, the result is the excepted colour, or 0
// without one. Example: a cell with 7 white and 3 red pixels, with white excepted, gives red; an
// all-white cell gives white.
QRgb Commonest(const QImage& image, const QRect& area, std::optional<QRgb> except)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    if (except)
        counts.remove(*except);
    QRgb best = except.value_or(0);
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// The character's box on the viewport: from where the caret stands before it to where
// it stands after it, on the character's own line.
QRect CellOf(const QTextEdit& edit, int position)
{
    const QTextBlock block = edit.document()->findBlock(position);
    const QTextLayout* layout = block.layout();
    const int inBlock = position - block.position();
    // A block without a layout, or a position past its text, gives an invalid line and so an empty
    // rectangle; Commonest then returns the background for that character.
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid())
        return {};
    // blockBoundingRect is in document coordinates; subtracting the scroll bar values moves it
    // into viewport coordinates.
    const QPointF origin = edit.document()->documentLayout()->blockBoundingRect(block).topLeft() -
                           QPointF(edit.horizontalScrollBar()->value(), edit.verticalScrollBar()->value());
    const qreal left = line.cursorToX(inBlock);
    const qreal right = line.cursorToX(inBlock + 1);
    return QRectF(origin + QPointF(left, line.y()), QSizeF(right - left, line.height())).toAlignedRect();
}

} // namespace

QImage PaintedViewport(QTextEdit& edit)
{
    return edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<uint32_t> PaintedColors(const QTextEdit& edit, const QImage& viewport, int count)
{
    // The background is counted once over the whole image and then excepted in every cell.
    const QRgb background = Commonest(viewport, viewport.rect(), std::nullopt);
    std::vector<uint32_t> colors;
    for (int i = 0; i < count; ++i) {
        const QRgb shown = Commonest(viewport, CellOf(edit, i), background);
        // Example: a pure red pixel, 0xFFFF0000, packs to 0x000000FF.
        colors.push_back(uint32_t(qRed(shown)) | uint32_t(qGreen(shown)) << 8 | uint32_t(qBlue(shown)) << 16);
    }
    return colors;
}
