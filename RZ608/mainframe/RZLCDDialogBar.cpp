/*
 * Shows the screen bar, reports its size changes to the main window and opens its size menu.
 * Left-button presses on the function-key labels become WM_APP_KEY_EVENT press and release
 * messages to the main window. HitTest turns a content point into the screen control's coordinates
 * and asks the device for a key code, where 0 means no key. m_bTracking records that the left
 * button is held after a hit. m_bKeyDown records that a press was sent and its release was not.
 * Every message goes through PressOrRelease, so presses and releases always alternate.
 */
#include "RZLCDDialogBar.h"

#include "AppMainWindow.h"
#include "AppMessage.h"
#include "BarContextMenu.h"
#include "CommandRouter.h"
#include "KeyControlId.h"
#include "RZDevice.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "base/ShellTexts.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

CRZLCDDialogBar::CRZLCDDialogBar(QWidget* parent) : CRZDialogBar(parent)
{
    setObjectName(QStringLiteral("LCDBar"));
    setWindowTitle(ResourceModule::LoadString(ShellStringId::LCDBarTitle));
}

CRZLCDDialogBar::~CRZLCDDialogBar() = default;

// Only stores the pointer. Until a device is attached, HitTest returns 0, so every press is left
// to the dock widget.
void CRZLCDDialogBar::AttachDevice(CRZDevice* device)
{
    AppLog(LOGFLAG_DEVICE, "CRZLCDDialogBar::AttachDevice()\r\n");
    m_pDevice = device;
}

// Returns 0 at the first missing link: no device, a screen control id of 0, or no control or
// content widget. Otherwise the point is mapped from content coordinates into the control's
// coordinates before the device tests it.
uint8_t CRZLCDDialogBar::HitTest(const QPoint& point) const
{
    if (!m_pDevice)
        return 0;
    const uint32_t controlId = m_pDevice->GetLCDCtrlID();
    if (controlId == 0)
        return 0;
    QWidget* control = GetDlgItem(int(controlId));
    QWidget* content = GetContent();
    if (!control || !content)
        return 0;
    return m_pDevice->HitTestLCD(control->mapFrom(content, point));
}

// Repeated calls with the same value send nothing. For example, each mouse move over the pressed
// label calls this with true, but only the first of those calls sends. A press carries the encoded
// m_KiKoCode; a release carries 0.
void CRZLCDDialogBar::PressOrRelease(bool press)
{
    if (press == m_bKeyDown)
        return;
    m_bKeyDown = press;
    if (press)
        SendAppMessage(AppMainWindow(), WM_APP_KEY_EVENT, CRZKey::kEventPress,
                       LPARAM(KeyControlId::Encode(uint8_t(m_KiKoCode))));
    else
        SendAppMessage(AppMainWindow(), WM_APP_KEY_EVENT, CRZKey::kEventRelease, 0);
}

// Sends a release only if a press is still out. It is called on every way tracking can end.
void CRZLCDDialogBar::EndTracking()
{
    m_bTracking = false;
    PressOrRelease(false);
}

// Without a main window, the bar returns after the base resize; nothing is sent and the flags are
// left alone.
void CRZLCDDialogBar::OnSize()
{
    AppLog(LOGFLAG_DEVICE, "CRZLCDDialogBar::OnSize() m_nSizeIndex = %d\n", GetSizeIndex());
    CRZDialogBar::OnSize();
    QObject* mainWindow = AppMainWindow();
    if (!mainWindow)
        return;
    // A free size exists only beyond the largest bitmap.
    if (m_bFreeSize && GetSizeIndex() < 4)
        m_bFreeSize = false;
    // A free size is sent as pixel width and height. A bitmap size is sent as its index with 0;
    // for example, index 2 sends (2, 0) and clears m_bFixedSize.
    if (m_bFreeSize) {
        const QSize size = GetCurrentSize();
        SendAppMessage(mainWindow, WM_APP_LCD_BAR_SIZE, WPARAM(size.width()), LPARAM(size.height()));
    } else {
        SendAppMessage(mainWindow, WM_APP_LCD_BAR_SIZE, WPARAM(GetSizeIndex()), 0);
        m_bFixedSize = false;
    }
}

bool CRZLCDDialogBar::OnContentEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double-click is handled like a press, so a fast second click on a label still presses the
    // key.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint point = mouse->position().toPoint();
        AppLog(LOGFLAG_DEVICE, "CRZLCDDialogBar::OnLButtonDown(%3d, %3d)\n", point.x(), point.y());
        const uint8_t code = HitTest(point);
        if (code == 0)
            return false; // left to the dock widget: the user drags the bar
        // The code is stored before the press, because PressOrRelease(true) encodes m_KiKoCode.
        m_KiKoCode = code;
        AppLog(LOGFLAG_DEVICE, "    m_KiKoCode = 0x%02X\n", unsigned(code));
        m_bTracking = true;
        // A press arriving while one is still out (a lost release) ends the old one first.
        PressOrRelease(false);
        PressOrRelease(true);
        mouse->accept();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_bTracking)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The left button was released where this bar did not see it. Tracking ends and the event
        // is passed on.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            EndTracking();
            return false;
        }
        // Sliding off the label releases the key, sliding back presses it again.
        const uint8_t code = HitTest(mouse->position().toPoint());
        // Over another label the key is released, not switched. For example, press label A, slide
        // onto label B and A is released; slide back onto A and A is pressed again.
        PressOrRelease(code != 0 && code == m_KiKoCode);
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releases of other buttons, or releases that did not start on a label, are left to
        // others.
        if (mouse->button() != Qt::LeftButton || !m_bTracking)
            return false;
        EndTracking();
        mouse->accept();
        return true;
    }
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
    case QEvent::WindowBlocked:
    case QEvent::Hide:
        // The button-up may never come here now: the key must not stay down.
        if (m_bTracking || m_bKeyDown)
            EndTracking();
        // The event is not consumed, so others still receive it.
        return false;
    case QEvent::ContextMenu: {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // The key is released before the menu opens, so no press stays out while the menu is
        // shown.
        EndTracking();
        ShowBarContextMenu(MenuRes::LCDContext, Cmd::LCDSizeFirst, GetSizeIndex(), m_router, this,
                           menuEvent->globalPos());
        return true;
    }
    default:
        return CRZDialogBar::OnContentEvent(event);
    }
}
