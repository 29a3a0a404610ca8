#pragma once

// The main window's document commands: New, Open and the recent files (the application
// opens them), the File menu's recent-file entries and the insert/overwrite pane, which
// follows the key-log view. The window owns one and puts it on the command route; Save,
// Save As and Close go to the active document.
//
// User-interface thread only. No command is handled after the window's OnDestroy.
#include "CommandRouter.h"

#include <cstdint>

class CMainFrame;

class MainFrameDocuments : public CommandTarget {
public:
    explicit MainFrameDocuments(CMainFrame& frame);

    bool OnCommand(uint32_t id) override;
    bool OnUpdateCommand(uint32_t id, CommandUi& ui) override;
    bool HasCommandHandler(uint32_t id) const override;

    // The File menu's entries of the recent-file list.
    void UpdateRecentFileMenu();
    // The insert/overwrite pane as the key-log view's typing mode has it.
    void UpdateInsertPane();

private:
    static bool IsDocumentCommand(uint32_t id);

    CMainFrame& m_frame;
};
