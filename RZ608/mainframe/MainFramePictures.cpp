// The picture half of the main window: the capture commands it hands to the application
// (as it does New), the Outer Frame switch, Print Setup, and what the picture side asks
// of it as its host.
#include "MainFrame.h"
#include "RZDevice.h"
#include "base/CommandIds.h"
#include "mainframe/MainFrameApp.h"
#include "settings/RZ608_Params.h"

bool CMainFrame::IsPictureCommand(uint32_t id)
{
    return id == Cmd::CaptureScreen || id == Cmd::CaptureAndCopy || id == Cmd::CaptureOuterFrame ||
           id == Cmd::FilePrintSetup;
}

bool CMainFrame::OnPictureCommand(uint32_t id)
{
    if (m_bDestroyed)
        return false;
    if (id == Cmd::CaptureOuterFrame) {
        if (m_pParams) {
            int32_t& outline = m_pParams->m_SaveParams.m_nCaptureLCDOutsideLine;
            outline = outline == 0 ? 1 : 0;
        }
        return true;
    }
    MainFrameApp* app = MainFrameApp::Instance();
    if (!app)
        return false;
    if (id == Cmd::CaptureScreen)
        app->OnCaptureScreen();
    else if (id == Cmd::CaptureAndCopy)
        app->OnCaptureAndCopy();
    else if (id == Cmd::FilePrintSetup)
        app->OnFilePrintSetup();
    else
        return false;
    return true;
}

bool CMainFrame::OnUpdatePictureCommand(uint32_t id, CommandUi& ui)
{
    if (id != Cmd::CaptureOuterFrame)
        return false;
    ui.enabled = !m_bDestroyed;
    ui.checked = IsCaptureLCDOutsideLine();
    return true;
}

bool CMainFrame::IsCaptureLCDOutsideLine() const
{
    return m_pParams && m_pParams->m_SaveParams.m_nCaptureLCDOutsideLine != 0;
}

int CMainFrame::JpegQuality() const
{
    return m_pParams ? m_pParams->m_SaveParams.m_nJpegCompressPercentage : 0;
}

bool CMainFrame::GetLCDRect(QRect& rect) const
{
    if (!m_pDevice)
        return false;
    rect = m_pDevice->GetLCDBaseRect();
    return true;
}

bool CMainFrame::TakeCaptureAndCopy()
{
    MainFrameApp* app = MainFrameApp::Instance();
    return app && app->TakeCaptureAndCopy();
}
