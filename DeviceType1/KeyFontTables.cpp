/*
 * Builds the key-font and alternate tables as constant-initialised arrays of KeyFontEntry, and
 * maps a face name back to its index. Record fills one entry at compile time: CopyText copies the
 * face name and texts into fixed arrays, and faceRef is pointed at the shared face string.
 * EndRecord closes each table. FaceNameIndex reads the name's pattern directly instead of
 * searching kFaceNames.
 */
#include "KeyFontTables.h"

#include <cstring>

namespace Lumbra {

namespace {

// The face-name table's strings; records point at these same strings.
constexpr const char kDZW01[] = "DZW01";
constexpr const char kDZW02[] = "DZW02";
constexpr const char kDZW03[] = "DZW03";
constexpr const char kDZW04[] = "DZW04";
constexpr const char kDZW05[] = "DZW05";
// Only four faces can be named by Record, so its face argument must be 0 to 3. An index past the
// end would keep the constinit tables from compiling.
constexpr const char* kFaceRef[] = {kDZW01, kDZW02, kDZW03, kDZW04};

template <size_t N> constexpr void CopyText(char (&to)[N], const char* from)
{
    size_t i = 0;
    for (; from[i] && i + 1 < N; ++i)
        to[i] = from[i];
    for (; i < N; ++i)
        to[i] = 0;
}

constexpr KeyFontEntry Record(uint8_t keyCode, int face, char character, const char* keyTop,
                              const char* keyName, int32_t flags)
{
    // Value-initialised first, so any field not set below is zero.
    KeyFontEntry entry{};
    entry.keyCode = keyCode;
    CopyText(entry.face, kFaceRef[face]);
    // faceRef is the same pointer kFaceNames holds for that face, so records and the name table
    // share one copy of each string.
    entry.faceRef = kFaceRef[face];
    entry.character = uint8_t(character);
    CopyText(entry.keyTop, keyTop);
    CopyText(entry.keyName, keyName);
    entry.flags = flags;
    return entry;
}

constexpr KeyFontEntry EndRecord()
{
    // An all-zero record with only the end flag set; it fills the extra slot each table is sized
    // for (count + 1).
    KeyFontEntry entry{};
    entry.flags = kKeyFlagEnd;
    return entry;
}

} // namespace

// All five names are in index order, so FaceNameIndex's result indexes this table.
const char* const kFaceNames[kFaceCount] = {kDZW01, kDZW02, kDZW03, kDZW04, kDZW05};

// Key-top texts are code-page-932 bytes: "\x81\xA8" right, "\x81\xAA" up, "\x81\xAB" down,
// "\x81\xA9" left, "\x81\x80" division sign, "\x81\x7E" multiplication sign, "\x83\xC6" theta.
constinit const KeyFontEntry kKeyFontTable[kKeyFontRecordCount + 1] = {
    Record(0x11, 0, 'O', "AC/ON", "AC/ON", kKeyFlagACOn),
    Record(0x26, 0, 'b', "STO", "STO", kKeyFlagNone),
    Record(0x27, 0, 'k', "tan", "tan", kKeyFlagNone),
    Record(0x28, 0, '$', "\x81\xA8", "Right", kKeyFlagNone),
    Record(0x29, 0, 'B', "\x81\xAA", "Up", kKeyFlagNone),
    Record(0x2A, 0, 'u', "F6", "F6", kKeyFlagNone),
    Record(0x32, 0, 'l', "EXE", "EXE", kKeyFlagNone),
    Record(0x33, 0, '-', "-", "-", kKeyFlagNone),
    Record(0x34, 0, 'M', "\x81\x80", "/", kKeyFlagNone),
    Record(0x36, 0, ',', ",", ",", kKeyFlagNone),
    Record(0x37, 0, 'j', "cos", "cos", kKeyFlagNone),
    Record(0x38, 0, 'N', "\x81\xAB", "Down", kKeyFlagNone),
    Record(0x39, 0, '!', "\x81\xA9", "Left", kKeyFlagNone),
    Record(0x3A, 0, 'y', "F5", "F5", kKeyFlagNone),
    Record(0x42, 0, 'n', "(-)", "(-)", kKeyFlagNone),
    Record(0x43, 0, '+', "+", "+", kKeyFlagNone),
    Record(0x44, 0, 'm', "\x81\x7E", "*", kKeyFlagNone),
    Record(0x45, 0, 'P', "DEL", "DEL", kKeyFlagNone),
    Record(0x46, 1, 'k', ")", ")", kKeyFlagNone),
    Record(0x47, 0, 'h', "sin", "sin", kKeyFlagNone),
    Record(0x48, 0, 'd', "EXIT", "EXIT", kKeyFlagNone),
    Record(0x49, 0, 'p', "MENU", "MENU", kKeyFlagNone),
    Record(0x4A, 0, 'r', "F4", "F4", kKeyFlagNone),
    Record(0x52, 0, 'c', "EXP", "EXP", kKeyFlagNone),
    Record(0x52, 1, 'z', "EXP", "*10^x", kKeyFlagNone),
    Record(0x53, 0, '3', "3", "3", kKeyFlagNone),
    Record(0x54, 0, '6', "6", "6", kKeyFlagNone),
    Record(0x55, 0, '9', "9", "9", kKeyFlagNone),
    Record(0x56, 1, 'j', "(", "(", kKeyFlagNone),
    Record(0x57, 0, 'G', "ln", "ln", kKeyFlagNone),
    Record(0x58, 0, '^', "^", "^", kKeyFlagNone),
    Record(0x59, 0, 'o', "VARS", "VARS", kKeyFlagNone),
    Record(0x5A, 0, 'e', "F3", "F3", kKeyFlagNone),
    Record(0x62, 0, '.', ".", ".", kKeyFlagNone),
    Record(0x63, 0, '2', "2", "2", kKeyFlagNone),
    Record(0x64, 0, '5', "5", "5", kKeyFlagNone),
    Record(0x65, 0, '8', "8", "8", kKeyFlagNone),
    Record(0x66, 0, 'x', "F<>D", "F<>D", kKeyFlagNone),
    Record(0x66, 3, 'v', "F<>D", "S<>D", kKeyFlagNone),
    Record(0x67, 0, 'g', "log", "log", kKeyFlagNone),
    Record(0x68, 0, 's', "x^2", "x^2", kKeyFlagNone),
    Record(0x69, 0, 'i', "OPTN", "OPTN", kKeyFlagNone),
    Record(0x6A, 0, 'w', "F2", "F2", kKeyFlagNone),
    Record(0x6C, 1, 'H', "Cap.Screen", "Cap.Screen", kKeyFlagCapScreen),
    Record(0x72, 0, '0', "0", "0", kKeyFlagNone),
    Record(0x73, 0, '1', "1", "1", kKeyFlagNone),
    Record(0x74, 0, '4', "4", "4", kKeyFlagNone),
    Record(0x75, 0, '7', "7", "7", kKeyFlagNone),
    Record(0x75, 2, '7', "7", "7", kKeyFlagNone),
    Record(0x76, 0, 'z', "ab/c", "ab/c", kKeyFlagNone),
    Record(0x76, 1, 'b', "ab/c", "d/c", kKeyFlagNone),
    Record(0x77, 0, 'f', "x,\x83\xC6,T", "X,Theta,T", kKeyFlagNone),
    Record(0x78, 0, 'a', "ALPHA", "ALPHA", kKeyFlagNone),
    Record(0x79, 0, 'L', "SHIFT", "SHIFT", kKeyFlagNone),
    Record(0x7A, 0, 'q', "F1", "F1", kKeyFlagNone),
    Record(0x7C, 1, 'Q', "Cap.Ans", "Cap.Ans", kKeyFlagCapAns),
    Record(0xF7, 1, '.', "PAUSE", "PAUSE", kKeyFlagPause),
    EndRecord(),
};

// Each of these four records also appears, identically, in the key-font table, where the same key
// codes have a face-0 record as well; here they come in another order.
constinit const KeyFontEntry kAlternateTable[kAlternateRecordCount + 1] = {
    Record(0x52, 1, 'z', "EXP", "*10^x", kKeyFlagNone),
    Record(0x76, 1, 'b', "ab/c", "d/c", kKeyFlagNone),
    Record(0x66, 3, 'v', "F<>D", "S<>D", kKeyFlagNone),
    Record(0x75, 2, '7', "7", "7", kKeyFlagNone),
    EndRecord(),
};

int FaceNameIndex(const char* face)
{
    // The key-log scan asks this for every character: the names differ only in their
    // last digit, so one look at the prefix settles all five.
    if (!face || std::strncmp(face, "DZW0", 4) != 0)
        return -1;
    // Turns the last digit into an index: "DZW03" gives 2. "DZW0" alone gives a negative index,
    // because its terminator is read here.
    const int index = face[4] - '1';
    // face[5] is read only once face[4] is a digit from 1 to 5, so it lies within the string.
    // "DZW06" fails the range test and "DZW011" fails the terminator test, and both give -1.
    if (index < 0 || index >= kFaceCount || face[5] != 0)
        return -1;
    return index;
}

} // namespace Lumbra
