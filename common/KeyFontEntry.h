#pragma once

// One record of the device's key-font table: ties a key code to the key-top face and
// character that draw it in a key log, to the text printed on the key and to its ASCII
// name. The program receives records from CRZDevice::GetKeyFontEntry and builds probes
// for CRZDevice::GetKeyCodeByGlyph (which reads only face and character).
#include <cstdint>

struct KeyFontEntry {
    uint8_t keyCode;     // matrix row << 4 | column; 0 in the end record
    char face[19];       // "DZW01" .. "DZW04", zero-terminated
    const char* faceRef; // the same name's entry in the device's face-name table
    uint8_t character;   // the character whose glyph in that face draws the key top
    char keyTop[32];     // code-page-932 bytes, zero-terminated ("\x81\xA8" is the right arrow)
    char keyName[35];    // ASCII, zero-terminated
    int32_t flags;       // one of the kKeyFlag values; -1 marks the end record
};

// Flags of a key-font record, also the results of KeyNameToCode and KeyCodeToName.
inline constexpr int32_t kKeyFlagNone = 0;
inline constexpr int32_t kKeyFlagACOn = 1;
inline constexpr int32_t kKeyFlagPause = 2;
inline constexpr int32_t kKeyFlagCapAns = 0x1000000;
inline constexpr int32_t kKeyFlagCapScreen = 0x1000001;
inline constexpr int32_t kKeyFlagEnd = -1;
// Records with either bit are not keys for IsKeyGlyph (the pseudo keys carry the first).
inline constexpr int32_t kKeyFlagPseudoKey = 0x1000000;
inline constexpr int32_t kKeyFlagHidden = 0x10000000;
