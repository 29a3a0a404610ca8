/*
 * Keeps floating dock bars reachable. Watch installs this object as an event filter on a bar. On
 * each Move or Resize of a floating bar, the filter clamps the bar's frame to the current work
 * area with ClampToWorkArea and moves the bar only if its top-left corner changes. m_bAdjusting
 * lets any Move event delivered by that move pass through unchecked, so the filter does not
 * re-enter itself. The filter never consumes an event.
 */
#include "RZMiniDockFrameWnd.h"

#include "ScreenMetrics.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QStyle>

CRZMiniDockFrameWnd::CRZMiniDockFrameWnd(QObject* parent) : QObject(parent)
{
}

void CRZMiniDockFrameWnd::Watch(QDockWidget* bar)
{
    if (bar)
        bar->installEventFilter(this);
}

// Example: work area (0, 0, 1920 x 1040), caption 20, and a rectangle at x -500, 300 wide. Its
// right edge at -200 is less than 20, so x becomes 20 - 300 = -280, leaving a strip 20 pixels wide
// visible.
QRect CRZMiniDockFrameWnd::ClampToWorkArea(const QRect& rect, const QRect& workArea, int captionHeight)
{
    // Edges as exclusive coordinates: right = x + width, bottom = y + height.
    const int workLeft = workArea.x();
    const int workTop = workArea.y();
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    int x = rect.x();
    int y = rect.y();
    const int width = rect.width();
    const int height = rect.height();
    if (x + width < workLeft + captionHeight)
        x = workLeft + captionHeight - width;
    if (x > workRight - captionHeight)
        x = workRight - captionHeight;
    if (y + height < workTop + captionHeight)
        y = workTop + captionHeight - height;
    if (y > workBottom - captionHeight)
        y = workBottom - captionHeight;
    return QRect(x, y, width, height);
}

int CRZMiniDockFrameWnd::CaptionHeight()
{
    const QStyle* style = QApplication::style();
    const int height = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    // Without a style, or with a metric of 0 or less, 20 pixels are used.
    return height > 0 ? height : 20;
}

bool CRZMiniDockFrameWnd::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !m_bAdjusting) {
        auto* bar = qobject_cast<QDockWidget*>(watched);
        const QRect workArea = ScreenMetrics::Current().WorkArea();
        // Docked bars, and an empty work area, are left alone.
        if (bar && bar->isFloating() && !workArea.isEmpty()) {
            const QRect current = bar->frameGeometry();
            const QRect clamped = ClampToWorkArea(current, workArea, CaptionHeight());
            // Only the top-left corner is compared, because the clamp never changes the size.
            if (clamped.topLeft() != current.topLeft()) {
                m_bAdjusting = true;
                bar->move(clamped.topLeft());
                m_bAdjusting = false;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
