#pragma once

// The main window's own menu commands besides the key-log side, the modes, the sizes,
// the documents and the pictures: the about box, the options, the model change, the
// manuals and the licence, the window arrangement and list, and which tool bars show.
// The window owns one and puts it on the command route.
//
// User-interface thread only. No command is handled after the window's OnDestroy.
#include "CommandRouter.h"

#include <cstdint>

class CMainFrame;
class QMenu;

class MainFrameCommands : public CommandTarget {
public:
    explicit MainFrameCommands(CMainFrame& frame);

    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    // While Tile or Cascade arranges the document windows.
    bool IsTiling() const { return m_bTiling; }
    bool IsCascading() const { return m_bCascading; }
    // The Window menu's list of document windows, made when the menu opens.
    void UpdateWindowMenu(QMenu* menu);

private:
    static bool IsFrameCommand(uint32_t id);
    // Hands a file of the program folder named by the string to the desktop without
    // waiting for it: a missing file gets our box, one the desktop cannot open message 41.
    void LaunchProgramFile(uint32_t stringId);
    void OnAppAbout();
    void OnOption();
    void OnChangeModel();
    void TileHorizontally();

    CMainFrame& m_frame;
    bool m_bTiling = false;
    bool m_bCascading = false;
};
