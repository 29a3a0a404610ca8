#pragma once

// The picture view: the picture enlarged by its zoom in a scrolling area whose viewport
// its frame fits exactly. Commands: Copy (the picture at its zoom onto the clipboard),
// zoom x1 to x3, Print and Print Preview (one page, the picture across the page's width
// on the application's printer, through the print module); a context menu with Copy and
// the three zooms.
//
// User-interface thread only.
#include "documents/View.h"

#include <QAbstractScrollArea>
#include <memory>

class CTestBitmapDoc;
class QMenu;
class QPaintDevice;

class CTestBitmapView : public QAbstractScrollArea, public View {
    Q_OBJECT
public:
    explicit CTestBitmapView(QWidget* parent = nullptr);
    ~CTestBitmapView() override;

    QWidget* Widget() override { return this; }
    CTestBitmapDoc* GetBitmapDoc() const;

    // Scroll sizes and the frame fitted to the picture; a one-step capture is then
    // copied and closed, once, from a queued call.
    void OnInitialUpdate() override;

    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    void OnEditCopy();
    void OnZoom(uint32_t id);
    void OnFilePrint();
    void OnFilePrintPreview();
    // One page: the picture at zoom 1 stretched across the page's width.
    void PrintPage(QPaintDevice& page);

    // The size the scroll bars scroll over.
    void SetScrollSizes(QSize total);
    QSize GetTotalSize() const { return m_totalSize; }
    // What the view and its frame add around the viewport, measured now.
    QSize FrameMargins() const;
    // Resizes the frame (not moved, not activated) so that the viewport shows the
    // picture exactly at its zoom.
    void ResizeParentToFit();
    // The scroll sizes for the document's zoom.
    void UpdateScrollSizes();

    std::unique_ptr<QMenu> BuildContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateScrollBars();
    void CopyAndClose();

    QSize m_totalSize{100, 100};
    bool m_bCopyQueued = false;
};
