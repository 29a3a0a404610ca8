#pragma once

// The main window's answers to the engine's data requests: copy and paste of calculator
// data and spreadsheet cells, and the SD card's folder and file dialogs. The window owns
// one and hands it the task messages of these kinds; it reads the device, the settings
// and the update mode from the window and keeps the last SD-card folder itself.
//
// User-interface thread only; the window's task-message guard signals each task.
#include "FileDialogs.h"

#include <QString>
#include <cstdint>

class CJRAI_Task;
class CJRAI_Task_Copy;
class CJRAI_Task_GETSDCARDPATH;
class CMainFrame;
class CRZDevice;

class MainFrameDataExchange {
public:
    // The folder dialogs start in the documents folder.
    explicit MainFrameDataExchange(const CMainFrame& frame);

    // ---- Task messages (the caller signals the task) ----
    void OnEmuDataToJorn(uint32_t notice, CJRAI_Task* task);
    void OnDataFromJorn(uint32_t notice, CJRAI_Task* task);
    void OnSpreadToJorn(uint32_t notice, CJRAI_Task* task);
    void OnSpreadFromJorn(uint32_t notice, CJRAI_Task* task);
    void OnQuerySDCardPath(uint32_t notice, CJRAI_Task* task);

    // ---- SD-card requests ----
    // Each answers one request kind; true when the engine got a folder (and names).
    // Folder: in update mode the calculator update's backup folder, else the one chosen.
    bool QuerySDCardPath1(CJRAI_Task_GETSDCARDPATH* task);
    // Several files to open, one file to open, a file to save.
    bool QuerySDCardPath2(CJRAI_Task_GETSDCARDPATH* task);
    bool QuerySDCardPath3(CJRAI_Task_GETSDCARDPATH* task);
    bool QuerySDCardPath4(CJRAI_Task_GETSDCARDPATH* task);
    using SDCardNameCheck = bool (CRZDevice::*)(const char* fileName);
    // Shows the file dialog on the last SD-card folder and hands the folder and the
    // names, each passing the device's check, to the engine (messages 32 to 37).
    bool RunSDCardFileDialog(CJRAI_Task_GETSDCARDPATH* task, FileDialogRequest request,
                             SDCardNameCheck nameCheck);

private:
    // The copy and paste requests' settings: the language's decimal character, or "."
    // after message 63 (*shown then true); the language, 9 when none is set; cells as
    // values only; a ModeFlag bit.
    char ExchangeDecimalChar(CJRAI_Task_Copy* task, bool* shown = nullptr) const;
    int ExchangeLanguage() const;
    bool IsPasteSpecial() const;
    bool HasModeFlag(int32_t flag) const;

    const CMainFrame& m_frame;
    QString m_strSDCardFolder;
};
