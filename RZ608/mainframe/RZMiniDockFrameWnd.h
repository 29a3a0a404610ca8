#pragma once

// Keeps floating bars reachable: watches the key-pad and screen bars and, while one
// floats, keeps a caption-high strip of it inside the work area whenever it moves or
// changes size, so it can always be dragged back.
#include <QObject>
#include <QRect>

class QDockWidget;

class CRZMiniDockFrameWnd : public QObject {
    Q_OBJECT
public:
    explicit CRZMiniDockFrameWnd(QObject* parent = nullptr);

    void Watch(QDockWidget* bar);

    // The rectangle moved so that its right edge is not left of the work area's left +
    // caption height, its left edge not right of the work area's right - caption height,
    // its bottom not above the work area's top + caption height and its top not below
    // the work area's bottom - caption height. The size never changes.
    static QRect ClampToWorkArea(const QRect& rect, const QRect& workArea, int captionHeight);

    // The caption height the strip keeps.
    static int CaptionHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bAdjusting = false;
};
