#pragma once

// Stand-ins for the key-log side's surroundings: a device that knows its model name and
// its key faces (DZW01 to DZW04), and a main window with an MDI area that records the
// messages sent to it. Shared by the document tests, the key-log fuzz target and the
// key-log benchmark.
#include "StubDevice.h"
#include "keylog/KeyLogHost.h"

#include <QByteArray>
#include <QMainWindow>
#include <vector>

class QMdiArea;

class FakeDevice final : public StubDevice {
public:
    QByteArray modelName = "Lumbra";

    const char* GetModelName() override { return modelName.constData(); }
    bool IsValidFileName(const char*) override { return true; }
    uint8_t GetPauseKeyCode() override { return 0xF7; }
    int KeyNameToCode(const char*, uint8_t*) override { return -1; }
    int KeyCodeToName(uint8_t, QByteArray*) override { return -1; }
    const char* GetKeyNameByGlyph(uint8_t, const char*) override { return nullptr; }
    bool IsKeyGlyph(uint8_t, const char* face) override { return IsKeyFont(face); }
    bool IsKeyGlyphEx(uint8_t, const char* face) override { return IsKeyFont(face); }
    bool IsKeyFont(const char* face) override;
};

struct SentMessage {
    uint32_t id;
    WPARAM wParam;
    LPARAM lParam;
};

class FakeKeyLogHost : public QMainWindow, public KeyLogHost {
    Q_OBJECT
public:
    // Becomes the application's main window, shown (offscreen) at 800 x 600.
    FakeKeyLogHost();
    ~FakeKeyLogHost() override;

    bool IsEditorMode() const override { return editorMode; }
    int GetStateID() const override { return state; }
    CRZDevice* GetDevice() const override { return const_cast<FakeDevice*>(&device); }
    CRZ608_Params* GetParams() const override { return nullptr; }
    void GetCalcOSVersion(char* buffer, int length) const override;
    bool IsUpdateMode() const override { return updateMode; }
    CTestKeyLogView* GetKeyLogView() const override;
    CTestKeyLogDoc* GetActiveKeyLogDoc() const override;
    bool IsKeyLogViewActive() const override { return GetActiveKeyLogDoc() != nullptr; }
    COLORREF GetKeyLogBackColor() const override { return backColor; }
    QMdiArea* GetMdiArea() const override { return m_area; }
    LRESULT SendAppMessage(uint32_t id, WPARAM wParam, LPARAM lParam) override;
    void PostCommand(uint32_t id) override { postedCommands.push_back(id); }
    void ClearNextModel() override { ++clearNextModelCalls; }

    size_t CountMessages(uint32_t id) const;

    FakeDevice device;
    bool editorMode = true;
    int state = STATE_NONE;
    bool updateMode = false;
    QByteArray osVersion = "01.40.0200";
    COLORREF backColor = 0xFFFFFF;
    std::vector<SentMessage> messages;
    std::vector<uint32_t> postedCommands;
    int clearNextModelCalls = 0;

private:
    QMdiArea* m_area;
};
