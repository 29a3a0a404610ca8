#pragma once

// The device interface: everything the program knows of the calculator model. The
// plug-in implements it (CRZDevice1) and hands out one object through its exports;
// the program holds it as a CRZDevice*.
//
// The order of the virtual operations below is the contract between the program and
// the plug-in: a new operation goes at the end, and reordering is a breaking change.
// The base operations (destructor, SetSmallScreen, CreateKeys, PlaceLCD, PlaceFreeLCD)
// are defined once, here in RZCommon, so the vtable and type information exist once in
// the process. All operations run on the user-interface thread.
#include "KeyFontEntry.h"
#include "KeyPadEntry.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>

class CRZDialogBar;
class CRZKey;
class ExcelString;
class QPixmap;
class QWidget;

class CRZDevice {
public:
    static constexpr int kMaxKeys = 256;

    CRZDevice();
    CRZDevice(const CRZDevice&) = delete;
    CRZDevice& operator=(const CRZDevice&) = delete;

    // Deletes the key buttons that are still alive (Qt may have deleted them with their
    // bar already).
    virtual ~CRZDevice();

    // Gives the plug-in's debug log the program's current bits, mask and targets.
    virtual void SetDebugLog(uint32_t writeFlags, uint32_t readFlags, uint32_t target) = 0;

    // Bars, sizes and icons.
    virtual bool LoadSplashBitmap(QPixmap* bitmap) = 0;
    virtual bool CreateKeyBar(CRZDialogBar* keyBar, QWidget* parent, uint32_t highlightMsg,
                              uint32_t keyEventMsg, uint32_t idBase, int savedSize) = 0;
    virtual bool CreateLCDBar(CRZDialogBar* lcdBar, QWidget* parent, int savedSize) = 0;
    virtual uint32_t GetLCDCtrlID() = 0;
    virtual QRect GetLCDRect() = 0;
    virtual QRect GetLCDBaseRect() = 0;
    virtual int GetLCDSizeIndex() = 0;
    virtual bool SetLCDSize(QWidget* lcdBar, uint32_t index) = 0;
    virtual int GetKeySizeIndex() = 0;
    virtual bool SetKeySize(CRZDialogBar* keyBar, uint32_t index) = 0;
    virtual QIcon GetMainIcon() = 0;
    virtual QIcon GetDocIcon() = 0;
    virtual int ScaleFreeLCDHitRects(int width, int height, int reserved, int baseWidth, int baseHeight) = 0;
    virtual int GetLCDGeometry(int index, int part) = 0;
    virtual QRect GetLCDRectForSize(int index) = 0;
    virtual QRect GetFreeLCDRect() = 0;
    virtual int SetFreeLCDRect(int x, int y, int width, int height) = 0;

    // Model, files.
    virtual const char* GetModelName() = 0;
    virtual const char* GetOpenFilter() = 0;
    virtual const char* GetSaveFilter() = 0;
    virtual const char* GetDefaultExt() = 0;
    virtual const char* GetNoticeText() = 0;
    virtual bool IsValidFileName(const char* fileName) = 0;
    virtual bool IsV1FileName(const char* fileName) = 0;
    virtual bool IsV1eV2eFileName(const char* fileName) = 0;

    // Keys and characters.
    virtual bool Ascii2InnerCode(const uint8_t* ch, uint16_t* innerCode, uint8_t* keyCode) = 0;
    virtual bool TranslateVirtualKey(uint32_t vk, LPARAM keyData, uint8_t* keyCode) = 0;
    virtual bool IsACOnKey(uint8_t keyCode) = 0;
    virtual bool IsCapScreenKey(uint8_t keyCode) = 0;
    virtual bool IsCapAnsKey(uint8_t keyCode) = 0;
    virtual uint8_t GetPauseKeyCode() = 0;
    virtual int KeyNameToCode(const char* name, uint8_t* keyCode) = 0;
    virtual int KeyCodeToName(uint8_t keyCode, QByteArray* name) = 0;

    // Calculator data and the clipboard.
    virtual int PasteTextToCalc(uint8_t* buffer, int capacity, char decimalPoint, bool fromFile) = 0;
    virtual bool CopyTextFromCalc(const uint8_t* data, int length, char decimalPoint, bool toFile) = 0;
    virtual int PasteCellsToCalc(uint8_t* buffer, int capacity, int* columns, int* rows, int* messageCode,
                                 uint8_t* formulaArea, int* formulaCapacity, int* originRow,
                                 int* originColumn, char decimalPoint, bool valuesOnly) = 0;
    virtual int PasteTableToCalc(uint8_t* buffer, int capacity, int* count1, int* count2, bool fromFile) = 0;
    virtual bool CopyCellsFromCalc(const uint8_t* data, int length, int columns, int rows,
                                   uint8_t* relativeRefs, const uint8_t* formulaArea, int formulaLength,
                                   ExcelString* names, char decimalPoint, bool valuesOnly) = 0;
    virtual bool CopyTableFromCalc(const uint8_t* data, int length, int count1, int count2, bool toFile) = 0;

    // Calculator characters.
    virtual int TokenToText(uint32_t code, char* text, int textSize) = 0;
    virtual char16_t CalcCharToUnicode(uint32_t code) = 0;
    virtual uint32_t UnicodeToCalcChar(char16_t ch) = 0;
    virtual uint32_t SymbolCharToCalcChar(uint8_t ch) = 0;
    virtual int UnicodeToHtmlEntity(char16_t ch, char* text, int textSize) = 0;

    // Key-top fonts and glyphs.
    virtual void BuildKeyGlyphTable() = 0;
    virtual const char* GetKeyNameByGlyph(uint8_t glyph, const char* fontFace) = 0;
    virtual uint8_t GetKeyCodeByGlyph(const KeyFontEntry* probe) = 0;
    virtual const KeyFontEntry* GetKeyFontEntry(uint8_t keyCode) = 0;
    virtual bool IsKeyGlyph(uint8_t glyph, const char* fontFace) = 0;
    virtual bool IsKeyGlyphEx(uint8_t glyph, const char* fontFace) = 0;
    virtual bool IsKeyFont(const char* fontFace) = 0;

    // Function-key labels of the screen.
    virtual uint8_t HitTestLCD(QPoint point) = 0;

    // Stores the flag; the program passes true for a screen at most 800 pixels high.
    virtual void SetSmallScreen(bool smallScreen);
    // Rebuilds the key buttons for the current key-pad size as children of the bar's
    // content. False when the current table is empty or there is no bar.
    virtual bool CreateKeys(CRZDialogBar* keyBar, uint32_t highlightMsg, uint32_t keyEventMsg,
                            uint32_t idBase);
    virtual int GetKeyTable(const KeyPadEntry** table) = 0;
    // Moves the screen control to the current fixed-size (PlaceLCD) or the free-size
    // (PlaceFreeLCD) rectangle; true also when the bar has no screen control.
    virtual bool PlaceLCD(QWidget* lcdBar);
    virtual bool PlaceFreeLCD(QWidget* lcdBar);

    // For the program and tests: the key button made for the i-th table entry.
    CRZKey* GetKeyButton(int i) const;
    bool IsSmallScreen() const { return m_bSmallScreen; }
    // Whether the live key buttons are children of that bar's content.
    bool HasKeysIn(const CRZDialogBar* keyBar) const;
    // How many times CreateKeys has made a set of key buttons: once per key-pad size
    // applied, which the benchmarks report.
    int KeySetsMade() const { return m_nKeySetsMade; }

protected:
    void DeleteKeys();

    // Entry i holds the button made for the i-th record of the current key-pad table.
    // Qt deletes the buttons with their bar, so only live ones are deleted here.
    std::array<QPointer<CRZKey>, kMaxKeys> m_keys;
    bool m_bSmallScreen = false;
    int m_nKeySetsMade = 0;
};
