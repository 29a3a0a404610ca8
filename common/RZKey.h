#pragma once

// A key button of the key pad: paints one of four bitmaps (up, down, focus, disabled)
// chosen by the look the program asks for, and reports mouse presses and releases to
// the application's main window as key events. The key never takes the focus and never
// emits clicked(): the state machine decides what a press does.
#include <QAbstractButton>
#include <QPixmap>
#include <cstdint>

class CRZKey : public QAbstractButton {
    Q_OBJECT
public:
    // Looks, as the owner-draw state bits they stand for.
    static constexpr int kLookNone = 0;
    static constexpr int kLookPressed = 1;
    static constexpr int kLookDisabled = 4;
    static constexpr int kLookFocused = 16;

    // Key-event parameters sent to the main window with the key-event message.
    static constexpr uint32_t kEventPress = 0x10001;
    static constexpr uint32_t kEventRelease = 0x10000;

    // highlightMsg selects the looks (sent to the key pad's children); keyEventMsg is
    // what the key sends to the main window, 0 for a key that sends nothing.
    CRZKey(uint32_t highlightMsg, uint32_t keyEventMsg, QWidget* parent = nullptr);
    ~CRZKey() override;

    void SetDisableMask(uint32_t mask) { m_disableMask = mask; }
    uint32_t GetDisableMask() const { return m_disableMask; }
    void SetBitmapIds(uint32_t up, uint32_t down, uint32_t focus, uint32_t disabled, uint32_t alternate);

    // Takes the four looks from the resource chain: the up bitmap now, the others when
    // the key first shows them (most keys never do, and a start decodes only what shows).
    // False when the up bitmap is missing; a missing other look falls back to the up
    // bitmap when painted.
    bool LoadBitmaps(uint32_t up, uint32_t down, uint32_t focus, uint32_t disabled);
    // Resizes the button to its up bitmap.
    void SizeToContent();

    int GetPersistentLook() const { return m_persistentLook; }
    int GetCurrentLook() const { return m_currentLook; }

    // The press step (takes the mouse unless it holds it, sends the press) and the release
    // step (lets the mouse go when asked, sends the release).
    void PressOrRelease(bool press, bool releaseCapture = true);
    // Shows a look: 0 goes back to the persistent look.
    void SetLook(int look);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // A look's bitmap, loaded the first time it is asked for.
    struct LazyBitmap {
        explicit LazyBitmap(uint32_t bitmapId = 0) : id(bitmapId) {}
        uint32_t id;
        QPixmap bitmap;
        bool loaded = false;
        const QPixmap& Get();
    };

    void OnHighlight(uintptr_t wParam, intptr_t lParam);
    void OnKeyState(uintptr_t wParam);
    const QPixmap& BitmapForLook();

    const uint32_t m_highlightMsg;
    const uint32_t m_keyEventMsg;
    int m_persistentLook = kLookNone;
    int m_currentLook = kLookNone;
    uint32_t m_disableMask = 0;
    uint32_t m_idUp = 0;
    uint32_t m_idDown = 0;
    uint32_t m_idFocus = 0;
    uint32_t m_idDisabled = 0;
    uint32_t m_idAlternate = 0;
    QPixmap m_up;
    LazyBitmap m_down;
    LazyBitmap m_focus;
    LazyBitmap m_disabled;
};
