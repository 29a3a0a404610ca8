// Sizes and layout of the main window: the key-pad and screen sizes the bars report,
// the screen window's geometry for each size, the start placement and the bar columns.
#include "KeyLogStatusBar.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZKeyDialogBar.h"
#include "RZLCDDialogBar.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"
#include "base/AppDebugLog.h"
#include "base/RZToolBar.h"
#include "enginehost/StateDiagram.h"
#include "settings/RZ608_Params.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kSizeCount = 5;
constexpr int kFreeSizeScale = 2;

// The single-precision product truncated toward zero, as the free size's parts are.
int ScaleTruncated(int value, float factor)
{
    const float product = float(value) * factor;
    if (!std::isfinite(product))
        return 0;
    return int(std::clamp(product, -2147483520.0f, 2147483520.0f));
}

void LogFrame(const char* format, int a = 0, int b = 0)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_FRAME);
    AppDebugLog().Log(format, a, b);
}

} // namespace

uint32_t CMainFrame::KeyStateBit(int stateId)
{
    switch (stateId) {
    case STATE_STOP:
        return 1;
    case STATE_PLAY:
        return 2;
    case STATE_STEP:
        return 4;
    case STATE_PAUSE:
    case STATE_PAUSESTEP:
        return 8;
    case STATE_RECORD:
        return 16;
    default:
        return 0;
    }
}

LRESULT CMainFrame::OnKeyBarSize(WPARAM index)
{
    if (!m_pDevice)
        return 0;
    if (!m_wndKeyBar) {
        LogFrame("CMainFrame::OnKeyBarSize( %d ) without a key-pad bar\n", int(index));
        return 0;
    }
    if (m_pParams)
        m_pParams->m_SaveParams.m_nKeySkinSize = int32_t(index);
    // The dock reports the size again at every layout that shows the bar: keys already
    // made for it stay, and so do the pointers others hold to them.
    if (int(index) == m_pDevice->GetKeySizeIndex() && m_pDevice->HasKeysIn(m_wndKeyBar))
        return 0;
    m_pDevice->SetKeySize(m_wndKeyBar, uint32_t(index));
    const int state = m_pStateDiagram ? m_pStateDiagram->GetStateID() : 0;
    m_wndKeyBar->SendMessageToChildren(WM_APP_KEY_STATE, KeyStateBit(state), 0);
    m_router.ScheduleUpdate();
    KeepInsideWorkArea();
    return 0;
}

LRESULT CMainFrame::OnLCDBarSize(WPARAM wParam, LPARAM lParam)
{
    if (!m_pDevice)
        return 0;
    if (!m_wndLCDBar) {
        LogFrame("CMainFrame::OnLCDBarSize( %d ) without a screen bar\n", int(wParam));
        return 0;
    }
    if (wParam < WPARAM(kSizeCount)) {
        m_pDevice->SetLCDSize(m_wndLCDBar, uint32_t(wParam));
        ApplyLCDGeometry(int(wParam));
    } else {
        // The free size: the screen scales with the bar from the size-1 layout.
        const int width = int(wParam);
        const int height = int(lParam);
        const int baseWidth = m_wndLCDBar->GetBitmapSize(1, false);
        const int baseHeight = m_wndLCDBar->GetBitmapSize(1, true);
        if (baseWidth <= 0 || baseHeight <= 0) {
            LogFrame("CMainFrame::OnLCDBarSize() free size %d x %d ignored: no base size\n", width, height);
            return 0;
        }
        const float sx = float(width) / float(baseWidth);
        const float sy = float(height) / float(baseHeight);
        const int x = ScaleTruncated(m_pDevice->GetLCDGeometry(1, 0), sx);
        const int y = ScaleTruncated(m_pDevice->GetLCDGeometry(1, 1), sy);
        const int freeWidth = ScaleTruncated(m_pDevice->GetLCDGeometry(1, 2), sx);
        const int freeHeight = ScaleTruncated(m_pDevice->GetLCDGeometry(1, 3), sy);
        m_pDevice->SetFreeLCDRect(x, y, freeWidth, freeHeight);
        m_pDevice->SetLCDSize(m_wndLCDBar, uint32_t(kSizeCount));
        if (m_wndLCDFrame.Control()) {
            m_wndLCDFrame.SetGeometry(kFreeSizeScale, 0, 0, freeWidth, freeHeight);
            m_pDevice->ScaleFreeLCDHitRects(width, height, freeWidth, baseWidth, baseHeight);
        }
    }
    // A free width lands here too; the next start reads it back as out of range.
    if (m_pParams)
        m_pParams->m_SaveParams.m_nLCDSkinSize = int32_t(wParam);
    m_router.ScheduleUpdate();
    KeepInsideWorkArea();
    return 0;
}

void CMainFrame::ApplyLCDGeometry(int sizeIndex)
{
    if (!m_pDevice || !m_wndLCDFrame.Control() || sizeIndex < 0 || sizeIndex >= kSizeCount)
        return;
    const QRect rect = sizeIndex == 0 ? m_pDevice->GetLCDBaseRect() : m_pDevice->GetLCDRectForSize(sizeIndex);
    m_wndLCDFrame.SetGeometry(sizeIndex + 1, 0, 0, rect.width(), rect.height());
}

// ---------------------------------------------------------------- placement

CMainFrame::Placement CMainFrame::ComputePlacement(const PlacementInput& in)
{
    // One column: the screen bar over the key pad with the separator between them.
    const int neededClient =
        in.toolBarRowsHeight + in.statusBarHeight + in.lcdBarHeight + in.separatorHeight + in.keyBarHeight;
    const int neededWindow = in.frameHeight + in.menuBarHeight + neededClient;
    const QRect& work = in.workArea;
    Placement placement;
    placement.tooTall = neededWindow > work.height();
    const int width = std::min(work.width(), kMaxWindowWidth);
    const int height = std::min(neededWindow, work.height());
    int x = in.currentPos.x();
    int y = in.currentPos.y();
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    if (x + width > workRight)
        x = workRight - width;
    if (y + height > workBottom)
        y = workBottom - height;
    // Nor past its left or top edge (a panel may take the screen's first rows).
    x = std::max(x, work.x());
    y = std::max(y, work.y());
    placement.rect = QRect(x, y, width, height);
    return placement;
}

QSize CMainFrame::ComputeFitSize(const PlacementInput& in, int currentWidth)
{
    const Placement placement = ComputePlacement(in);
    const QRect& work = in.workArea;
    // One column when the work area is high enough, else side by side, where a bar
    // taller than the room left scrolls beside its scroll bar.
    const bool column = !placement.tooTall;
    const int room =
        work.height() - (in.frameHeight + in.menuBarHeight + in.toolBarRowsHeight + in.statusBarHeight);
    const int bars = column ? std::max(in.lcdBarWidth, in.keyBarWidth)
                            : in.lcdBarWidth + in.separatorWidth + in.keyBarWidth;
    const bool scrolls = !column && std::max(in.lcdBarHeight, in.keyBarHeight) > room;
    const int needed =
        in.frameWidth + bars + in.separatorWidth + in.documentMinWidth + (scrolls ? in.scrollBarExtent : 0);
    // The start width is where a window widened for larger bars comes back to.
    const int start = std::min(work.width(), kMaxWindowWidth);
    int width = currentWidth;
    if (width < needed)
        width = needed;
    else if (width > start)
        width = std::max(needed, start);
    return {std::min(width, work.width()), placement.rect.height()};
}

CMainFrame::PlacementInput CMainFrame::MeasurePlacement()
{
    PlacementInput in;
    in.workArea = ScreenMetrics::Current().WorkArea();
    in.currentPos = frameGeometry().topLeft();
    in.frameHeight = frameGeometry().height() - geometry().height();
    in.frameWidth = frameGeometry().width() - geometry().width();
    // The rows around the document area as the layout places them: whatever the tool
    // bars and the status bar hold (the key-log bar's boxes are taller than buttons).
    ensurePolished();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    const int menuBottom = menuBar()->isHidden() ? 0 : menuBar()->geometry().bottom() + 1;
    in.menuBarHeight = menuBottom;
    if (m_pMdiArea) {
        const QRect area = m_pMdiArea->geometry();
        in.toolBarRowsHeight = area.top() - menuBottom;
        in.statusBarHeight = height() - (area.bottom() + 1);
    }
    in.lcdBarHeight = m_wndLCDBar ? m_wndLCDBar->sizeHint().height() : 0;
    in.keyBarHeight = m_wndKeyBar ? m_wndKeyBar->sizeHint().height() : 0;
    in.lcdBarWidth = m_wndLCDBar ? m_wndLCDBar->sizeHint().width() : 0;
    in.keyBarWidth = m_wndKeyBar ? m_wndKeyBar->sizeHint().width() : 0;
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    if (m_wndLCDBar && m_wndKeyBar)
        in.separatorHeight = separator;
    in.separatorWidth = separator;
    in.documentMinWidth = m_pMdiArea ? m_pMdiArea->minimumSizeHint().width() : 0;
    in.scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return in;
}

void CMainFrame::PlaceWindow()
{
    const PlacementInput in = MeasurePlacement();
    if (in.workArea.isEmpty())
        return;
    const Placement placement = ComputePlacement(in);
    m_bTooTall = placement.tooTall;
    const int frameWidth = frameGeometry().width() - geometry().width();
    move(placement.rect.topLeft());
    resize(placement.rect.width() - frameWidth, placement.rect.height() - in.frameHeight);
    ScheduleDockBars();
}

void CMainFrame::FitWindowToBars()
{
    const auto normal = [this] {
        return isVisible() &&
               !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    };
    if (!normal())
        return;
    // Queued: a bar reports its new size while Qt may still hold its old size hint.
    QMetaObject::invokeMethod(
        this,
        [this, normal] {
            const PlacementInput in = MeasurePlacement();
            if (!normal() || in.workArea.isEmpty())
                return;
            const QSize fit = ComputeFitSize(in, frameGeometry().width());
            const QSize size(fit.width() - in.frameWidth, fit.height() - in.frameHeight);
            if (size != this->size())
                resize(size);
            KeepInsideWorkArea();
        },
        Qt::QueuedConnection);
}

void CMainFrame::KeepInsideWorkArea()
{
    const QRect work = ScreenMetrics::Current().WorkArea();
    if (work.isEmpty() || !isVisible() ||
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins margins = FrameMargins();
    const QRect frame = geometry().marginsAdded(margins);
    const int width = std::min(frame.width(), work.width());
    const int height = std::min(frame.height(), work.height());
    const int x = std::clamp(frame.x(), work.x(), work.x() + work.width() - width);
    const int y = std::clamp(frame.y(), work.y(), work.y() + work.height() - height);
    if (QRect(x, y, width, height) == frame)
        return;
    LogFrame("CMainFrame::KeepInsideWorkArea() %d x %d\n", width, height);
    // The client area's rectangle: moving by the frame's corner would count on the
    // widget's idea of the frame, which may lag the window manager's.
    setGeometry(QRect(x, y, width, height).marginsRemoved(margins));
}

bool CMainFrame::IsMaximizeNeeded() const
{
    return ScreenMetrics::Current().PrimaryScreenHeight() <= kSmallScreenHeight && m_bTooTall;
}

// ---------------------------------------------------------------- bar columns

bool CMainFrame::ColumnFits(int lcdBarHeight, int keyBarHeight, int areaHeight)
{
    return lcdBarHeight + keyBarHeight <= areaHeight;
}

int CMainFrame::DockAreaHeight() const
{
    // The column spans the document area's height. The window may be held taller than
    // the work area; what the user sees is at most the work area.
    if (!m_pMdiArea)
        return 0;
    int area = m_pMdiArea->height();
    const QRect work = ScreenMetrics::Current().WorkArea();
    const int frame = frameGeometry().height() - geometry().height();
    if (!work.isEmpty())
        area -= std::max(0, height() - (work.height() - frame));
    return area - style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
}

void CMainFrame::SetSideBySide(bool sideBySide)
{
    if (!m_wndLCDBar || !m_wndKeyBar)
        return;
    if (sideBySide == m_bBarsSideBySide)
        return;
    m_bBarsSideBySide = sideBySide;
    splitDockWidget(m_wndLCDBar, m_wndKeyBar, sideBySide ? Qt::Horizontal : Qt::Vertical);
}

void CMainFrame::DockBars()
{
    // Re-docking changes the layout, which may ask for the bars again: once at a time,
    // and never while minimised (every bar then seems out of room).
    if (m_bDocking || m_bDestroyed || isMinimized())
        return;
    if (!m_wndLCDBar || !m_wndKeyBar || m_wndLCDBar->isFloating() || m_wndKeyBar->isFloating())
        return;
    if (dockWidgetArea(m_wndLCDBar) != dockWidgetArea(m_wndKeyBar))
        return;
    m_bDocking = true;
    // The document area's height must be current for this window size.
    if (layout())
        layout()->activate();
    const bool fits =
        ColumnFits(m_wndLCDBar->sizeHint().height(), m_wndKeyBar->sizeHint().height(), DockAreaHeight());
    SetSideBySide(!fits);
    FitDockWidths();
    m_bDocking = false;
}

void CMainFrame::FitDockWidths()
{
    // Docked bars keep their own widths: one column is as wide as its wider bar, side by
    // side each bar takes its own. The window keeps its size, so what does not fit beside
    // the document area is clipped.
    // A bar given less height than its own scrolls: its scroll bar comes beside it.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const auto ownWidth = [scrollBar](const QDockWidget* bar) {
        const QSize own = bar->sizeHint();
        return own.width() + (bar->height() < own.height() ? scrollBar : 0);
    };
    int lcdWidth = ownWidth(m_wndLCDBar);
    int keyWidth = ownWidth(m_wndKeyBar);
    if (!m_bBarsSideBySide)
        lcdWidth = keyWidth = std::max(lcdWidth, keyWidth);
    // Every resize of the window comes here: lay out again only for a change.
    if (m_wndLCDBar->width() == lcdWidth && m_wndKeyBar->width() == keyWidth)
        return;
    resizeDocks({m_wndLCDBar, m_wndKeyBar}, {lcdWidth, keyWidth}, Qt::Horizontal);
}

void CMainFrame::ScheduleDockBars()
{
    if (m_bDockQueued || m_bDestroyed)
        return;
    m_bDockQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bDockQueued = false;
            DockBars();
        },
        Qt::QueuedConnection);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_bCreated)
        ScheduleDockBars();
    WatchFrameMargins();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window manager takes the window when it maps it: its first exposure comes
    // with the frame.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        WatchFrameMargins();
    return QMainWindow::eventFilter(watched, event);
}

QMargins CMainFrame::FrameMargins() const
{
    // The platform's own figures: the widget's frame geometry is brought up to date only
    // by a move or a resize, and a window manager that keeps the window where it stands
    // sends neither when it adds its frame.
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void CMainFrame::WatchFrameMargins()
{
    // A window manager's frame (title bar, borders) is known only once the manager has
    // taken the window, after the start placement: the frame is brought inside the work
    // area then, once for each change of its margins, so no move answers a move.
    const QMargins margins = FrameMargins();
    if (margins == m_frameMargins)
        return;
    m_frameMargins = margins;
    if (m_bCreated)
        QMetaObject::invokeMethod(
            this, [this] { KeepInsideWorkArea(); }, Qt::QueuedConnection);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_bCreated) {
        ScheduleDockBars();
        // A window restored from the maximised or minimised state comes back inside.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (change->oldState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            QMetaObject::invokeMethod(
                this, [this] { KeepInsideWorkArea(); }, Qt::QueuedConnection);
    }
}
