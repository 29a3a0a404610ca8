/*
 * Implements the device interface with methods that do nothing and report nothing: each returns
 * false, zero, an empty rectangle or icon, an empty string or a null pointer. The one exception is
 * the model name. None of them writes through the pointers or references it is handed, so callers
 * see their out-parameters exactly as they passed them in. A test derives from it and overrides
 * only the few calls it exercises, and every other call stays harmless.
 */
#pragma once

// A device that answers every question with nothing: no bars, no keys, no conversions,
// model name "Fake". Test stand-ins derive from it and override what their tests need.
#include "RZDevice.h"

class StubDevice : public CRZDevice {
public:
    void SetDebugLog(uint32_t, uint32_t, uint32_t) override {}
    // The pixmap passed in is left untouched; false tells the caller there is no splash to show.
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
    // Each geometry query reports zero or an empty rectangle, so code that sizes the display from
    // these values gets nothing to lay out.
    int ScaleFreeLCDHitRects(int, int, int, int, int) override { return 0; }
    int GetLCDGeometry(int, int) override { return 0; }
    QRect GetLCDRectForSize(int) override { return {}; }
    QRect GetFreeLCDRect() override { return {}; }
    int SetFreeLCDRect(int, int, int, int) override { return 0; }
    const char* GetModelName() override { return "Fake"; }
    // The filters and extension are empty string literals with static storage, so the returned
    // pointers stay valid for the program's life.
    const char* GetOpenFilter() override { return ""; }
    const char* GetSaveFilter() override { return ""; }
    const char* GetDefaultExt() override { return ""; }
    const char* GetNoticeText() override { return ""; }
    bool IsValidFileName(const char*) override { return false; }
    bool IsV1FileName(const char*) override { return false; }
    bool IsV1eV2eFileName(const char*) override { return false; }
    // Returning false leaves the output buffers unwritten, so a caller must not read them after
    // this call.
    bool Ascii2InnerCode(const uint8_t*, uint16_t*, uint8_t*) override { return false; }
    bool TranslateVirtualKey(uint32_t, LPARAM, uint8_t*) override { return false; }
    bool IsACOnKey(uint8_t) override { return false; }
    bool IsCapScreenKey(uint8_t) override { return false; }
    bool IsCapAnsKey(uint8_t) override { return false; }
    uint8_t GetPauseKeyCode() override { return 0; }
    int KeyNameToCode(const char*, uint8_t*) override { return 0; }
    // The QByteArray is not written; a count of 0 means no name was produced.
    int KeyCodeToName(uint8_t, QByteArray*) override { return 0; }
    int PasteTextToCalc(uint8_t*, int, char, bool) override { return 0; }
    bool CopyTextFromCalc(const uint8_t*, int, char, bool) override { return false; }
    // None of the integer or byte outputs is set; 0 is the only result.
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
    // Maps every character to 0 in both directions, so text converted through this device comes
    // out as NUL characters.
    char16_t CalcCharToUnicode(uint32_t) override { return 0; }
    uint32_t UnicodeToCalcChar(char16_t) override { return 0; }
    uint32_t SymbolCharToCalcChar(uint8_t) override { return 0; }
    int UnicodeToHtmlEntity(char16_t, char*, int) override { return 0; }
    // Does nothing, so the glyph lookups that follow keep returning their empty answers.
    void BuildKeyGlyphTable() override {}
    const char* GetKeyNameByGlyph(uint8_t, const char*) override { return ""; }
    uint8_t GetKeyCodeByGlyph(const KeyFontEntry*) override { return 0; }
    // Callers must handle the null pointer, since no key has a font entry.
    const KeyFontEntry* GetKeyFontEntry(uint8_t) override { return nullptr; }
    bool IsKeyGlyph(uint8_t, const char*) override { return false; }
    bool IsKeyGlyphEx(uint8_t, const char*) override { return false; }
    bool IsKeyFont(const char*) override { return false; }
    // Every point of the display hits key code 0.
    uint8_t HitTestLCD(QPoint) override { return 0; }
    // The table pointer is not written, and the count of 0 says there are no entries.
    int GetKeyTable(const KeyPadEntry**) override { return 0; }
};
