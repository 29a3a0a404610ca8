#pragma once

// Stand-ins for the key-log side's surroundings: a device that knows its model name and
// its key faces (DZW01 to DZW04), and a main window with an MDI area that records the
// messages sent to it. Shared by the document tests, the key-log fuzz target and the
// key-log benchmark.
#include "RZDevice.h"
#include "keylog/KeyLogHost.h"

#include <QByteArray>
#include <QMainWindow>
#include <vector>

class QMdiArea;

class FakeDevice final : public CRZDevice {
public:
    QByteArray modelName = "Lumbra";

    void SetDebugLog(uint32_t, uint32_t, uint32_t) override {}
    bool LoadSplashBitmap(QPixmap*) override { return false; }
    bool CreateKeyBar(CRZDialogBar*, QWidget*, uint32_t, uint32_t, uint32_t, int) override { return false; }
    bool CreateLCDBar(CRZDialogBar*, QWidget*, int) override { return false; }
    uint32_t GetLCDCtrlID() override { return 0; }
    QRect GetLCDRect() override { return {}; }
    QRect GetLCDBaseRect() override { return {}; }
    int GetLCDSizeIndex() override { return 0; }
    bool SetLCDSize(QWidget*, uint32_t) override { return false; }
    int GetKeySizeIndex() override { return 0; }
    bool SetKeySize(CRZDialogBar*, uint32_t) override { return false; }
    QIcon GetMainIcon() override { return {}; }
    QIcon GetDocIcon() override { return {}; }
    int ScaleFreeLCDHitRects(int, int, int, int, int) override { return 0; }
    int GetLCDGeometry(int, int) override { return 0; }
    QRect GetLCDRectForSize(int) override { return {}; }
    QRect GetFreeLCDRect() override { return {}; }
    int SetFreeLCDRect(int, int, int, int) override { return 0; }
    const char* GetModelName() override { return modelName.constData(); }
    const char* GetOpenFilter() override { return ""; }
    const char* GetSaveFilter() override { return ""; }
    const char* GetDefaultExt() override { return ""; }
    const char* GetNoticeText() override { return ""; }
    bool IsValidFileName(const char*) override { return true; }
    bool IsV1FileName(const char*) override { return false; }
    bool IsV1eV2eFileName(const char*) override { return false; }
    bool Ascii2InnerCode(const uint8_t*, uint16_t*, uint8_t*) override { return false; }
    bool TranslateVirtualKey(uint32_t, LPARAM, uint8_t*) override { return false; }
    bool IsACOnKey(uint8_t) override { return false; }
    bool IsCapScreenKey(uint8_t) override { return false; }
    bool IsCapAnsKey(uint8_t) override { return false; }
    uint8_t GetPauseKeyCode() override { return 0xF7; }
    int KeyNameToCode(const char*, uint8_t*) override { return -1; }
    int KeyCodeToName(uint8_t, QByteArray*) override { return -1; }
    int PasteTextToCalc(uint8_t*, int, char, bool) override { return 0; }
    bool CopyTextFromCalc(const uint8_t*, int, char, bool) override { return false; }
    int PasteCellsToCalc(uint8_t*, int, int*, int*, int*, uint8_t*, int*, int*, int*, char, bool) override
    {
        return 0;
    }
    int PasteTableToCalc(uint8_t*, int, int*, int*, bool) override { return 0; }
    bool CopyCellsFromCalc(const uint8_t*, int, int, int, uint8_t*, const uint8_t*, int, ExcelString*, char,
                           bool) override
    {
        return false;
    }
    bool CopyTableFromCalc(const uint8_t*, int, int, int, bool) override { return false; }
    int TokenToText(uint32_t, char*, int) override { return 0; }
    char16_t CalcCharToUnicode(uint32_t) override { return 0; }
    uint32_t UnicodeToCalcChar(char16_t) override { return 0; }
    uint32_t SymbolCharToCalcChar(uint8_t) override { return 0; }
    int UnicodeToHtmlEntity(char16_t, char*, int) override { return 0; }
    void BuildKeyGlyphTable() override {}
    const char* GetKeyNameByGlyph(uint8_t, const char*) override { return nullptr; }
    uint8_t GetKeyCodeByGlyph(const KeyFontEntry*) override { return 0; }
    const KeyFontEntry* GetKeyFontEntry(uint8_t) override { return nullptr; }
    bool IsKeyGlyph(uint8_t, const char* face) override { return IsKeyFont(face); }
    bool IsKeyGlyphEx(uint8_t, const char* face) override { return IsKeyFont(face); }
    bool IsKeyFont(const char* face) override;
    uint8_t HitTestLCD(QPoint) override { return 0; }
    int GetKeyTable(const KeyPadEntry**) override { return 0; }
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
    int state = 0;
    bool updateMode = false;
    QByteArray osVersion = "01.40.0200";
    COLORREF backColor = 0xFFFFFF;
    std::vector<SentMessage> messages;
    std::vector<uint32_t> postedCommands;
    int clearNextModelCalls = 0;

private:
    QMdiArea* m_area;
};
