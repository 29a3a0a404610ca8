/*
 * Shows a picture document in a scroll area at its zoom and runs its commands. The scroll range is
 * the picture size times the zoom, set by UpdateScrollSizes whenever the zoom changes, and
 * paintEvent draws the whole picture scaled to that size, shifted by the scroll position. Zoom
 * changes from the menu also resize the frame through FrameSizeForZoom and ZoomedFrameRect, while
 * the frame's own sizing calls UpdateScrollSizes and ResizeParentToFit back here. Copy and
 * printing read the document's picture. A document made for copy-and-close is copied, and its
 * frame closed, once after the initial update.
 */
#include "CTestBitmapView.h"

#include "CTestBitmapDoc.h"
#include "Clipboard.h"
#include "PictureFrameRules.h"
#include "PrintModule.h"
#include "ResourceModule.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"
#include "documents/DocFrame.h"
#include "documents/Printing.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace {

// The scroll size used for a view without a picture.
constexpr QSize kEmptyScrollSize(100, 100);

bool IsZoomCommand(uint32_t id)
{
    // PictureZoomLast lies inside this range, so it counts as handled, but OnZoom ignores it.
    return id >= Cmd::PictureZoom1 && id <= Cmd::PictureZoomLast;
}

} // namespace

CTestBitmapView::CTestBitmapView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("BitmapView"));
    // The viewport fills itself with the palette's base colour, so the area beside a small picture
    // is painted.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

CTestBitmapView::~CTestBitmapView() = default;

CTestBitmapDoc* CTestBitmapView::GetBitmapDoc() const
{
    return dynamic_cast<CTestBitmapDoc*>(GetDocument());
}

void CTestBitmapView::OnInitialUpdate()
{
    CTestBitmapDoc* document = GetBitmapDoc();
    if (!document || !document->m_pBitmap) {
        SetScrollSizes(kEmptyScrollSize);
    } else {
        UpdateScrollSizes();
        ResizeParentToFit();
    }
    // The copy waits for the event loop: the template finishes the document first, and a
    // minimised window would never be painted.
    if (document && document->m_bCopyAndClose && !m_bCopyQueued) {
        // m_bCopyQueued makes any later initial update queue no further copy.
        m_bCopyQueued = true;
        QMetaObject::invokeMethod(this, &CTestBitmapView::CopyAndClose, Qt::QueuedConnection);
    }
}

void CTestBitmapView::CopyAndClose()
{
    // The copy comes first, while the frame and its document are still open.
    OnEditCopy();
    if (DocFrame* frame = GetParentFrame())
        frame->close();
}

// ---------------------------------------------------------------- sizes

void CTestBitmapView::UpdateScrollSizes()
{
    const CTestBitmapDoc* document = GetBitmapDoc();
    if (!document || !document->m_pBitmap)
        return;
    // A 96x32 picture at zoom 3, for example, gives a 288x96 scroll size.
    SetScrollSizes(document->GetPictureSize() * document->GetZoom());
}

void CTestBitmapView::SetScrollSizes(QSize total)
{
    m_totalSize = total;
    UpdateScrollBars();
    viewport()->update();
}

void CTestBitmapView::UpdateScrollBars()
{
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    // The range is the part that does not fit: a 288-pixel width in a 200-pixel viewport scrolls
    // from 0 to 88, and a picture that fits gives 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_totalSize.width() - view.width()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(0, std::max(0, m_totalSize.height() - view.height()));
}

QSize CTestBitmapView::FrameMargins() const
{
    // This is the scroll area's own border, since maximumViewportSize leaves out scroll bars; the
    // MDI child's margins are added to it.
    QSize margins = size() - maximumViewportSize();
    if (DocFrame* frame = GetParentFrame()) {
        // The MDI child sets its margins (title bar, borders) when it is polished.
        frame->ensurePolished();
        const QMargins around = frame->contentsMargins();
        margins += QSize(around.left() + around.right(), around.top() + around.bottom());
    }
    return margins;
}

void CTestBitmapView::ResizeParentToFit()
{
    const CTestBitmapDoc* document = GetBitmapDoc();
    DocFrame* frame = GetParentFrame();
    if (!frame || !document || !document->m_pBitmap)
        return;
    // The frame is only resized, not moved; FrameSizeForZoom adds the margins to the zoomed
    // picture size.
    frame->resize(FrameSizeForZoom(document->GetZoom(), document->GetPictureSize(), FrameMargins()));
}

void CTestBitmapView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Page steps and ranges depend on the viewport size, so they are recomputed after each resize.
    UpdateScrollBars();
}

void CTestBitmapView::scrollContentsBy(int, int)
{
    // Drawing reads the scroll values directly, so a scroll only needs a repaint.
    viewport()->update();
}

// ---------------------------------------------------------------- drawing

void CTestBitmapView::paintEvent(QPaintEvent*)
{
    const CTestBitmapDoc* document = GetBitmapDoc();
    if (!document || !document->m_pBitmap)
        return;
    QPainter painter(viewport());
    // Whole zooms repeat pixels; smoothing would blur the dots.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Negative scroll offsets shift the picture, and drawImage stretches it to the zoomed size:
    // 96x32 at zoom 2 fills 192x64.
    const QRect target(QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value()),
                       document->GetPictureSize() * document->GetZoom());
    painter.drawImage(target, *document->m_pBitmap);
}

// ---------------------------------------------------------------- commands

bool CTestBitmapView::HasCommandHandler(uint32_t id) const
{
    return id == Cmd::EditCopy || IsZoomCommand(id) || id == Cmd::FilePrint || id == Cmd::FilePrintPreview;
}

bool CTestBitmapView::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    // Only the three zooms on the menu get a state; any other id returns false.
    if (id < Cmd::PictureZoom1 || id > Cmd::PictureZoom3)
        return false;
    const CTestBitmapDoc* document = GetBitmapDoc();
    ui.enabled = true;
    // Checked when the zoom matches the command's place: zoom 2 checks PictureZoom1 + 1.
    ui.checked = document && uint32_t(document->GetZoom()) == id - Cmd::PictureZoom1 + 1;
    return true;
}

bool CTestBitmapView::OnCommand(uint32_t id)
{
    if (id == Cmd::EditCopy)
        OnEditCopy();
    else if (IsZoomCommand(id))
        OnZoom(id);
    else if (id == Cmd::FilePrint)
        OnFilePrint();
    else if (id == Cmd::FilePrintPreview)
        OnFilePrintPreview();
    else
        return false;
    return true;
}

void CTestBitmapView::OnEditCopy()
{
    const CTestBitmapDoc* document = GetBitmapDoc();
    const QImage zoomed = document ? document->CreateZoomedBitmap() : QImage();
    // With no document, no picture or a picture that could not be enlarged, only a log line is
    // written and the clipboard keeps what it had.
    if (zoomed.isNull()) {
        AppLog(LOGFLAG_FRAME, "CTestBitmapView::OnEditCopy() no picture at zoom %d\n",
               document ? document->GetZoom() : 0);
        return;
    }
    // The clipboard is emptied before the image goes in, and closed after.
    ClipboardTransaction clipboard;
    clipboard.Empty();
    clipboard.SetImage(zoomed);
    clipboard.Close();
}

void CTestBitmapView::OnZoom(uint32_t id)
{
    CTestBitmapDoc* document = GetBitmapDoc();
    // PictureZoomLast sets no zoom.
    if (!document || id == Cmd::PictureZoomLast)
        return;
    // The zoom changes even without a picture, but only a picture brings new scroll sizes and a
    // new frame size.
    document->SetZoom(int(id - Cmd::PictureZoom1) + 1);
    if (!document->m_pBitmap)
        return;
    UpdateScrollSizes();
    DocFrame* frame = GetParentFrame();
    // A maximised frame keeps its geometry; otherwise ZoomedFrameRect places the new size relative
    // to the old geometry within the MDI client.
    if (frame && !frame->isMaximized()) {
        const QSize size = FrameSizeForZoom(document->GetZoom(), document->GetPictureSize(), FrameMargins());
        QMdiArea* area = frame->mdiArea();
        const QRect client = area ? QRect(QPoint(0, 0), area->viewport()->size()) : QRect();
        frame->setGeometry(ZoomedFrameRect(frame->geometry(), size, client));
    }
    viewport()->update();
}

// ---------------------------------------------------------------- printing

void CTestBitmapView::OnFilePrint()
{
    // A null print module stops here and nothing prints.
    if (PrintModule* printing = PrintModuleOrReport())
        printing->Print(1, 1, [this](QPaintDevice& page) { PrintPage(page); });
}

void CTestBitmapView::OnFilePrintPreview()
{
    if (PrintModule* printing = PrintModuleOrReport())
        printing->Preview([this](QPaintDevice& page) { PrintPage(page); });
}

void CTestBitmapView::PrintPage(QPaintDevice& page)
{
    const CTestBitmapDoc* document = GetBitmapDoc();
    if (!document || !document->m_pBitmap)
        return;
    QPainter painter;
    // A page device the painter cannot start on gets a log line and no drawing.
    if (!painter.begin(&page)) {
        AppLog(LOGFLAG_FRAME, "CTestBitmapView::PrintPage() the printer did not start\n");
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // PrintTargetRect sizes the picture from the page width; smoothing is off, as on screen.
    painter.drawImage(PrintTargetRect(document->GetPictureSize(), page.width()), *document->m_pBitmap);
    painter.end();
}

// ---------------------------------------------------------------- context menu

std::unique_ptr<QMenu> CTestBitmapView::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    // Each action keeps its command id in its data and runs it through OnCommand, the same path
    // the menus take.
    const auto add = [this](QMenu* to, uint32_t id) {
        QAction* action = to->addAction(ResourceModule::ItemText(MenuRes::PictureContext, id));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    add(menu.get(), Cmd::EditCopy);
    QMenu* sizes = menu->addMenu(ResourceModule::ItemText(MenuRes::PictureContext, MenuRes::PopupSize));
    const CTestBitmapDoc* document = GetBitmapDoc();
    for (uint32_t id = Cmd::PictureZoom1; id <= Cmd::PictureZoom3; ++id) {
        QAction* action = add(sizes, id);
        action->setCheckable(true);
        // The same rule as OnUpdateCommand: zoom n checks PictureZoom1 - 1 + n.
        action->setChecked(document && id == Cmd::PictureZoom1 - 1 + uint32_t(document->GetZoom()));
    }
    return menu;
}

void CTestBitmapView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The menu is parented to the view. The QPointer turns null if the menu is destroyed while
    // exec runs, and deleting null then does nothing.
    const QPointer<QMenu> menu = BuildContextMenu().release();
    menu->exec(event->globalPos());
    delete menu.data();
}
