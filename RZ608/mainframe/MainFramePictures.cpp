// The main window's picture commands: the capture commands it hands to the application
// (as it does New), the Outer Frame switch and Print Setup.
#include "MainFramePictures.h"

#include "MainFrame.h"
#include "base/CommandIds.h"
#include "mainframe/MainFrameApp.h"
#include "settings/RZ608_Params.h"

MainFramePictures::MainFramePictures(CMainFrame& frame) : m_frame(frame)
{
}

bool MainFramePictures::IsPictureCommand(uint32_t id)
{
    return id == Cmd::CaptureScreen || id == Cmd::CaptureAndCopy || id == Cmd::CaptureOuterFrame ||
           id == Cmd::FilePrintSetup;
}

bool MainFramePictures::HasCommandHandler(uint32_t id) const
{
    // Once the window is destroyed no picture command is claimed, so none of them runs here.
    return !m_frame.IsDestroyed() && IsPictureCommand(id);
}

bool MainFramePictures::OnCommand(uint32_t id)
{
    if (!HasCommandHandler(id))
        return false;
    if (id == Cmd::CaptureOuterFrame) {
        if (CRZ608_Params* params = m_frame.GetParams()) {
            // Any nonzero value turns the outline off and 0 turns it on, so the value stays 0 or
            // 1. With no params the command still counts as handled and nothing changes.
            int32_t& outline = params->m_SaveParams.m_nCaptureLCDOutsideLine;
            outline = outline == 0 ? 1 : 0;
        }
        return true;
    }
    MainFrameApp* app = MainFrameApp::Instance();
    // With no application instance, Capture Screen, Capture & Copy and Print Setup return false as
    // unhandled.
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

bool MainFramePictures::OnUpdateCommand(uint32_t id, CommandUi& ui)
{
    // Only the Outer Frame switch sets its own state here; the other picture commands return false
    // and leave theirs to the route.
    if (id != Cmd::CaptureOuterFrame)
        return false;
    ui.enabled = !m_frame.IsDestroyed();
    // The check mark reads the window's capture outline switch.
    ui.checked = m_frame.IsCaptureLCDOutsideLine();
    return true;
}
