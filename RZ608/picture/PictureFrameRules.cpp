/*
 * Implements the picture window's geometry rules as pure functions on rectangles. Right and bottom
 * are computed as x + width and y + height, not with QRect's inclusive right() and bottom().
 * SizingEdgeOf turns two successive window geometries into a dragged edge. SnapFrameRect uses that
 * edge to pick the largest fitting zoom, then places the result with Resized so the opposite edges
 * stay put. FrameSizeForZoom is the shared window size formula, and the other functions are
 * independent rules for the client area, moves, zoom changes and printing.
 */
#include "PictureFrameRules.h"

#include <cstdint>

namespace {

// The upper bound of the zoom search in SnapFrameRect and BestZoomForClient.
constexpr int kMaxZoom = 10;

// One past the last column, unlike QRect::right(): a rectangle 10 wide at x 5 gives 15.
int Right(const QRect& rect)
{
    return rect.x() + rect.width();
}

int Bottom(const QRect& rect)
{
    return rect.y() + rect.height();
}

// The four Drags helpers count a corner as two edges, so TopLeft answers true to both DragsLeft
// and DragsTop.
bool DragsLeft(SizingEdge edge)
{
    return edge == SizingEdge::Left || edge == SizingEdge::TopLeft || edge == SizingEdge::BottomLeft;
}

bool DragsRight(SizingEdge edge)
{
    return edge == SizingEdge::Right || edge == SizingEdge::TopRight || edge == SizingEdge::BottomRight;
}

bool DragsTop(SizingEdge edge)
{
    return edge == SizingEdge::Top || edge == SizingEdge::TopLeft || edge == SizingEdge::TopRight;
}

bool DragsBottom(SizingEdge edge)
{
    return edge == SizingEdge::Bottom || edge == SizingEdge::BottomLeft || edge == SizingEdge::BottomRight;
}

// The proposed rectangle at a size, the edges opposite the dragged ones kept.
QRect Resized(SizingEdge edge, const QRect& proposed, QSize size)
{
    // A dragged left edge keeps the right edge. For x 50, width 200 and new width 120, the right
    // edge is 250 and x becomes 250 - 120 = 130.
    const int x = DragsLeft(edge) ? Right(proposed) - size.width() : proposed.x();
    const int y = DragsTop(edge) ? Bottom(proposed) - size.height() : proposed.y();
    return QRect(x, y, size.width(), size.height());
}

} // namespace

std::optional<SizingEdge> SizingEdgeOf(const QRect& before, const QRect& after)
{
    // All four edges are compared. A plain move changes left and right together, so neither
    // horizontal side counts as dragged.
    const bool left = after.x() != before.x();
    const bool right = Right(after) != Right(before);
    const bool top = after.y() != before.y();
    const bool bottom = Bottom(after) != Bottom(before);
    // Both edges of a side moving is a move, not a drag of an edge.
    const bool horizontal = left != right;
    const bool vertical = top != bottom;
    // Exactly one edge changed on each axis, so this is a corner, named by whether the top and the
    // left moved.
    if (horizontal && vertical) {
        if (top)
            return left ? SizingEdge::TopLeft : SizingEdge::TopRight;
        return left ? SizingEdge::BottomLeft : SizingEdge::BottomRight;
    }
    // A single horizontal edge counts only if no vertical edge moved. Left plus both top and
    // bottom changing returns nothing.
    if (horizontal && !top && !bottom)
        return left ? SizingEdge::Left : SizingEdge::Right;
    if (vertical && !left && !right)
        return top ? SizingEdge::Top : SizingEdge::Bottom;
    return std::nullopt;
}

QSize FrameSizeForZoom(int zoom, QSize picture, QSize margins)
{
    // Zoom 3 on a 96 x 32 picture with 10 x 40 margins gives 298 x 136.
    return QSize(zoom * picture.width() + margins.width(), zoom * picture.height() + margins.height());
}

SnappedFrame SnapFrameRect(SizingEdge edge, const QRect& proposed, int currentZoom, QSize picture,
                           QSize margins, const QRect& mdiClient)
{
    const bool horizontal = DragsLeft(edge) || DragsRight(edge);
    const bool vertical = DragsTop(edge) || DragsBottom(edge);
    // best stays 0 when no zoom fits. The loop runs to the end and keeps the last fitting zoom, so
    // the largest one wins.
    int best = 0;
    for (int zoom = 1; zoom <= kMaxZoom; ++zoom) {
        const QSize size = FrameSizeForZoom(zoom, picture, margins);
        const bool fitsWidth = size.width() <= proposed.width();
        const bool fitsHeight = size.height() <= proposed.height();
        // A corner accepts a zoom that fits either axis, so the snapped window may be larger than
        // the proposed one on the other axis.
        const bool fits = horizontal && vertical ? fitsWidth || fitsHeight
                          : horizontal           ? fitsWidth
                                                 : fitsHeight;
        if (fits)
            best = zoom;
    }
    if (best == 0)
        return {proposed, currentZoom};
    const QRect snapped = Resized(edge, proposed, FrameSizeForZoom(best, picture, margins));
    // The fallback is not the proposed rectangle: it is resized to the current zoom with the same
    // anchoring, so the window keeps an exact zoom size.
    if (!snapped.intersects(mdiClient) || (DragsTop(edge) && proposed.y() <= mdiClient.y()))
        return {Resized(edge, proposed, FrameSizeForZoom(currentZoom, picture, margins)), currentZoom};
    return {snapped, best};
}

int BestZoomForClient(QSize client, QSize picture)
{
    // Counting down makes the first fit the largest. Zoom 1 is returned unchecked, even when the
    // picture is bigger than the client. The 64-bit products keep zoom x size from overflowing
    // int.
    for (int zoom = kMaxZoom; zoom > 1; --zoom) {
        if (int64_t(zoom) * picture.width() <= client.width() &&
            int64_t(zoom) * picture.height() <= client.height())
            return zoom;
    }
    return 1;
}

QPoint ClampFramePos(const QRect& frame, const QRect& mdiClient, int captionHeight)
{
    int x = frame.x();
    int y = frame.y();
    // With client x 0 and caption 20, a frame 300 wide at x -400 has its right edge at -100, which
    // is below 20. So x becomes 20 - 300 = -280.
    if (x + frame.width() < mdiClient.x() + captionHeight)
        x = mdiClient.x() + captionHeight - frame.width();
    else if (x > Right(mdiClient) - captionHeight)
        x = Right(mdiClient) - captionHeight;
    // The vertical limits test only the top edge, which may rise to one caption height above the
    // client's top.
    if (y < mdiClient.y() - captionHeight)
        y = mdiClient.y() - captionHeight;
    else if (y > Bottom(mdiClient) - captionHeight)
        y = Bottom(mdiClient) - captionHeight;
    return QPoint(x, y);
}

QRect ZoomedFrameRect(const QRect& frame, QSize size, const QRect& mdiClient)
{
    // Each axis is checked independently, so a window above the client but not left of it keeps
    // its bottom edge and its left edge.
    QRect rect(frame.topLeft(), size);
    if (Right(rect) <= mdiClient.x())
        rect.moveLeft(Right(frame) - size.width());
    if (Bottom(rect) <= mdiClient.y())
        rect.moveTop(Bottom(frame) - size.height());
    return rect;
}

QRect PrintTargetRect(QSize picture, int pageWidth)
{
    // A non-positive size or page width gives an empty rectangle, which keeps the division below
    // from seeing a zero width.
    if (picture.width() <= 0 || picture.height() <= 0 || pageWidth <= 0)
        return {};
    // A 96 x 32 picture on a page 4800 wide gets height 32 x 4800 / 96 = 1600, with any remainder
    // truncated.
    return QRect(0, 0, pageWidth, int(int64_t(picture.height()) * pageWidth / picture.width()));
}
