#pragma once

// What the PC keyboard means to the calculator: the PC keys that stand for calculator
// keys, the modifier keys that stop that, and the typed characters (Windows-1252 bytes)
// that stand for calculator characters. Constant data.
#include <cstdint>

namespace Lumbra {

// One PC key: virtual key, a zero byte, calculator key code.
struct PcKeyRecord {
    uint8_t virtualKey;
    uint8_t reserved;
    uint8_t keyCode;
};
static_assert(sizeof(PcKeyRecord) == 3);
inline constexpr int kPcKeyCount = 20;
// Searched in table order.
extern const PcKeyRecord kPcKeyTable[kPcKeyCount];

// While any of these is held no PC key reaches the calculator.
inline constexpr int kModifierKeyCount = 9;
extern const uint32_t kModifierKeys[kModifierKeyCount];

// One typed character: the character, valid flag, the key to flash (0 none), and the
// calculator's inner code as a 16-bit little-endian value (above 0xFF a two-byte
// character whose high byte is the lead byte 0xE5 or 0xE6).
struct CharRecord {
    uint8_t character;
    uint8_t valid;
    uint8_t keyCode;
    uint8_t innerLow;
    uint8_t innerHigh;

    constexpr uint16_t InnerCode() const { return uint16_t(innerLow | (innerHigh << 8)); }
};
static_assert(sizeof(CharRecord) == 5);
// Indexed by the character byte.
extern const CharRecord kCharTable[256];

// Special keys of this model.
inline constexpr uint8_t kKeyACOn = 0x11;
inline constexpr uint8_t kKeyCapScreen = 0x6C;
inline constexpr uint8_t kKeyCapAns = 0x7C;
inline constexpr uint8_t kKeyPause = 0xF7;

} // namespace Lumbra
