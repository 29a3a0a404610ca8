/*
 * Connects a Qt control to the engine's display task. SubclassControl installs the event filter
 * and registers the control in the handle table, and Attach creates the resident display task and
 * sends the base geometry. From then on, each paint event goes through PaintTo while attached;
 * otherwise a not-attached text is drawn. Requests are 256-byte blocks from MakeRequest, with
 * little-endian int32 fields at the JRAI_DISPLAY_REQUEST offsets. Detaching ends the task and
 * unregisters the window id. UnsubclassControl and the destructor stop and detach first, then
 * remove the filter.
 */
#include "enginehost/RZLCDFrame.h"

#include "HandleTable.h"
#include "base/AppDebugLog.h"
#include "base/ShellTexts.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cstddef>

namespace {

// Writes the value least significant byte first, whatever the host byte order; -2 becomes FE FF FF
// FF.
void PutInt32(CRZLCDFrame::RequestBlock& block, size_t offset, int32_t value)
{
    const auto bits = uint32_t(value);
    for (size_t i = 0; i < 4; ++i)
        block[offset + i] = uint8_t((bits >> (8 * i)) & 0xFF);
}

} // namespace

CRZLCDFrame::CRZLCDFrame(QObject* parent) : QObject(parent)
{
}

CRZLCDFrame::~CRZLCDFrame()
{
    UnsubclassControl();
}

// Only the fields a command uses are written; the rest stay zero. Paint and geometry carry the
// rectangle and window, only paint carries dc, and run or stop carry the command alone.
CRZLCDFrame::RequestBlock CRZLCDFrame::MakeRequest(int32_t command, int32_t x, int32_t y, int32_t width,
                                                   int32_t height, uint32_t window, uint32_t dc)
{
    RequestBlock block{};
    PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, command), command);
    if (command == JRAI_DISPLAY_PAINT || command == JRAI_DISPLAY_GEOMETRY) {
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, x), x);
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, y), y);
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, width), width);
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, height), height);
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, window), int32_t(window));
    }
    if (command == JRAI_DISPLAY_PAINT)
        PutInt32(block, offsetof(JRAI_DISPLAY_REQUEST, dc), int32_t(dc));
    return block;
}

// Passing the current control again is a no-op that returns true; a different control first
// releases the previous one. update() queues a paint so the new control at once draws through the
// filter.
bool CRZLCDFrame::SubclassControl(QWidget* control)
{
    if (!control)
        return false;
    if (m_control == control)
        return true;
    UnsubclassControl();
    m_control = control;
    m_windowId = HandleTable::Instance().RegisterWindow(control);
    control->installEventFilter(this);
    control->update();
    return true;
}

void CRZLCDFrame::UnsubclassControl()
{
    if (m_bAttached) {
        // The stop request is sent while the display task still exists, before Attach(false) ends
        // it.
        SetRunning(false);
        Attach(false);
    }
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = nullptr;
    m_windowId = 0;
}

bool CRZLCDFrame::Request(const RequestBlock& block) const
{
    // Only success or failure is reported back to the callers.
    return JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, block.data(), 0) == JRAI_RESULT_SUCCESS;
}

bool CRZLCDFrame::Attach(bool attach)
{
    if (attach) {
        if (m_bAttached)
            return true;
        if (!m_control)
            return false;
        // A control detached before is registered afresh: the engine must not reach it
        // by an id that was given up.
        if (m_windowId == 0 || !HandleTable::Instance().IsWindow(m_windowId))
            m_windowId = HandleTable::Instance().RegisterWindow(m_control);
        if (JRAI_CreateResidentTask(JRAI_TASK_DISPLAY, &CRZLCDFrame::DisplayTaskCallback, this) !=
            JRAI_RESULT_SUCCESS)
            return false;
        m_bAttached = true;
        // Attaching always starts at scale 1 with the 128x64 base size at the origin. This resizes
        // the control and sends the geometry to the engine.
        SetGeometry(1, 0, 0, kBaseWidth, kBaseHeight);
        return true;
    }
    if (!m_bAttached)
        return true;
    const bool ended = JRAI_TerminateResidentTask(JRAI_TASK_DISPLAY) == JRAI_RESULT_SUCCESS;
    // The local state is cleared even when the engine refuses to end the task; only the return
    // value shows that.
    m_bAttached = false;
    m_bRunning = false;
    if (m_windowId != 0) {
        HandleTable::Instance().UnregisterWindow(m_windowId);
        m_windowId = 0;
    }
    if (m_control)
        m_control->update();
    return ended;
}

bool CRZLCDFrame::SetRunning(bool run)
{
    if (!m_bAttached)
        return false;
    if (!Request(MakeRequest(run ? JRAI_DISPLAY_RUN : JRAI_DISPLAY_STOP)))
        return false;
    m_bRunning = run;
    return true;
}

bool CRZLCDFrame::SetGeometry(int scale, int x, int y, int width, int height)
{
    // Width and height are not derived from the scale; the caller passes both. The values are
    // stored and true is returned even if the engine rejects the request.
    if (!m_bAttached || scale < kMinScale || scale > kMaxScale || !m_control)
        return false;
    m_control->resize(width, height);
    m_nScale = scale;
    m_nWidth = width;
    m_nHeight = height;
    m_nX = x;
    m_nY = y;
    Request(MakeRequest(JRAI_DISPLAY_GEOMETRY, x, y, width, height, m_windowId));
    m_control->update();
    return true;
}

void CRZLCDFrame::PaintTo(QPainter* painter)
{
    if (!painter)
        return;
    bool resume = false;
    // Live drawing is stopped around the paint and resumed only if this call stopped it. Example:
    // running and attached, stop succeeds, paint, run succeeds, so m_bRunning is true again. If
    // stop fails, the paint is requested anyway.
    if (m_bRunning && m_bAttached && Request(MakeRequest(JRAI_DISPLAY_STOP))) {
        m_bRunning = false;
        resume = true;
    }
    {
        // The handle id registered for the painter fills the request's dc field and lives only
        // inside this block, so it is released before the run request.
        ScopedPainterHandle dc(painter);
        Request(MakeRequest(JRAI_DISPLAY_PAINT, m_nX, m_nY, m_nWidth, m_nHeight, m_windowId, dc.Id()));
    }
    if (resume && m_bAttached && Request(MakeRequest(JRAI_DISPLAY_RUN)))
        m_bRunning = true;
    if (!m_bPainted) {
        // Where start-up ends for the user: whole-process start-up figures wait for it.
        AppLog(LOGFLAG_FRAME, "CRZLCDFrame::PaintTo() first frame painted\n");
    }
    m_bPainted = true;
    emit painted();
}

void CRZLCDFrame::PaintNotAttached(QPainter& painter)
{
    const QString text = ResourceModule::LoadString(ShellStringId::NotAttached);
    // The text starts at (20, 20); the extent is kept at least 1 so a very small control still
    // gets a valid rectangle.
    const QRect area(20, 20, qMax(1, m_control->width() - 20), qMax(1, m_control->height() - 20));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
}

bool CRZLCDFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control && event->type() == QEvent::Paint) {
        QPainter painter(m_control);
        // The paint event is consumed (true), so the control's own painting does not draw over the
        // engine's frame.
        if (m_bAttached)
            PaintTo(&painter);
        else
            PaintNotAttached(painter);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

uint32_t CRZLCDFrame::DisplayTaskCallback(uint32_t notice, JRAI_NOTICE_BLOCK*, void*)
{
    // Only logs the notice and reports success.
    AppLog(LOGFLAG_ENGINECALLBACK, "CRZLCDFrame::DisplayTaskCallback( 0x%08x )\n", notice);
    return JRAI_RESULT_SUCCESS;
}
