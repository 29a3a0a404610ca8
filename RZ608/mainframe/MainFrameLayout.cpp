// Sizes and layout of the main window: the key-pad and screen sizes the bars report and
// their commands, the screen window's geometry for each size, the start placement and the
// bar columns.
#include "MainFrameLayout.h"

#include "KeyLogStatusBar.h"
#include "MainFrame.h"
#include "RZDevice.h"
#include "RZKeyDialogBar.h"
#include "RZLCDDialogBar.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "base/RZToolBar.h"
#include "enginehost/StateDiagram.h"
#include "settings/RZ608_Params.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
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

} // namespace

MainFrameLayout::MainFrameLayout(CMainFrame& frame) : m_frame(frame)
{
    m_frame.installEventFilter(this);
}

MainFrameLayout::~MainFrameLayout() = default;

LRESULT MainFrameLayout::OnKeyBarSize(WPARAM index)
{
    CRZDevice* device = m_frame.GetDevice();
    CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    CRZ608_Params* params = m_frame.GetParams();
    if (!device)
        return 0;
    if (!keyBar) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnKeyBarSize( %d ) without a key-pad bar\n", int(index));
        return 0;
    }
    if (params)
        params->m_SaveParams.m_nKeySkinSize = int32_t(index);
    // The dock reports the size again at every layout that shows the bar: keys already
    // made for it stay, and so do the pointers others hold to them.
    if (int(index) == device->GetKeySizeIndex() && device->HasKeysIn(keyBar))
        return 0;
    device->SetKeySize(keyBar, uint32_t(index));
    const int state = m_frame.GetStateID();
    keyBar->SendMessageToChildren(WM_APP_KEY_STATE, CMainFrame::KeyStateBit(state), 0);
    m_frame.Router().ScheduleUpdate();
    KeepInsideWorkArea();
    return 0;
}

LRESULT MainFrameLayout::OnLCDBarSize(WPARAM wParam, LPARAM lParam)
{
    CRZDevice* device = m_frame.GetDevice();
    CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    CRZ608_Params* params = m_frame.GetParams();
    if (!device)
        return 0;
    if (!lcdBar) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnLCDBarSize( %d ) without a screen bar\n", int(wParam));
        return 0;
    }
    if (wParam < WPARAM(kSizeCount)) {
        device->SetLCDSize(lcdBar, uint32_t(wParam));
        ApplyLCDGeometry(int(wParam));
    } else {
        // The free size: the screen scales with the bar from the size-1 layout.
        const int width = int(wParam);
        const int height = int(lParam);
        const int baseWidth = lcdBar->GetBitmapSize(1, false);
        const int baseHeight = lcdBar->GetBitmapSize(1, true);
        if (baseWidth <= 0 || baseHeight <= 0) {
            AppLog(LOGFLAG_FRAME, "CMainFrame::OnLCDBarSize() free size %d x %d ignored: no base size\n",
                   width, height);
            return 0;
        }
        const float sx = float(width) / float(baseWidth);
        const float sy = float(height) / float(baseHeight);
        const int x = ScaleTruncated(device->GetLCDGeometry(1, 0), sx);
        const int y = ScaleTruncated(device->GetLCDGeometry(1, 1), sy);
        const int freeWidth = ScaleTruncated(device->GetLCDGeometry(1, 2), sx);
        const int freeHeight = ScaleTruncated(device->GetLCDGeometry(1, 3), sy);
        device->SetFreeLCDRect(x, y, freeWidth, freeHeight);
        device->SetLCDSize(lcdBar, uint32_t(kSizeCount));
        if (m_frame.GetLCDFrame()->Control()) {
            m_frame.GetLCDFrame()->SetGeometry(kFreeSizeScale, 0, 0, freeWidth, freeHeight);
            device->ScaleFreeLCDHitRects(width, height, freeWidth, baseWidth, baseHeight);
        }
    }
    // A free width lands here too; the next start reads it back as out of range.
    if (params)
        params->m_SaveParams.m_nLCDSkinSize = int32_t(wParam);
    m_frame.Router().ScheduleUpdate();
    KeepInsideWorkArea();
    return 0;
}

void MainFrameLayout::ApplyLCDGeometry(int sizeIndex)
{
    CRZDevice* device = m_frame.GetDevice();
    if (!device || !m_frame.GetLCDFrame()->Control() || sizeIndex < 0 || sizeIndex >= kSizeCount)
        return;
    const QRect rect = sizeIndex == 0 ? device->GetLCDBaseRect() : device->GetLCDRectForSize(sizeIndex);
    m_frame.GetLCDFrame()->SetGeometry(sizeIndex + 1, 0, 0, rect.width(), rect.height());
}

// ---------------------------------------------------------------- placement

MainFrameLayout::Placement MainFrameLayout::ComputePlacement(const PlacementInput& in)
{
    // One column: the screen bar over the key pad with the separator between them.
    const int neededClient =
        in.toolBarRowsHeight + in.statusBarHeight + in.lcdBarHeight + in.separatorHeight + in.keyBarHeight;
    const int neededWindow = in.frameHeight + in.menuBarHeight + neededClient;
    const QRect& work = in.workArea;
    Placement placement;
    placement.tooTall = neededWindow > work.height();
    const int width = std::min(work.width(), CMainFrame::kMaxWindowWidth);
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

QSize MainFrameLayout::ComputeFitSize(const PlacementInput& in, int currentWidth)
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
    const int start = std::min(work.width(), CMainFrame::kMaxWindowWidth);
    int width = currentWidth;
    if (width < needed)
        width = needed;
    else if (width > start)
        width = std::max(needed, start);
    return {std::min(width, work.width()), placement.rect.height()};
}

MainFrameLayout::PlacementInput MainFrameLayout::MeasurePlacement()
{
    const QMdiArea* mdiArea = m_frame.GetMdiArea();
    const CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    const CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    PlacementInput in;
    in.workArea = ScreenMetrics::Current().WorkArea();
    in.currentPos = m_frame.frameGeometry().topLeft();
    in.frameHeight = m_frame.frameGeometry().height() - m_frame.geometry().height();
    in.frameWidth = m_frame.frameGeometry().width() - m_frame.geometry().width();
    // The rows around the document area as the layout places them: whatever the tool
    // bars and the status bar hold (the key-log bar's boxes are taller than buttons).
    m_frame.ensurePolished();
    if (m_frame.layout()) {
        m_frame.layout()->invalidate();
        m_frame.layout()->activate();
    }
    const int menuBottom = m_frame.menuBar()->isHidden() ? 0 : m_frame.menuBar()->geometry().bottom() + 1;
    in.menuBarHeight = menuBottom;
    if (mdiArea) {
        const QRect area = mdiArea->geometry();
        in.toolBarRowsHeight = area.top() - menuBottom;
        in.statusBarHeight = m_frame.height() - (area.bottom() + 1);
    }
    in.lcdBarHeight = lcdBar ? lcdBar->sizeHint().height() : 0;
    in.keyBarHeight = keyBar ? keyBar->sizeHint().height() : 0;
    in.lcdBarWidth = lcdBar ? lcdBar->sizeHint().width() : 0;
    in.keyBarWidth = keyBar ? keyBar->sizeHint().width() : 0;
    const int separator =
        m_frame.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &m_frame);
    if (lcdBar && keyBar)
        in.separatorHeight = separator;
    in.separatorWidth = separator;
    in.documentMinWidth = mdiArea ? mdiArea->minimumSizeHint().width() : 0;
    in.scrollBarExtent = m_frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_frame);
    return in;
}

void MainFrameLayout::PlaceWindow()
{
    const PlacementInput in = MeasurePlacement();
    if (in.workArea.isEmpty())
        return;
    const Placement placement = ComputePlacement(in);
    m_bTooTall = placement.tooTall;
    const int frameWidth = m_frame.frameGeometry().width() - m_frame.geometry().width();
    m_frame.move(placement.rect.topLeft());
    m_frame.resize(placement.rect.width() - frameWidth, placement.rect.height() - in.frameHeight);
    ScheduleDockBars();
}

void MainFrameLayout::FitWindowToBars()
{
    const auto normal = [this] {
        return m_frame.isVisible() &&
               !(m_frame.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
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
            const QSize fit = ComputeFitSize(in, m_frame.frameGeometry().width());
            const QSize size(fit.width() - in.frameWidth, fit.height() - in.frameHeight);
            if (size != m_frame.size())
                m_frame.resize(size);
            KeepInsideWorkArea();
        },
        Qt::QueuedConnection);
}

void MainFrameLayout::KeepInsideWorkArea()
{
    const QRect work = ScreenMetrics::Current().WorkArea();
    if (work.isEmpty() || !m_frame.isVisible() ||
        (m_frame.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins margins = FrameMargins();
    const QRect frame = m_frame.geometry().marginsAdded(margins);
    const int width = std::min(frame.width(), work.width());
    const int height = std::min(frame.height(), work.height());
    const int x = std::clamp(frame.x(), work.x(), work.x() + work.width() - width);
    const int y = std::clamp(frame.y(), work.y(), work.y() + work.height() - height);
    if (QRect(x, y, width, height) == frame)
        return;
    AppLog(LOGFLAG_FRAME, "CMainFrame::KeepInsideWorkArea() %d x %d\n", width, height);
    // The client area's rectangle: moving by the frame's corner would count on the
    // widget's idea of the frame, which may lag the window manager's.
    m_frame.setGeometry(QRect(x, y, width, height).marginsRemoved(margins));
}

bool MainFrameLayout::IsMaximizeNeeded() const
{
    return ScreenMetrics::Current().PrimaryScreenHeight() <= CMainFrame::kSmallScreenHeight && m_bTooTall;
}

// ---------------------------------------------------------------- bar columns

bool MainFrameLayout::ColumnFits(int lcdBarHeight, int keyBarHeight, int areaHeight)
{
    return lcdBarHeight + keyBarHeight <= areaHeight;
}

int MainFrameLayout::DockAreaHeight() const
{
    const QMdiArea* mdiArea = m_frame.GetMdiArea();
    // The column spans the document area's height. The window may be held taller than
    // the work area; what the user sees is at most the work area.
    if (!mdiArea)
        return 0;
    int area = mdiArea->height();
    const QRect work = ScreenMetrics::Current().WorkArea();
    const int frame = m_frame.frameGeometry().height() - m_frame.geometry().height();
    if (!work.isEmpty())
        area -= std::max(0, m_frame.height() - (work.height() - frame));
    return area - m_frame.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &m_frame);
}

void MainFrameLayout::SetSideBySide(bool sideBySide)
{
    CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    if (!lcdBar || !keyBar)
        return;
    if (sideBySide == m_bBarsSideBySide)
        return;
    m_bBarsSideBySide = sideBySide;
    m_frame.splitDockWidget(lcdBar, keyBar, sideBySide ? Qt::Horizontal : Qt::Vertical);
}

void MainFrameLayout::DockBars()
{
    CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    // Re-docking changes the layout, which may ask for the bars again: once at a time,
    // and never while minimised (every bar then seems out of room).
    if (m_bDocking || m_frame.IsDestroyed() || m_frame.isMinimized())
        return;
    if (!lcdBar || !keyBar || lcdBar->isFloating() || keyBar->isFloating())
        return;
    if (m_frame.dockWidgetArea(lcdBar) != m_frame.dockWidgetArea(keyBar))
        return;
    m_bDocking = true;
    // The document area's height must be current for this window size.
    if (m_frame.layout())
        m_frame.layout()->activate();
    const bool fits = ColumnFits(lcdBar->sizeHint().height(), keyBar->sizeHint().height(), DockAreaHeight());
    SetSideBySide(!fits);
    FitDockWidths();
    m_bDocking = false;
}

void MainFrameLayout::FitDockWidths()
{
    CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    // Docked bars keep their own widths: one column is as wide as its wider bar, side by
    // side each bar takes its own. The window keeps its size, so what does not fit beside
    // the document area is clipped.
    // A bar given less height than its own scrolls: its scroll bar comes beside it.
    const int scrollBar = m_frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_frame);
    const auto ownWidth = [scrollBar](const QDockWidget* bar) {
        const QSize own = bar->sizeHint();
        return own.width() + (bar->height() < own.height() ? scrollBar : 0);
    };
    int lcdWidth = ownWidth(lcdBar);
    int keyWidth = ownWidth(keyBar);
    if (!m_bBarsSideBySide)
        lcdWidth = keyWidth = std::max(lcdWidth, keyWidth);
    // Every resize of the window comes here: lay out again only for a change.
    if (lcdBar->width() == lcdWidth && keyBar->width() == keyWidth)
        return;
    m_frame.resizeDocks({lcdBar, keyBar}, {lcdWidth, keyWidth}, Qt::Horizontal);
}

void MainFrameLayout::ScheduleDockBars()
{
    if (m_bDockQueued || m_frame.IsDestroyed())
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

// ---------------------------------------------------------------- the window's events

bool MainFrameLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_frame) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_frame.IsCreated())
                ScheduleDockBars();
            WatchFrameMargins();
            break;
        case QEvent::Show:
            // The window manager takes the window when it maps it: its first exposure
            // comes with the frame.
            if (QWindow* window = m_frame.windowHandle())
                window->installEventFilter(this);
            break;
        case QEvent::WindowStateChange:
            OnWindowStateChange(*static_cast<QWindowStateChangeEvent*>(event));
            break;
        default:
            break;
        }
    } else if (watched == m_frame.windowHandle() && event->type() == QEvent::Expose) {
        WatchFrameMargins();
    }
    return QObject::eventFilter(watched, event);
}

void MainFrameLayout::OnWindowStateChange(const QWindowStateChangeEvent& change)
{
    if (!m_frame.IsCreated())
        return;
    ScheduleDockBars();
    // A window restored from the maximised or minimised state comes back inside.
    if (change.oldState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        QMetaObject::invokeMethod(
            this, [this] { KeepInsideWorkArea(); }, Qt::QueuedConnection);
}

QMargins MainFrameLayout::FrameMargins() const
{
    // The platform's own figures: the widget's frame geometry is brought up to date only
    // by a move or a resize, and a window manager that keeps the window where it stands
    // sends neither when it adds its frame.
    const QWindow* window = m_frame.windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void MainFrameLayout::WatchFrameMargins()
{
    // A window manager's frame (title bar, borders) is known only once the manager has
    // taken the window, after the start placement: the frame is brought inside the work
    // area then, once for each change of its margins, so no move answers a move.
    const QMargins margins = FrameMargins();
    if (margins == m_frameMargins)
        return;
    m_frameMargins = margins;
    if (m_frame.IsCreated())
        QMetaObject::invokeMethod(
            this, [this] { KeepInsideWorkArea(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- size commands

bool MainFrameLayout::HasCommandHandler(uint32_t id) const
{
    if (m_frame.IsDestroyed())
        return false;
    return (id >= Cmd::KeySizeFirst && id <= Cmd::KeySizeLast) ||
           (id >= Cmd::LCDSizeFirst && id <= Cmd::LCDSizeLast);
}

bool MainFrameLayout::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    if (id >= Cmd::KeySizeFirst && id <= Cmd::KeySizeLast)
        OnKeySize(int(id - Cmd::KeySizeFirst));
    else
        OnLCDSize(int(id - Cmd::LCDSizeFirst));
    return true;
}

bool MainFrameLayout::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    const CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    const CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    if (id >= Cmd::KeySizeFirst && id <= Cmd::KeySizeLast) {
        ui.checked = keyBar && int(id - Cmd::KeySizeFirst) == keyBar->GetSizeIndex();
        ui.enabled = !m_frame.IsDestroyed();
        return true;
    }
    if (id >= Cmd::LCDSizeFirst && id <= Cmd::LCDSizeLast) {
        ui.checked = lcdBar && int(id - Cmd::LCDSizeFirst) == lcdBar->GetSizeIndex();
        ui.enabled = !m_frame.IsDestroyed();
        return true;
    }
    return false;
}

void MainFrameLayout::OnKeySize(int index)
{
    CRZKeyDialogBar* keyBar = m_frame.KeyBar();
    if (!keyBar) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnKeySize( %d ) without a key-pad bar\n", index);
        return;
    }
    keyBar->SetSizeIndex(index);
    FitWindowToBars();
    ScheduleDockBars();
}

void MainFrameLayout::OnLCDSize(int index)
{
    CRZLCDDialogBar* lcdBar = m_frame.LCDBar();
    if (!lcdBar) {
        AppLog(LOGFLAG_FRAME, "CMainFrame::OnLCDSize( %d ) without a screen bar\n", index);
        return;
    }
    lcdBar->SetSizeIndex(index);
    FitWindowToBars();
    ScheduleDockBars();
}
