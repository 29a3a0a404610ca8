#pragma once

// The Lumbra's key pad and screen in five sizes: key positions and bitmap ids, the
// screen control's rectangle, the click areas of the six function-key labels along the
// screen's bottom line, and the ids of the bars' resources. Constant data; the skin
// generator draws the bitmaps from these same tables.
#include "KeyPadEntry.h"

#include <cstdint>

namespace Lumbra {

inline constexpr int kSizeCount = 5;
inline constexpr int kKeyPadEntryCount = 50;
inline constexpr int kFunctionKeyCount = 6;

// Resources of the bars.
inline constexpr uint32_t kKeyPadTemplateId = 9100;
inline constexpr uint32_t kLCDTemplateId = 104;
inline constexpr uint32_t kLCDCtrlId = 1404;
inline constexpr uint32_t kKeyPadBackgroundIds[kSizeCount] = {9101, 9102, 9103, 9104, 9105};
inline constexpr uint32_t kLCDBackgroundIds[kSizeCount] = {9111, 9112, 9113, 9114, 9115};
inline constexpr uint32_t kSplashBitmapId = 9116;
inline constexpr uint32_t kMainIconId = 128;
inline constexpr uint32_t kDocIconId = 129;
inline constexpr int kIconSizes[] = {16, 32, 48};

struct PixelSize {
    int width;
    int height;
};
inline constexpr PixelSize kKeyPadBackgroundSizes[kSizeCount] = {
    {184, 250}, {368, 500}, {552, 750}, {736, 1000}, {920, 1250}};
inline constexpr PixelSize kLCDBackgroundSizes[kSizeCount] = {
    {184, 129}, {368, 258}, {552, 387}, {736, 516}, {920, 645}};
inline constexpr PixelSize kSplashSize = {480, 320};

// Key bitmap ids: base of the size + 4 x key code + look.
inline constexpr int32_t kKeyBitmapBase[kSizeCount] = {6000, 7024, 8048, 10000, 11024};
enum KeyLook : int32_t { kLookUp = 0, kLookDown = 1, kLookFocus = 2, kLookDisabled = 3 };
constexpr int32_t KeyBitmapId(int size, int32_t keyCode, int32_t look)
{
    return kKeyBitmapBase[size] + 4 * keyCode + look;
}

struct KeyPadTable {
    int count;
    const KeyPadEntry* entries;
};
// One table per size, all listing the same keys in the same order.
extern const KeyPadTable kKeyPadTables[kSizeCount];

// Size of the key bitmaps of table entry i at size 0; a size k bitmap is (k + 1) times
// as large, except the digit-key kind, which takes the AC/ON key's sizes.
extern const PixelSize kKeyBitmapSize0[kKeyPadEntryCount];
PixelSize KeyBitmapSize(int entryIndex, int size);

// The screen control's place in the screen bar: x, y, width, height.
struct LCDRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
extern const LCDRect kLCDRects[kSizeCount];

// Click area of one function-key label, in coordinates of the screen control; right
// and bottom are exclusive.
struct HitRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t keyCode;
};
extern const HitRect kHitRects[kSizeCount][kFunctionKeyCount];

} // namespace Lumbra
