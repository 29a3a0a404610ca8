#pragma once

// A skinned bar: a dock widget whose content paints one of several background bitmaps
// (one per size) and which, floating, snaps its size to them or to a free size beyond
// the largest. The device builds the window (CreateWithBitmaps); the program owns the
// object and derives its key-pad and screen bars from it. Sizes are content sizes; the
// title area is a slim drag strip in the skin's edge colour. Docked in less room than its
// size, the content keeps its size and scrolls. The bar cannot be closed.
#include <QDockWidget>
#include <QPixmap>
#include <array>
#include <cstdint>

// Bar styles and the bar's control id as the device passes them.
inline constexpr uint32_t CBRS_ALIGN_LEFT = 0x1000;
inline constexpr uint32_t CBRS_ALIGN_TOP = 0x2000;
inline constexpr uint32_t CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr uint32_t CBRS_ALIGN_ANY = 0xF000;
inline constexpr uint32_t CBRS_TOOLTIPS = 0x0010;
inline constexpr uint32_t CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr uint32_t AFX_IDW_DIALOGBAR = 0xE805;

// Mode bits of CalcDynamicLayout.
inline constexpr uint32_t LM_STRETCH = 0x01;
inline constexpr uint32_t LM_HORZ = 0x02;
inline constexpr uint32_t LM_MRUWIDTH = 0x04;
inline constexpr uint32_t LM_HORZDOCK = 0x08;
inline constexpr uint32_t LM_VERTDOCK = 0x10;
inline constexpr uint32_t LM_LENGTHY = 0x20;
inline constexpr uint32_t LM_COMMIT = 0x40;

class CRZDialogBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMaxBitmaps = 256;
    // The size-0 screen bar's bitmap; free sizes are whole multiples of it.
    static constexpr int kFreeSizeUnitWidth = 184;
    static constexpr int kFreeSizeUnitHeight = 129;
    // A screen at least this high never offers size 0 when snapping.
    static constexpr int kLargeScreenHeight = 918;

    explicit CRZDialogBar(QWidget* parent = nullptr);
    ~CRZDialogBar() override;

    // Reads the sizes of the background bitmaps, builds the content from the dialog
    // template and puts the bar into parent (docked at the style's side when parent is a
    // main window). False for a count outside 0..256, missing ids or an unknown
    // template. An initial index outside 0..count-1 leaves the size index as it was.
    bool CreateWithBitmaps(QWidget* parent, uint32_t templateId, uint32_t style, uint32_t ctrlId,
                           const uint32_t* bitmapIds, int count, int initialIndex);

    int GetSizeIndex() const { return m_nSizeIndex; }
    // Width, or height when height is set, of bitmap index; 0 for an index outside the
    // bitmaps.
    int GetBitmapSize(int index, bool height) const;
    // Takes the bitmap size of index. False (and nothing changes) outside 0..count-1.
    bool SetSizeIndex(int index);

    // The size for a dragged length: a pure function of the length, the mode bits, the
    // bitmap sizes, the flags and the screen height; it updates the size index, the
    // current size and the free-size flag as it decides.
    virtual QSize CalcDynamicLayout(int nLength, uint32_t mode);

    // The current (content) size.
    QSize GetCurrentSize() const { return m_sizeCurrent; }
    int GetBitmapCount() const { return m_nCount; }
    bool IsFreeSize() const { return m_bFreeSize; }
    bool IsFixedSize() const { return m_bFixedSize; }
    void SetFixedSize(bool fixed) { m_bFixedSize = fixed; }

    // The widget that holds the bar's controls and paints its skin.
    QWidget* GetContent() const;
    // The part of the content in view, in content coordinates: all of it unless the bar
    // is docked in less room than its size.
    QRect VisibleContentRect() const;
    // The direct child of the content with that control id, or nullptr.
    QWidget* GetDlgItem(int id) const;
    // Sends a message to every direct child of the content (the key buttons).
    void SendMessageToChildren(uint32_t id, uintptr_t wParam, intptr_t lParam);

protected:
    // Handlers a derived bar extends (calling the base first).
    // The content's size changed: reloads the background of the current size.
    virtual void OnSize();
    // The bar moved to pos (in its parent, or on the screen while floating).
    virtual void OnMove(const QPoint& pos);
    // Every event of the content before the bar handles it; true consumes it. Derived
    // bars take the content's mouse events here.
    virtual bool OnContentEvent(QEvent* event);

    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    bool m_bFreeSize = false;
    bool m_bFixedSize = false;

private:
    class Content;
    class TitleStrip;
    class Scroller;
    friend class Content;
    friend class TitleStrip;

    void PaintContent(QPainter& painter);
    void ContentResized(const QSize& oldSize, const QSize& newSize);
    void EnsureBackground();
    void LoadBackground();
    void ApplyCurrentSize();
    void OnTopLevelChanged(bool floating);
    bool IsFloatingBar() const;
    // The docked content's largest size: its own, its width free in a side dock.
    QSize DockedMaximumSize() const;
    // Holds the docked content and its scroller to that size.
    void LimitDockedSize();
    QColor EdgeColor() const;

    QPixmap m_background;
    bool m_backgroundTried = false;
    QColor m_edgeColor;
    std::array<QSize, kMaxBitmaps> m_bitmapSizes{};
    std::array<uint32_t, kMaxBitmaps> m_bitmapIds{};
    int m_nCount = 0;
    int m_nSizeIndex = 0;
    QSize m_sizeCurrent;
    Content* m_content = nullptr;
    TitleStrip* m_title = nullptr;
    Scroller* m_scroller = nullptr;
    bool m_applyingSize = false;
    // The content has shown the size last applied (OnSize ran for it).
    bool m_sizeReported = false;
    // The bar took its size as a floating window (drags count from then on).
    bool m_floatingSizeApplied = false;
};
