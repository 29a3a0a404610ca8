#pragma once

// The main window's key router: key events of the window and its floating bars go to the
// calculator (emulator mode, or editor mode without a document window) or to the document
// window (editor mode); the key pad's mouse keys and typed characters reach the state
// machine; and the key-log view's input method is closed, kept and given back with the
// mode.
//
// Life: the application-wide key filter goes on at the end of the window's creation and
// off in its OnDestroy; after OnDestroy nothing is routed. User-interface thread only.
#include "WinTypes.h"

#include <cstdint>
#include <memory>

class CMainFrame;
class QEvent;
class QKeyEvent;
class QWidget;

class MainFrameKeyRouter {
public:
    explicit MainFrameKeyRouter(CMainFrame& frame);
    ~MainFrameKeyRouter();

    // The application-wide key filter: on at the end of the window's creation, off in its
    // OnDestroy.
    void InstallKeyFilter();
    void RemoveKeyFilter();

    // The window's private messages of key input (the window forwards them).
    LRESULT OnKeyEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyInput(uint32_t virtualKey, LPARAM keyData);
    void OnChar(uint32_t character, uint32_t repeatCount, uint32_t flags);

    // Leaving editor mode keeps the key-log view's input method and closes it; entering it
    // gives it back.
    void IME_Backup();
    void IME_Restore();

    // Whether a window message for the key-log view is swallowed now; in emulator mode it
    // also closes the view's input method (KeyLogInputFilter.h has the rules).
    bool FilterKeyLogViewInput(uint32_t message, bool shiftDown);
    // Puts the input filter on the key-log view, once per view.
    void InstallKeyLogInputFilter();
    // Closes the key-log view's input method; `again` also resets a method already closed.
    void CloseKeyLogViewInputMethod(bool again = false);

private:
    class KeyFilter;

    bool FilterKeyEvent(QKeyEvent* event);
    bool IsRoutedWindow(const QWidget* widget) const;
    bool DecidePress(QKeyEvent* event);
    void TypeCharacters(QKeyEvent* event);
    bool HasActiveDocumentWindow() const;
    LRESULT FilterKeyLogViewInput(QEvent* event);
    void HighlightKey(LPARAM lParam);
    QWidget* KeyLogViewWidget() const;
    // The key event goes to the key-log view (it has the focus).
    bool IsKeyForKeyLogView() const;

    CMainFrame& m_frame;
    bool m_bImeOpen = false;
    std::unique_ptr<KeyFilter> m_pKeyFilter;
};
