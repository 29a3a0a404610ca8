/*
 * Holds one view in an MDI child and manages its lifetime and its geometry. Moves and resizes keep
 * m_normal while the window is in the normal state, a state change saves it as m_restore and later
 * puts it back, and SetWindowPlacement and GetWindowPlacement turn these rectangles into records
 * and back. A close request never lets Qt close the window: it asks the document, then either
 * closes the document or goes through DestroyFrame, which leaves the document and deletes the
 * frame later.
 */
#include "DocFrame.h"

#include "Document.h"
#include "View.h"

#include "ScreenMetrics.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStyle>
#include <algorithm>

DocFrame::DocFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    // State changes drive both the restore rectangle and the view's activation.
    connect(this, &QMdiSubWindow::windowStateChanged, this, &DocFrame::OnWindowStateChanged);
}

DocFrame::~DocFrame()
{
    // Qt's own destructor still reports a state change; this part is gone by then.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, &DocFrame::OnWindowStateChanged);
    // The view goes with this widget; its document must not reach back into a frame
    // that is half destroyed.
    if (m_pView) {
        m_pView->m_pFrame = nullptr;
        if (Document* document = m_pView->GetDocument())
            document->RemoveView(m_pView);
    }
}

void DocFrame::SetView(View* view)
{
    m_pView = view;
    if (view) {
        // The view learns its frame, so GetParentFrame finds it.
        view->m_pFrame = this;
        setWidget(view->Widget());
    }
}

Document* DocFrame::GetActiveDocument() const
{
    return m_pView ? m_pView->GetDocument() : nullptr;
}

void DocFrame::InitialUpdateFrame(Document* document, bool makeVisible)
{
    if (document)
        setWindowTitle(document->GetTitle());
    if (m_pView)
        m_pView->OnInitialUpdate();
    if (makeVisible) {
        show();
        // A placement read from the file may have minimised the frame; it stays so.
        ActivateFrame(false);
    }
}

void DocFrame::ActivateFrame(bool restore)
{
    // Only a minimised frame is restored; a maximised one stays maximised.
    if (restore && isMinimized())
        showNormal();
    // Outside an MDI area the frame is activated as a top-level window.
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    else
        activateWindow();
}

void DocFrame::DestroyFrame()
{
    // A second call does nothing, so closeEvent and other callers may both reach here.
    if (m_bDestroying)
        return;
    m_bDestroying = true;
    if (m_pView) {
        if (Document* document = m_pView->GetDocument())
            document->RemoveView(m_pView);
    }
    hide();
    // Deletion waits for the event loop, so the caller's stack still holds a live frame.
    deleteLater();
}

QSize DocFrame::Room() const
{
    if (AreaLaidOut())
        return mdiArea()->viewport()->size();
    return ScreenMetrics::Current().WorkArea().size();
}

bool DocFrame::AreaLaidOut() const
{
    const QMdiArea* area = mdiArea();
    // Laid out means visible with a viewport of some size; before that the screen's work area
    // stands in for it.
    return area && area->isVisible() && !area->viewport()->size().isEmpty();
}

QRect DocFrame::DefaultGeometry() const
{
    // The frame's own edges and title bar around the view.
    const QMargins margins = contentsMargins();
    const QSize minimum(kMinimumViewSize.width() + margins.left() + margins.right(),
                        kMinimumViewSize.height() + margins.top() + margins.bottom());
    // One step is the title bar height, at least 8 pixels.
    const int step = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 8);
    int others = 0;
    if (const QMdiArea* area = mdiArea()) {
        for (const QMdiSubWindow* window : area->subWindowList())
            others += (window != this && window->isVisible()) ? 1 : 0;
    }
    const QSize room = Room();
    // Frames cascade over four places: with a step of 20 and five other visible frames, the offset
    // is 20 times 1, that is 20.
    const int offset = step * (others % 4);
    // Room less three steps, never below the minimum: a 1000 by 700 room with a step of 20 gives
    // 940 by 640.
    const QSize size(std::max(room.width() - 3 * step, minimum.width()),
                     std::max(room.height() - 3 * step, minimum.height()));
    return QRect(QPoint(offset, offset), size);
}

void DocFrame::UseDefaultGeometry()
{
    // Taken from the work area now, the default is taken again in showEvent once the area has a
    // size.
    m_defaultPending = !AreaLaidOut();
    setGeometry(DefaultGeometry());
    m_normal = geometry();
}

bool DocFrame::Usable(const QRect& rect) const
{
    // A rectangle with no width or height is never usable.
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    // Wholly outside the area there is nothing to take hold of.
    return QRect(QPoint(0, 0), Room()).intersects(rect);
}

void DocFrame::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    // Once the area has a size the default is applied, or, for a minimised or maximised frame,
    // only kept as the rectangle to restore.
    if (m_defaultPending && AreaLaidOut()) {
        m_defaultPending = false;
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            UseDefaultGeometry();
        else
            m_restore = DefaultGeometry();
    }
}

void DocFrame::closeEvent(QCloseEvent* event)
{
    // The frame goes through DestroyFrame, never through Qt's close.
    event->ignore();
    if (m_bDestroying)
        return;
    Document* document = GetActiveDocument();
    if (!document) {
        DestroyFrame();
        return;
    }
    // The document may refuse, and then the frame stays.
    if (!document->CanCloseFrame(this))
        return;
    // Another frame of the document that is not already being destroyed means this frame is not
    // the last.
    bool last = true;
    for (View* view : document->Views()) {
        if (view->GetParentFrame() && view->GetParentFrame() != this &&
            !view->GetParentFrame()->IsBeingDestroyed())
            last = false;
    }
    // The document's close takes over from here.
    if (last && document->m_bAutoDelete) {
        document->OnCloseDocument();
        return;
    }
    DestroyFrame();
}

void DocFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    TrackNormalGeometry();
}

void DocFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    TrackNormalGeometry();
}

void DocFrame::TrackNormalGeometry()
{
    // Sizes seen while minimised or maximised are not the normal rectangle and are not kept.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        m_normal = geometry();
}

void DocFrame::OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    constexpr Qt::WindowStates kSized = Qt::WindowMinimized | Qt::WindowMaximized;
    // Entering minimised or maximised from normal saves the normal rectangle for the way back.
    if (!(oldState & kSized) && (newState & kSized)) {
        m_restore = m_normal;
    } else if ((oldState & kSized) && !(newState & kSized)) {
        // Qt gives back what it kept, which for a window maximised before it was shown is
        // the bare size it was made with; once Qt is done, the kept rectangle is applied.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The window left the normal state again before this queued call ran.
                if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
                    return;
                // An unusable saved rectangle gives way to the default.
                setGeometry(Usable(m_restore) ? m_restore : DefaultGeometry());
                m_normal = geometry();
            },
            Qt::QueuedConnection);
    }
    const bool wasActive = oldState & Qt::WindowActive;
    const bool isActive = newState & Qt::WindowActive;
    // Only a change of activation reaches the view: the view is passed as activated or as
    // deactivated.
    if (m_pView && wasActive != isActive)
        m_pView->OnActivateView(isActive, isActive ? m_pView : nullptr, isActive ? nullptr : m_pView);
}

WindowPlacement DocFrame::GetWindowPlacement() const
{
    WindowPlacement placement;
    placement.flags = m_flags;
    if (windowState() & Qt::WindowMinimized)
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (windowState() & Qt::WindowMaximized)
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNORMAL;
    placement.minX = m_minX;
    placement.minY = m_minY;
    placement.maxX = m_maxX;
    placement.maxY = m_maxY;
    // A frame whose geometry was never tracked reports its current one.
    const QRect normal = m_normal.isNull() ? geometry() : m_normal;
    placement.left = normal.x();
    placement.top = normal.y();
    // Right and bottom lie one past the last pixel: left 10 and width 300 give right 310.
    placement.right = normal.x() + normal.width();
    placement.bottom = normal.y() + normal.height();
    return placement;
}

void DocFrame::SetWindowPlacement(const WindowPlacement& placement)
{
    m_flags = placement.flags;
    m_minX = placement.minX;
    m_minY = placement.minY;
    m_maxX = placement.maxX;
    m_maxY = placement.maxY;
    // The inverse of the record's edges: right 310 and left 10 give width 300.
    const QRect normal(placement.left, placement.top, placement.right - placement.left,
                       placement.bottom - placement.top);

    // The current minimised or maximised state is the default target, so SW_SHOW and SW_HIDE keep
    // it.
    Qt::WindowStates target = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    switch (placement.showCmd) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        target = Qt::WindowMinimized;
        break;
    case SW_SHOWMAXIMIZED:
        target = Qt::WindowMaximized;
        break;
    case SW_SHOW:
        break;
    default:
        // Any command not listed shows the window normally.
        target = Qt::WindowNoState;
        break;
    }
    // The normal rectangle is applied in the normal state, then the state is taken.
    const Qt::WindowStates keep = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    // Leaving minimised or maximised first makes setGeometry set the normal rectangle.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(keep);
    // A rectangle with no size or wholly outside the room gives way to the default.
    if (Usable(normal)) {
        // The default rectangle given back unchanged (a new document's placement) is still
        // taken again once the area has its size.
        if (normal != geometry())
            m_defaultPending = false;
        setGeometry(normal);
        m_normal = normal;
    } else {
        UseDefaultGeometry();
    }
    // Leaving a stored minimised or maximised state later returns to this rectangle.
    m_restore = m_normal;
    // With no target the window stays in the normal state taken above.
    if (target != Qt::WindowNoState)
        setWindowState(keep | target);
}
