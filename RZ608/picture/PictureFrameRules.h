#pragma once

// The picture window's geometry as pure rules on rectangles, all in the MDI client's
// coordinates (rectangles from position and size; right and bottom are x + width and
// y + height). `picture` is the picture's size at zoom 1; `margins` is what the view and
// the MDI child window add around the viewport, measured on the live windows.
#include <QRect>
#include <QSize>
#include <optional>

// The edge or corner the user drags, with the values of the platform's sizing message.
enum class SizingEdge {
    Left = 1,
    Right = 2,
    Top = 3,
    TopLeft = 4,
    TopRight = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// The dragged edge from the window's geometry before and after one step of a drag;
// nothing when the window only moved or kept its size.
std::optional<SizingEdge> SizingEdgeOf(const QRect& before, const QRect& after);

// The window size that shows the picture exactly at the zoom.
QSize FrameSizeForZoom(int zoom, QSize picture, QSize margins);

struct SnappedFrame {
    QRect rect;
    int zoom;
};
// An edge drag snaps to the largest zoom 1..10 whose window fits the proposed width
// (left, right), height (top, bottom), or either (corners); the edges opposite the
// dragged ones stay. A result outside the client, or a top dragged to or above the
// client's top, takes the current zoom's size instead. When no zoom fits, the proposed
// rectangle stands with the current zoom.
SnappedFrame SnapFrameRect(SizingEdge edge, const QRect& proposed, int currentZoom, QSize picture,
                           QSize margins, const QRect& mdiClient);

// The largest zoom 10..1 at which the picture fits the client area; at least 1.
int BestZoomForClient(QSize client, QSize picture);

// A moved window stays reachable: its right edge not left of the client's left + caption,
// its left edge not right of the client's right - caption, its top within client top -
// caption and client bottom - caption. The position it is moved to.
QPoint ClampFramePos(const QRect& frame, const QRect& mdiClient, int captionHeight);

// The window resized to a new size around its top-left corner, keeping its right edge
// when it would lie wholly left of the client, its bottom edge when wholly above.
QRect ZoomedFrameRect(const QRect& frame, QSize size, const QRect& mdiClient);

// Where a page shows the picture: the full page width, the height in proportion,
// computed in 64 bits (height x page width / width).
QRect PrintTargetRect(QSize picture, int pageWidth);
