#pragma once

// The screen window: the screen control of the screen bar (control id 1404) taken over
// once the engine runs. The engine's display task draws the calculator screen into it:
// every paint of the control stops the live drawing, has the engine paint the current
// frame with the control's painter, and starts the drawing again. The engine reaches
// the control only by its handle-table id, never by pointer.
//
// User-interface thread only, except DisplayTaskCallback (an engine thread), which
// touches nothing.
#include "JornAppIF.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

class QPainter;

class CRZLCDFrame : public QObject {
    Q_OBJECT
public:
    static constexpr int kBaseWidth = 128;
    static constexpr int kBaseHeight = 64;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 6;

    explicit CRZLCDFrame(QObject* parent = nullptr);
    ~CRZLCDFrame() override;

    // Takes over the control: its paint events come here. False for a null control.
    bool SubclassControl(QWidget* control);
    // Gives the control back (detaching first when attached).
    void UnsubclassControl();
    QWidget* Control() const { return m_control; }
    // The control's handle-table id, 0 once detached or without a control.
    uint32_t WindowId() const { return m_windowId; }

    // Registers (TRUE) or ends (FALSE) the engine's display task for the control. Ending
    // it also takes the control out of the handle table, so the engine can no longer
    // address a control its bar is about to delete.
    bool Attach(bool attach);
    bool IsAttached() const { return m_bAttached; }
    bool SetRunning(bool run);
    bool IsRunning() const { return m_bRunning; }
    // Scale 1 to 6; resizes the control to width x height and tells the engine.
    bool SetGeometry(int scale, int x, int y, int width, int height);
    int GetScale() const { return m_nScale; }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // One picture of the screen through the painter (registered for this call).
    void PaintTo(QPainter* painter);
    // Whether the engine has painted a frame into the control yet.
    bool HasPainted() const { return m_bPainted; }

    static uint32_t DisplayTaskCallback(uint32_t notice, JRAI_NOTICE_BLOCK* block, void* context);

    // Display requests as the engine reads them: 256 zero bytes, int32 fields.
    using RequestBlock = std::array<uint8_t, 256>;
    static RequestBlock MakeRequest(int32_t command, int32_t x = 0, int32_t y = 0, int32_t width = 0,
                                    int32_t height = 0, uint32_t window = 0, uint32_t dc = 0);

signals:
    // After each PaintTo.
    void painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Request(const RequestBlock& block) const;
    void PaintNotAttached(QPainter& painter);

    QPointer<QWidget> m_control;
    uint32_t m_windowId = 0;
    bool m_bAttached = false;
    bool m_bRunning = false;
    bool m_bPainted = false;
    int m_nWidth = kBaseWidth;
    int m_nHeight = kBaseHeight;
    int m_nScale = 1;
    int m_nX = 0;
    int m_nY = 0;
};
