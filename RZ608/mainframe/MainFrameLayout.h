#pragma once

// The main window's placement and bar layout: the start placement, the size after a
// size command, keeping the window inside the work area, the key-pad and screen sizes the
// bars report (with the screen window's geometry for each), and whether the two docked
// bars stand in one column or side by side. The window owns one; it sits on the command
// route for the key-pad and screen size commands and watches the window's resizes, state
// changes and exposures itself.
//
// The placement is a pure function of the measured parts (ComputePlacement,
// ComputeFitSize); the rest measures and moves the window it was given.
//
// User-interface thread only. Nothing is laid out after the window's OnDestroy.
#include "CommandRouter.h"
#include "WinTypes.h"

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

class CMainFrame;
class QWindowStateChangeEvent;

class MainFrameLayout : public QObject, public CommandTarget {
public:
    explicit MainFrameLayout(CMainFrame& frame);
    ~MainFrameLayout() override;

    // Placement as a pure function of the measured parts: the frame outside the client,
    // the menu bar, the tool-bar rows, the status bar and the docked bars (one column).
    struct PlacementInput {
        QRect workArea;
        QPoint currentPos;
        int frameHeight = 0; // outside the client area (title, borders)
        int menuBarHeight = 0;
        int toolBarRowsHeight = 0; // every tool-bar row as laid out
        int statusBarHeight = 0;   // with whatever the layout keeps below the bars
        int lcdBarHeight = 0;      // docked, with its title strip
        int separatorHeight = 0;   // between the two docked bars
        int keyBarHeight = 0;
        // For the size after a size command (ComputeFitSize).
        int frameWidth = 0; // outside the client area (borders)
        int lcdBarWidth = 0;
        int keyBarWidth = 0;
        int separatorWidth = 0; // between the bars side by side, and beside the documents
        int documentMinWidth = 0;
        int scrollBarExtent = 0; // beside a bar taller than the room left
    };
    struct Placement {
        QRect rect;
        bool tooTall = false;
    };
    static Placement ComputePlacement(const PlacementInput& input);
    // The window's frame size after a size command: as high as the start placement's (at
    // most the work area), as wide as the bars need in one column (or side by side when
    // the column is too high) beside the document area's least width. A narrower window
    // grows to that, a window wider than the start width comes back down to it (never
    // below the need); at most the work area's width.
    static QSize ComputeFitSize(const PlacementInput& input, int currentWidth);
    // Whether a column of the two bars fits the dock area's height.
    static bool ColumnFits(int lcdBarHeight, int keyBarHeight, int areaHeight);

    void PlaceWindow();
    // Moves and, where it must, shrinks a normal window back inside the work area.
    void KeepInsideWorkArea();
    // After a size command: a normal window takes the size that shows the bars whole
    // (ComputeFitSize), and stays inside the work area (queued).
    void FitWindowToBars();
    bool IsMaximizeNeeded() const;

    // The sizes the bars report (WM_APP_KEY_BAR_SIZE, WM_APP_LCD_BAR_SIZE).
    LRESULT OnKeyBarSize(WPARAM index);
    LRESULT OnLCDBarSize(WPARAM wParam, LPARAM lParam);
    // The screen window's geometry for a size of the screen bar.
    void ApplyLCDGeometry(int sizeIndex);

    // Whether the bars stand in two columns.
    bool AreBarsSideBySide() const { return m_bBarsSideBySide; }
    // The bar layout now (it normally runs queued after a layout pass).
    void DockBars();

    // ---- Command target: the key-pad and screen sizes ----
    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

protected:
    // The window's resizes and state changes, its platform window's exposures.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window restored from the maximised or minimised state comes back inside.
    void OnWindowStateChange(const QWindowStateChangeEvent& change);
    void OnKeySize(int index);
    void OnLCDSize(int index);
    // The parts of the window as its layout places them now.
    PlacementInput MeasurePlacement();
    void ScheduleDockBars();
    int DockAreaHeight() const;
    void SetSideBySide(bool sideBySide);
    void FitDockWidths();
    // Brings the frame inside the work area when its margins change.
    void WatchFrameMargins();
    // The window manager's frame around the client area as the platform knows it now.
    QMargins FrameMargins() const;

    CMainFrame& m_frame;
    bool m_bTooTall = false;
    bool m_bDockQueued = false;
    bool m_bDocking = false;
    bool m_bBarsSideBySide = false;
    // The window manager's frame around the client area, as last seen.
    QMargins m_frameMargins;
};
