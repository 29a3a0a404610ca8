#pragma once

// What the key-log documents, views and frames ask of the application's main window.
// The main window (CMainFrame) implements it; tests use a stand-in. The key-log side
// uses the main window only through KeyLogHostOf(), which is null when the main window
// is not such a host, and then does nothing or takes a fixed default.
#include "WinTypes.h"
#include "base/KeyLogStates.h"

#include <QByteArray>
#include <cstdint>

class CRZ608_Params;
class CRZDevice;
class CTestKeyLogDoc;
class CTestKeyLogView;
class QMdiArea;

class KeyLogHost {
public:
    virtual ~KeyLogHost() = default;

    virtual bool IsEditorMode() const = 0;
    // The state machine's state; STATE_NONE while there is no state machine.
    virtual int GetStateID() const = 0;
    // Play, Step, Pause and PauseStep.
    bool IsPlaying() const { return IsPlayStateId(GetStateID()); }
    bool IsRecording() const { return GetStateID() == STATE_RECORD; }

    virtual CRZDevice* GetDevice() const = 0;
    virtual CRZ608_Params* GetParams() const = 0;
    // Zero-fills the buffer and copies the calculator's OS version text into it.
    virtual void GetCalcOSVersion(char* buffer, int length) const = 0;
    // The calculator update's hidden playback runs.
    virtual bool IsUpdateMode() const = 0;

    virtual CTestKeyLogView* GetKeyLogView() const = 0;
    virtual CTestKeyLogDoc* GetActiveKeyLogDoc() const = 0;
    virtual bool IsKeyLogViewActive() const = 0;
    virtual COLORREF GetKeyLogBackColor() const = 0;

    virtual QMdiArea* GetMdiArea() const = 0;
    // Delivers one of the system's private messages to the main window at once.
    virtual LRESULT SendAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostCommand(uint32_t id) = 0;
    // Forgets the model chosen for the next start (the application's next-model text).
    virtual void ClearNextModel() = 0;
};

// The application's main window when it is a key-log host, else nullptr.
KeyLogHost* KeyLogHostOf();

// The calculator's OS version through the host: the engine's text (Windows-1252) without
// its terminator, empty while no engine runs.
QByteArray CalcOSVersionOf(const KeyLogHost& host);
