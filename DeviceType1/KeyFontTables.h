#pragma once

// The key-top fonts: the face names and the key-font table that ties every key code to
// the face and character drawing it in key logs, its key-top text and its name, with
// the alternate table of the four keys written with their second glyphs.
#include "KeyFontEntry.h"

namespace Lumbra {

inline constexpr int kFaceCount = 5;
// DZW05 is named but used by no record.
extern const char* const kFaceNames[kFaceCount];

// 57 records and the end record.
inline constexpr int kKeyFontRecordCount = 57;
extern const KeyFontEntry kKeyFontTable[kKeyFontRecordCount + 1];

// 4 records and the end record; searched before the key-font table by GetKeyFontEntry.
inline constexpr int kAlternateRecordCount = 4;
extern const KeyFontEntry kAlternateTable[kAlternateRecordCount + 1];

// The face's position in the face-name table, or -1 for any other text (exact,
// case-sensitive comparison; nullptr gives -1).
int FaceNameIndex(const char* face);

} // namespace Lumbra
