#pragma once

// The main window's picture commands: Capture Screen and One Step Capture & Copy (the
// application runs them, as it does New), the Outer Frame switch and Print Setup. The
// window owns one and puts it on the command route; what the picture side asks of the
// window as its host stays with the window.
//
// User-interface thread only. No command is handled after the window's OnDestroy.
#include "CommandRouter.h"

#include <cstdint>

class CMainFrame;

class MainFramePictures : public CommandTarget {
public:
    explicit MainFramePictures(CMainFrame& frame);

    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

private:
    static bool IsPictureCommand(uint32_t id);

    CMainFrame& m_frame;
};
