#pragma once

// The device's clipboard converter: calculator bytes to PC text and back, and the
// clipboard formats they travel in. One converter serves calculator data and, in table
// mode, spreadsheet cells; every device operation ends with Reset, which keeps only
// the table mode (the character slots of the device read it between operations).
//
// Formats written by a copy: the text (text/plain, UTF-8), "HTML Format" (text/html)
// and "QELVO Code Text" (the calculator bytes and a zero). Text is read from, in this
// order: UTF-8 text, rich text, other plain text (Windows-1252). Either of our own
// formats on the clipboard means the calculator copied it: a paste then takes nothing.
//
// User-interface thread only.
#include "Clipboard.h"
#include "FormulaDataGroup.h"
#include "WideString.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

class ExcelStringEnglish;

class CClipboardString {
public:
    // Rich text is read up to this many characters.
    static constexpr int kMaxRichTextChars = 0xFFFFFF;

    CClipboardString();
    virtual ~CClipboardString();
    CClipboardString(const CClipboardString&) = delete;
    CClipboardString& operator=(const CClipboardString&) = delete;

    void SetTableMode(bool tableMode) { m_bTableMode = tableMode; }
    bool IsTableMode() const { return m_bTableMode; }
    // Empties the text, the kept bytes and the formula group.
    void Reset();

    CWideString& Text() { return m_text; }
    FormulaDataGroup& Formulas() { return m_formulas; }
    // Created at the first call, kept until the converter goes.
    ExcelStringEnglish& English();

    // Copy: keeps the calculator bytes (and a zero) and makes the text.
    void CalcBytesToText(const uint8_t* data, int length, char decimalPoint);
    // Paste: the text's codes into buffer (TextToCalcBytes); the text's own decimal
    // characters are turned back first.
    int TextToCalcBytes(uint8_t* buffer, int capacity, char decimalPoint);

    // The first of UTF-8 text, rich text and plain text the clipboard offers; false when
    // it offers none of them or the one it offers is empty. In table mode the text is
    // made rectangular.
    bool ReadText();
    // Rich text bytes as the reader gives them, walked run by run.
    void ReadRichText(const QByteArray& rtf);

    // Stage the text, the HTML envelope of the text, and the kept calculator bytes.
    bool WriteText(ClipboardTransaction& clipboard) const;
    bool WriteHtml(ClipboardTransaction& clipboard) const;
    bool WriteCodeText(ClipboardTransaction& clipboard) const;
    // The kept bytes under another format ("QELVO Code Spread Sheet" or a named one).
    bool WriteCalcBytes(ClipboardTransaction& clipboard, ClipboardFormat format) const;

    // "QELVO Code Text" or "QELVO Code Spread Sheet" is on the clipboard.
    static bool HasOwnFormat();

    const std::vector<uint8_t>& CalcBytes() const { return m_calcBytes; }

private:
    CWideString m_text;
    QByteArray m_richText;
    std::vector<uint8_t> m_calcBytes; // with the zero after them
    bool m_bTableMode = false;
    FormulaDataGroup m_formulas;
    std::unique_ptr<ExcelStringEnglish> m_pEnglish;
};
