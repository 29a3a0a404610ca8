#pragma once

// The Lumbra's device object: the one implementation of CRZDevice, created and deleted
// through the plug-in's exports.
#include "ClipboardString.h"
#include "RZDevice.h"

#include <array>
#include <memory>

struct TableShape;

class CRZDevice1 : public CRZDevice {
public:
    // Operations that hand out texts hand out these; ownership stays with the plug-in.
    static constexpr char kModelName[] = "Lumbra";
    static constexpr char kOpenFilter[] =
        "Lumbra files (*.v1*;*.v2*;*.py*)|*.v1*;*.v2*;*.py*|all files (*.*)|*.*||";
    static constexpr char kSaveFilter[] = "Lumbra files (*.v1e;*.v2e;*.py)|*.v1e;*.v2e;*.py||";
    static constexpr char kDefaultExt[] = "v1e";
    static constexpr char kNoticeText[] = "Lumbra device library for Tavrin.";
    // The program-folder join's buffer, in characters.
    static constexpr int kPathBufferSize = 520;

    CRZDevice1();
    ~CRZDevice1() override;

    void SetDebugLog(uint32_t writeFlags, uint32_t readFlags, uint32_t target) override;

    bool LoadSplashBitmap(QPixmap* bitmap) override;
    bool CreateKeyBar(CRZDialogBar* keyBar, QWidget* parent, uint32_t highlightMsg, uint32_t keyEventMsg,
                      uint32_t idBase, int savedSize) override;
    bool CreateLCDBar(CRZDialogBar* lcdBar, QWidget* parent, int savedSize) override;
    uint32_t GetLCDCtrlID() override;
    QRect GetLCDRect() override;
    QRect GetLCDBaseRect() override;
    int GetLCDSizeIndex() override;
    bool SetLCDSize(QWidget* lcdBar, uint32_t index) override;
    int GetKeySizeIndex() override;
    bool SetKeySize(CRZDialogBar* keyBar, uint32_t index) override;
    QIcon GetMainIcon() override;
    QIcon GetDocIcon() override;
    int ScaleFreeLCDHitRects(int width, int height, int reserved, int baseWidth, int baseHeight) override;
    int GetLCDGeometry(int index, int part) override;
    QRect GetLCDRectForSize(int index) override;
    QRect GetFreeLCDRect() override;
    int SetFreeLCDRect(int x, int y, int width, int height) override;

    const char* GetModelName() override;
    const char* GetOpenFilter() override;
    const char* GetSaveFilter() override;
    const char* GetDefaultExt() override;
    const char* GetNoticeText() override;
    bool IsValidFileName(const char* fileName) override;
    bool IsV1FileName(const char* fileName) override;
    bool IsV1eV2eFileName(const char* fileName) override;

    bool Ascii2InnerCode(const uint8_t* ch, uint16_t* innerCode, uint8_t* keyCode) override;
    bool TranslateVirtualKey(uint32_t vk, LPARAM keyData, uint8_t* keyCode) override;
    bool IsACOnKey(uint8_t keyCode) override;
    bool IsCapScreenKey(uint8_t keyCode) override;
    bool IsCapAnsKey(uint8_t keyCode) override;
    uint8_t GetPauseKeyCode() override;
    int KeyNameToCode(const char* name, uint8_t* keyCode) override;
    int KeyCodeToName(uint8_t keyCode, QByteArray* name) override;

    int PasteTextToCalc(uint8_t* buffer, int capacity, char decimalPoint, bool fromFile) override;
    bool CopyTextFromCalc(const uint8_t* data, int length, char decimalPoint, bool toFile) override;
    int PasteCellsToCalc(uint8_t* buffer, int capacity, int* columns, int* rows, int* messageCode,
                         uint8_t* formulaArea, int* formulaCapacity, int* originRow, int* originColumn,
                         char decimalPoint, bool valuesOnly) override;
    int PasteTableToCalc(uint8_t* buffer, int capacity, int* count1, int* count2, bool fromFile) override;
    bool CopyCellsFromCalc(const uint8_t* data, int length, int columns, int rows, uint8_t* relativeRefs,
                           const uint8_t* formulaArea, int formulaLength, ExcelString* names,
                           char decimalPoint, bool valuesOnly) override;
    bool CopyTableFromCalc(const uint8_t* data, int length, int count1, int count2, bool toFile) override;

    int TokenToText(uint32_t code, char* text, int textSize) override;
    char16_t CalcCharToUnicode(uint32_t code) override;
    uint32_t UnicodeToCalcChar(char16_t ch) override;
    uint32_t SymbolCharToCalcChar(uint8_t ch) override;
    int UnicodeToHtmlEntity(char16_t ch, char* text, int textSize) override;

    void BuildKeyGlyphTable() override;
    const char* GetKeyNameByGlyph(uint8_t glyph, const char* fontFace) override;
    uint8_t GetKeyCodeByGlyph(const KeyFontEntry* probe) override;
    const KeyFontEntry* GetKeyFontEntry(uint8_t keyCode) override;
    bool IsKeyGlyph(uint8_t glyph, const char* fontFace) override;
    bool IsKeyGlyphEx(uint8_t glyph, const char* fontFace) override;
    bool IsKeyFont(const char* fontFace) override;

    uint8_t HitTestLCD(QPoint point) override;

    int GetKeyTable(const KeyPadEntry** table) override;

    // One value of a size-1 function-key click area: left for part 0, top 1, right 2,
    // bottom for any other part; 0 for a record outside 0..5. The program never calls it.
    virtual int GetHitRect2x(int index, int part);

    // Utilities without a caller in the program.
    // A key code written "0X" and two hexadecimal digits (any letter case), exactly.
    bool HexTextToKeyCode(const char* text, uint8_t* keyCode);
    // The inside of a text in double quotation marks (at least three characters, a
    // quotation mark first and last) into out, zero-terminated, when it fits in size.
    bool CopyQuotedText(const char* text, char* out, int size);
    // The program's folder joined with fileName, in a buffer the device keeps until the
    // next call; empty when the result does not fit.
    const char* GetProgramFolderFile(const char* fileName);

private:
    bool IsFreeLCD() const { return m_bFreeLCD; }

    // Clipboard glue (RZDevice1Calc.cpp): the converter's text, HTML and bytes as one
    // copy; the clipboard's cell text with "." as its decimal point; the cell text's
    // codes into buffer with the table's shape.
    bool PublishClipboardText();
    bool ReadCellText(char decimalPoint);
    int WriteCellValues(uint8_t* buffer, int capacity, int* columns, int* rows, TableShape* shape = nullptr);

    // Key-glyph tables, four faces of 256 entries each, built on first use.
    std::array<std::array<const char*, 256>, 4> m_keyGlyphNames{};
    std::array<std::array<uint8_t, 256>, 4> m_keyGlyphFlags{};
    bool m_bKeyGlyphNamesBuilt = false;
    bool m_bKeyGlyphFlagsBuilt = false;

    // Kept from CreateKeyBar for SetKeySize.
    uint32_t m_highlightMsg = 0;
    uint32_t m_keyEventMsg = 0;
    uint32_t m_idBase = 0;

    int m_nLCDSizeIndex = 0;
    int m_nKeySizeIndex = 0;

    // Five faces of 256 key-font records, built on the first IsKeyGlyphEx.
    std::unique_ptr<std::array<std::array<KeyFontEntry, 256>, 5>> m_keyFontRecords;

    CClipboardString m_clipboard;
    bool m_bFreeLCD = false;

    std::array<char, kPathBufferSize> m_programFolderFile{};
};
