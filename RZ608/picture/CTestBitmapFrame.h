#pragma once

// The picture's MDI child window. Its size follows whole zooms: a dragged edge snaps to
// the largest zoom that fits, maximising (or tiling) picks the largest zoom the window
// shows, restoring brings back the zoom from before, cascading fits the window to the
// zoom; a moved window stays within reach of the MDI client.
//
// Qt has no sizing, size and position-changing messages for MDI children; the frame
// makes them from its own events: OnSizing from a mouse drag that changes the size (the
// edge from the geometry before and after), OnSize from the state changes and from
// resizes while the main window tiles or cascades, OnWindowPosChanging from moves.
#include "documents/DocFrame.h"
#include "picture/PictureFrameRules.h"

class CTestBitmapDoc;
class CTestBitmapView;

class CTestBitmapFrame : public DocFrame {
    Q_OBJECT
public:
    // The size types of OnSize.
    static constexpr int SIZE_RESTORED = 0;
    static constexpr int SIZE_MINIMIZED = 1;
    static constexpr int SIZE_MAXIMIZED = 2;

    explicit CTestBitmapFrame(QWidget* parent = nullptr);
    ~CTestBitmapFrame() override;

    // The user drags an edge; rect is the proposed geometry and becomes the snapped one.
    void OnSizing(SizingEdge edge, QRect& rect);
    // After a size change of the type (only with a picture host).
    void OnSize(int type, int width, int height);
    // Before a move takes effect; rect's position becomes the allowed one.
    void OnWindowPosChanging(QRect& rect);

    int m_nLastSizeType = SIZE_RESTORED;
    int m_nZoomBeforeMinMax = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    CTestBitmapView* BitmapView() const;
    CTestBitmapDoc* BitmapDoc() const;
    int SizeType() const;
    QRect MdiClient() const;
    void OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    // Applies a geometry of our own without handling it again.
    void Adjust(const QRect& rect);

    bool m_bAdjusting = false;
};
