#pragma once

// One key of a key log as it travels between the main window and the key-log view: the
// key code and, in both directions through the device's key-font table, the key-top face
// and the character that draws it, plus the colour that highlights it during a play.
// Lives on the sender's stack for one sent message.
#include "WinTypes.h"

#include <QString>
#include <cstdint>

class CRZDevice;

class CKeyTop {
public:
    CKeyTop(CRZDevice* device, COLORREF color);

    // False (the object unchanged) when the device has no key-font entry for the code.
    bool SetCode(const uint8_t* code);
    // Becomes valid only when face and character draw a key of the device.
    void SetGlyph(const QString& face, const char* character);
    bool GetCode(uint8_t* code) const;
    bool GetGlyph(QString* face, char* character) const;
    COLORREF GetColor() const { return m_crColor; }

    bool m_bValid = false;
    uint8_t m_nCode = 0;
    QString m_strFace;
    char m_chGlyph = 0;
    COLORREF m_crColor = 0;
    CRZDevice* m_pDevice = nullptr; // borrowed
};
