#pragma once

// The screen bar: the device builds its window with the screen control; the program
// reports its size changes to the main window, offers the size menu, and turns mouse
// presses on the function-key labels along the screen's bottom line into key events.
// A press off the labels is left to the dock widget (the user drags the bar).
#include "RZDialogBar.h"

#include <QPointer>
#include <cstdint>

class CommandRouter;
class CRZDevice;

class CRZLCDDialogBar : public CRZDialogBar {
    Q_OBJECT
public:
    explicit CRZLCDDialogBar(QWidget* parent = nullptr);
    ~CRZLCDDialogBar() override;

    void AttachDevice(CRZDevice* device);
    void SetCommandRouter(CommandRouter* router) { m_router = router; }

    // The function key at a point of the bar's content (its client area); 0 without a
    // device, without a screen control, or off the labels.
    uint8_t HitTest(const QPoint& point) const;
    // The key of the last press on a label (0 when none).
    int GetKiKoCode() const { return m_KiKoCode; }
    // A key press is out and its release not yet sent.
    bool IsKeyDown() const { return m_bKeyDown; }

protected:
    void OnSize() override;
    bool OnContentEvent(QEvent* event) override;

private:
    // Sends the press (once) or the release (once per press) to the main window.
    void PressOrRelease(bool press);
    void EndTracking();

    int m_KiKoCode = 0;
    CRZDevice* m_pDevice = nullptr;
    bool m_bTracking = false; // the left button went down on a label and is still down
    bool m_bKeyDown = false;
    QPointer<CommandRouter> m_router;
};
