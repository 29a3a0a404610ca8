/*
 * Keeps a picture's MDI child window at whole zooms by turning Qt events into sizing, size and
 * position steps. A left-button drag that changes the geometry runs OnSizing, which snaps the
 * rectangle and may change the document's zoom. Changes of the minimised or maximised state, and
 * resizes while the host tiles or cascades, run OnSize. Moves run OnWindowPosChanging to clamp the
 * position. Each correction goes through Adjust, whose m_bAdjusting flag makes the three event
 * handlers ignore geometry the frame sets itself, so a correction is not corrected again.
 */
#include "CTestBitmapFrame.h"

#include "CTestBitmapDoc.h"
#include "CTestBitmapView.h"
#include "PictureHost.h"
#include "base/CommandIds.h"
#include "base/ToolBarImages.h"

#include <QLayout>
#include <QMdiArea>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QStyle>

namespace {

// The desktop's icon for BMP files when the icon theme has one, else our own.
QIcon PictureIcon()
{
    // Tries the type's own icon name, then its generic one; an empty name or one the theme lacks
    // is skipped.
    const QMimeType type = QMimeDatabase().mimeTypeForName(QStringLiteral("image/bmp"));
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return ToolBarImage(Cmd::CaptureScreen);
}

// The states the sizing and moving handlers leave alone: a minimised or maximised window keeps the
// geometry Qt gives it.
constexpr Qt::WindowStates kMinMax = Qt::WindowMinimized | Qt::WindowMaximized;

} // namespace

CTestBitmapFrame::CTestBitmapFrame(QWidget* parent) : DocFrame(parent)
{
    setWindowIcon(PictureIcon());
    connect(this, &QMdiSubWindow::windowStateChanged, this, &CTestBitmapFrame::OnStateChanged);
}

CTestBitmapFrame::~CTestBitmapFrame()
{
    // Disconnected here so that a state change during teardown no longer reaches OnStateChanged.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, &CTestBitmapFrame::OnStateChanged);
}

CTestBitmapView* CTestBitmapFrame::BitmapView() const
{
    return dynamic_cast<CTestBitmapView*>(GetActiveView());
}

CTestBitmapDoc* CTestBitmapFrame::BitmapDoc() const
{
    return dynamic_cast<CTestBitmapDoc*>(GetActiveDocument());
}

int CTestBitmapFrame::SizeType() const
{
    if (isMinimized())
        return SIZE_MINIMIZED;
    return isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

QRect CTestBitmapFrame::MdiClient() const
{
    const QMdiArea* area = mdiArea();
    // The viewport's size placed at the origin is the space frames are fitted and clamped in; it
    // is an empty rectangle when the window is not in an MDI area.
    return area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
}

void CTestBitmapFrame::Adjust(const QRect& rect)
{
    // The flag is set around setGeometry so that the resize and move events it causes return early
    // instead of snapping or clamping again.
    m_bAdjusting = true;
    setGeometry(rect);
    m_bAdjusting = false;
}

// ---------------------------------------------------------------- sizing

void CTestBitmapFrame::OnSizing(SizingEdge edge, QRect& rect)
{
    CTestBitmapDoc* document = BitmapDoc();
    CTestBitmapView* view = BitmapView();
    // Without a picture there is no size to snap to, and rect stays as proposed.
    if (!document || !view || !document->m_pBitmap)
        return;
    const SnappedFrame snapped = SnapFrameRect(edge, rect, document->GetZoom(), document->GetPictureSize(),
                                               view->FrameMargins(), MdiClient());
    // The zoom is stored and the scroll sizes follow it before rect is handed back, so the
    // viewport and the new frame size agree.
    if (snapped.zoom != document->GetZoom()) {
        document->SetZoom(snapped.zoom);
        view->UpdateScrollSizes();
    }
    rect = snapped.rect;
}

void CTestBitmapFrame::mouseMoveEvent(QMouseEvent* event)
{
    // The base class carries out the drag, so comparing the geometry before and after it shows
    // whether an edge moved; SizingEdgeOf yields nothing for a drag that left the size unchanged.
    const QRect before = geometry();
    DocFrame::mouseMoveEvent(event);
    if (m_bAdjusting || !(event->buttons() & Qt::LeftButton) || (windowState() & kMinMax))
        return;
    const QRect after = geometry();
    const std::optional<SizingEdge> edge = SizingEdgeOf(before, after);
    if (!edge)
        return;
    QRect rect = after;
    OnSizing(*edge, rect);
    // Only a rectangle that snapping changed is applied, through Adjust.
    if (rect != after)
        Adjust(rect);
}

// ---------------------------------------------------------------- size

void CTestBitmapFrame::OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    // Only the minimised and maximised bits count: a change of activation alone leaves them equal
    // and does nothing.
    if ((oldState & kMinMax) == (newState & kMinMax))
        return;
    OnSize(SizeType(), width(), height());
}

void CTestBitmapFrame::OnSize(int type, int, int)
{
    PictureHost* host = PictureHostOf();
    CTestBitmapDoc* document = BitmapDoc();
    CTestBitmapView* view = BitmapView();
    if (!host || !document || !view || !document->m_pBitmap)
        return;
    // The zoom is saved only when leaving the restored state, so going from minimised to maximised
    // keeps the zoom from before either.
    if ((type == SIZE_MINIMIZED || type == SIZE_MAXIMIZED) && m_nLastSizeType == SIZE_RESTORED)
        m_nZoomBeforeMinMax = document->GetZoom();
    // Maximising from another state, or any size event while tiling, takes the largest zoom the
    // viewport shows. Laying out first makes maximumViewportSize reflect the new frame size.
    if ((type == SIZE_MAXIMIZED && m_nLastSizeType != SIZE_MAXIMIZED) || host->IsTiling()) {
        // The zoom comes from the view as the new size lays it out.
        if (layout())
            layout()->activate();
        document->SetZoom(BestZoomForClient(view->maximumViewportSize(), document->GetPictureSize()));
        view->UpdateScrollSizes();
    } else {
        // Coming back to restored from minimised or maximised brings back the saved zoom and fits
        // the frame to it.
        if (type == SIZE_RESTORED &&
            (m_nLastSizeType == SIZE_MINIMIZED || m_nLastSizeType == SIZE_MAXIMIZED)) {
            document->SetZoom(m_nZoomBeforeMinMax);
            view->UpdateScrollSizes();
            view->ResizeParentToFit();
        }
        if (host->IsCascading())
            view->ResizeParentToFit();
    }
    m_nLastSizeType = type;
}

void CTestBitmapFrame::resizeEvent(QResizeEvent* event)
{
    DocFrame::resizeEvent(event);
    // Resizes the frame makes itself stop here, including those from ResizeParentToFit inside
    // OnSize.
    if (m_bAdjusting)
        return;
    PictureHost* host = PictureHostOf();
    if (host && (host->IsTiling() || host->IsCascading())) {
        m_bAdjusting = true;
        OnSize(SizeType(), width(), height());
        m_bAdjusting = false;
    }
}

// ---------------------------------------------------------------- position

void CTestBitmapFrame::OnWindowPosChanging(QRect& rect)
{
    // The title bar height is handed to ClampFramePos together with the client rectangle; only the
    // top-left of rect changes.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    rect.moveTopLeft(ClampFramePos(rect, MdiClient(), caption));
}

void CTestBitmapFrame::moveEvent(QMoveEvent* event)
{
    DocFrame::moveEvent(event);
    const QMdiArea* area = mdiArea();
    // A hidden area (before the main window shows) has no size to keep the window in.
    if (m_bAdjusting || (windowState() & kMinMax) || !area || !area->isVisible())
        return;
    QRect rect = geometry();
    OnWindowPosChanging(rect);
    // Only a position the clamp moved is applied.
    if (rect.topLeft() != pos())
        Adjust(rect);
}
