/*
 * Builds the key-log MDI child window. It owns a Qt timer host unless a test swaps one in, sets
 * the device's document icon, and creates the RTF scratch control before any view exists. A close
 * request while the host records or plays is refused and the stop timer starts; each tick posts
 * the stop command until both have ended, then kills the timer and calls close() again, which now
 * reaches DocFrame. With no host, every close request is refused.
 */
#include "CTestKeyLogFrame.h"

#include "KeyLogHost.h"
#include "RZDevice.h"
#include "TimerHost.h"

#include <QCloseEvent>

CTestKeyLogFrame::CTestKeyLogFrame(QWidget* parent) : DocFrame(parent)
{
    m_ownTimers = std::make_unique<QtTimerHost>();
    SetTimerHost(m_ownTimers.get());
    OnCreate();
    // The scratch control exists before the template makes the view.
    OnCreateClient();
}

CTestKeyLogFrame::~CTestKeyLogFrame()
{
    if (m_pTimers)
        m_pTimers->KillTimer(kStopTimer);
}

void CTestKeyLogFrame::OnCreate()
{
    KeyLogHost* host = KeyLogHostOf();
    if (CRZDevice* device = host ? host->GetDevice() : nullptr) {
        const QIcon icon = device->GetDocIcon();
        if (!icon.isNull())
            setWindowIcon(icon);
    }
}

void CTestKeyLogFrame::OnCreateClient()
{
    m_RtfClip.Create(this);
}

void CTestKeyLogFrame::SetTimerHost(TimerHost* host)
{
    // Switching hosts kills the stop timer on the old host, so a pending stop is not left running
    // there.
    if (m_pTimers && m_pTimers != host)
        m_pTimers->KillTimer(kStopTimer);
    m_pTimers = host;
    if (m_pTimers)
        m_pTimers->SetTickHandler([this](uint32_t id) { OnTimer(id); });
}

void CTestKeyLogFrame::closeEvent(QCloseEvent* event)
{
    KeyLogHost* host = KeyLogHostOf();
    if (!host) {
        event->ignore();
        return;
    }
    if (host->IsRecording() || host->IsPlaying()) {
        event->ignore();
        if (m_pTimers)
            m_pTimers->SetTimer(kStopTimer, kStopTimerMs);
        return;
    }
    DocFrame::closeEvent(event);
}

void CTestKeyLogFrame::OnTimer(uint32_t id)
{
    // Ticks of any other timer id on a shared host are left to their own handlers.
    if (id != kStopTimer)
        return;
    KeyLogHost* host = KeyLogHostOf();
    if (host && (host->IsRecording() || host->IsPlaying())) {
        host->PostCommand(kStopCommand);
        return;
    }
    if (m_pTimers)
        m_pTimers->KillTimer(kStopTimer);
    // The timer is gone, so a stop posted meanwhile cannot trigger this close a second time.
    if (host)
        close();
}
