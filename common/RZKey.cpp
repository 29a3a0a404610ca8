/*
 * Implements the key pad's key button, which paints bitmaps and reports presses. The up bitmap
 * loads at once, while the down, focus and disabled bitmaps sit in LazyBitmap slots until painting
 * first asks for them. The look is chosen by the owner's highlight message or by SetLook, and
 * BitmapForLook maps it to a bitmap, falling back to the up bitmap. Mouse presses, releases and
 * moves, focus loss, window deactivation and a lost mouse grab all go through PressOrRelease,
 * which grabs or releases the mouse and sends the key event to the main window. The key-state
 * message enables or disables the key by its mask.
 */
#include "RZKey.h"

#include "AppMainWindow.h"
#include "AppMessage.h"
#include "BitmapResources.h"
#include "ControlId.h"
#include "RZMessages.h"
#include "WinTypes.h"

#include <QMouseEvent>
#include <QPainter>

CRZKey::CRZKey(uint32_t highlightMsg, uint32_t keyEventMsg, QWidget* parent)
    : QAbstractButton(parent), m_highlightMsg(highlightMsg), m_keyEventMsg(keyEventMsg)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

CRZKey::~CRZKey() = default;

// Only records the ids; OnKeyState passes them back to LoadBitmaps, putting the alternate or the
// disabled picture in the disabled slot.
void CRZKey::SetBitmapIds(uint32_t up, uint32_t down, uint32_t focus, uint32_t disabled, uint32_t alternate)
{
    m_idUp = up;
    m_idDown = down;
    m_idFocus = focus;
    m_idDisabled = disabled;
    m_idAlternate = alternate;
}

bool CRZKey::LoadBitmaps(uint32_t up, uint32_t down, uint32_t focus, uint32_t disabled)
{
    m_up = BitmapResources::Load(up);
    // Each call replaces the slots with fresh unloaded ones, so earlier cached pictures are
    // dropped and the new ids load on demand.
    m_down = LazyBitmap(down);
    m_focus = LazyBitmap(focus);
    m_disabled = LazyBitmap(disabled);
    update();
    return !m_up.isNull();
}

const QPixmap& CRZKey::LazyBitmap::Get()
{
    if (!loaded) {
        // Set before loading, so an id of 0 or a failed load caches a null pixmap and is not
        // retried.
        loaded = true;
        bitmap = id ? BitmapResources::Load(id) : QPixmap();
    }
    return bitmap;
}

void CRZKey::SizeToContent()
{
    if (!m_up.isNull())
        resize(m_up.deviceIndependentSize().toSize());
}

QSize CRZKey::sizeHint() const
{
    return m_up.isNull() ? QSize(10, 10) : m_up.deviceIndependentSize().toSize();
}

void CRZKey::SetLook(int look)
{
    if (look == m_currentLook)
        return;
    // Example: with persistent look 1 and current look 16, SetLook(0) shows look 1; SetLook(0)
    // while the current look is already 0 returns early.
    m_currentLook = look ? look : m_persistentLook;
    update();
}

void CRZKey::PressOrRelease(bool press, bool releaseCapture)
{
    if (press) {
        // The press sends the key's control id as lParam, and the release sends 0.
        if (QWidget::mouseGrabber() != this && isVisible())
            grabMouse();
        SendAppMessage(AppMainWindow(), m_keyEventMsg, kEventPress, GetControlId(this));
    } else {
        if (releaseCapture && QWidget::mouseGrabber() == this)
            releaseMouse();
        SendAppMessage(AppMainWindow(), m_keyEventMsg, kEventRelease, 0);
    }
}

void CRZKey::OnHighlight(uintptr_t wParam, intptr_t lParam)
{
    const int id = GetControlId(this);
    // The high word of lParam carries the pressed key's id and the low word the focused key's id;
    // for key 5, 0x00050007 gives the pressed look, and 0x00050005 gives the disabled look.
    const bool pressed = HIWORD(uintptr_t(lParam)) == id;
    const bool focused = LOWORD(uintptr_t(lParam)) == id;
    int look = kLookNone;
    if (pressed && focused)
        look = kLookDisabled;
    else if (pressed)
        look = kLookPressed;
    else if (focused)
        look = kLookFocused;
    // A nonzero wParam makes this look the one SetLook(0) returns to.
    if (wParam)
        m_persistentLook = look;
    SetLook(look);
}

void CRZKey::OnKeyState(uintptr_t wParam)
{
    // A key with mask 0 ignores key-state messages.
    if (m_disableMask == 0)
        return;
    // Only a change of state acts, so repeated messages with the same bits neither reload bitmaps
    // nor toggle the enabled state.
    if (wParam & m_disableMask) {
        if (isEnabled()) {
            // The alternate picture takes the disabled look's place while the state holds.
            if (m_idAlternate)
                LoadBitmaps(m_idUp, m_idDown, m_idFocus, m_idAlternate);
            setEnabled(false);
        }
    } else if (!isEnabled()) {
        if (m_idAlternate)
            LoadBitmaps(m_idUp, m_idDown, m_idFocus, m_idDisabled);
        update();
        setEnabled(true);
    }
}

bool CRZKey::event(QEvent* event)
{
    if (AppMessageEvent* message = AppMessageEvent::From(event)) {
        // The highlight message is matched first: its id comes from the owner and could
        // coincide with any other.
        if (message->Id() == m_highlightMsg) {
            OnHighlight(message->WParam(), message->LParam());
            message->SetResult(0);
            return true;
        }
        if (message->Id() == WM_APP_KEY_STATE) {
            OnKeyState(message->WParam());
            message->SetResult(0);
            return true;
        }
        return QAbstractButton::event(event);
    }
    // Losing the mouse grab counts as a release of the key.
    if (event->type() == QEvent::UngrabMouse) {
        if (m_keyEventMsg)
            PressOrRelease(false);
        return true;
    }
    return QAbstractButton::event(event);
}

const QPixmap& CRZKey::BitmapForLook()
{
    LazyBitmap* look = nullptr;
    // A disabled widget shows the disabled bitmap whatever the look is.
    if (!isEnabled())
        look = &m_disabled;
    else if (m_currentLook == kLookPressed)
        look = &m_down;
    else if (m_currentLook == kLookFocused)
        look = &m_focus;
    else if (m_currentLook == kLookDisabled)
        look = &m_disabled;
    if (!look)
        return m_up;
    const QPixmap& bitmap = look->Get();
    return bitmap.isNull() ? m_up : bitmap;
}

void CRZKey::paintEvent(QPaintEvent*)
{
    // Qt's own pressed state is ignored: the state machine decides what a key shows.
    const QPixmap& bitmap = BitmapForLook();
    if (bitmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, bitmap);
}

void CRZKey::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_keyEventMsg)
        PressOrRelease(true);
}

void CRZKey::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A fast second click arrives as a double click, so it is treated as another press.
    mousePressEvent(event);
}

void CRZKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_keyEventMsg)
        PressOrRelease(false);
}

void CRZKey::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_keyEventMsg)
        return;
    // Sliding off a held key releases it and sliding back presses it again. A plain
    // hover also reports a release, which the main window takes as a no-op.
    const bool inside = rect().contains(event->position().toPoint());
    // Each move inside with the left button held sends another press, but the mouse is grabbed
    // only once.
    PressOrRelease(inside && (event->buttons() & Qt::LeftButton));
}

void CRZKey::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    // A key held when focus or activation is lost would otherwise stay pressed in the main window.
    if (m_keyEventMsg)
        PressOrRelease(false);
}

void CRZKey::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_keyEventMsg)
        PressOrRelease(false);
}

void CRZKey::keyPressEvent(QKeyEvent* event)
{
    // Without this, a space bar reaching the button would click it.
    event->ignore();
}

void CRZKey::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
