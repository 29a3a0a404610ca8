#pragma once

// The MDI child window of a document: one view. Closing the last frame of a document
// asks the document whether it may close (its save prompt) and then closes the document.
//
// Qt keeps no normal geometry for MDI children, so the frame tracks it while the window
// is neither minimised nor maximised, and reads and applies WindowPlacement records:
// show command 1 normal, 2, 6 and 7 minimised, 3 maximised, 5 the current state, 0
// hidden; other commands show the window normally. The minimised and maximised
// positions and the flags are kept as given.
//
// A window given no usable rectangle (none stored, no size, or lying wholly outside the
// document area) takes the default one, as a new MDI child does: most of the document
// area, offset like a cascade, its text area never smaller than kMinimumViewSize. Leaving
// the maximised or minimised state gives back the last normal rectangle, or the default.
#include "CommandRouter.h"
#include "WindowPlacement.h"

#include <QMdiSubWindow>
#include <QRect>

class Document;
class View;

class DocFrame : public QMdiSubWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit DocFrame(QWidget* parent = nullptr);
    ~DocFrame() override;

    void SetView(View* view);
    View* GetActiveView() const { return m_pView; }
    Document* GetActiveDocument() const;

    // The view's initial update, then shown and activated when visible.
    virtual void InitialUpdateFrame(Document* document, bool makeVisible);
    // Leaves the document and goes away (deleted once control returns to the event loop).
    void DestroyFrame();
    bool IsBeingDestroyed() const { return m_bDestroying; }

    static constexpr QSize kMinimumViewSize{320, 200};

    // The default rectangle for this frame in its area now.
    QRect DefaultGeometry() const;
    // Takes the default rectangle; while the area has no size of its own yet (the main
    // window still hidden) it is taken again when the frame first shows.
    void UseDefaultGeometry();

    WindowPlacement GetWindowPlacement() const;
    void SetWindowPlacement(const WindowPlacement& placement);
    QRect NormalGeometry() const { return m_normal; }

    // Makes the frame the active MDI child; restore brings a minimised one back.
    void ActivateFrame(bool restore = true);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TrackNormalGeometry();
    // Room for a window: the area's viewport once it is laid out, else the work area.
    QSize Room() const;
    bool AreaLaidOut() const;
    bool Usable(const QRect& rect) const;
    void OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    View* m_pView = nullptr;
    QRect m_normal;
    QRect m_restore; // the normal rectangle before the window left the normal state
    bool m_defaultPending = false;
    int32_t m_flags = 0;
    int32_t m_minX = -1, m_minY = -1, m_maxX = -1, m_maxY = -1;
    bool m_bDestroying = false;
};
