#pragma once

// The key data a key message carries beside its virtual key (repeat count, extended-key
// bit, previous-state bit), and the characters a key press types, as the calculator side
// reads them: Windows-1252 bytes, one per character.
#include "WinTypes.h"

#include <QByteArray>
#include <cstdint>

class QKeyEvent;

namespace KeyData {
constexpr LPARAM kRepeatOne = 1;
constexpr LPARAM kExtended = LPARAM(1) << 24;
constexpr LPARAM kContextAlt = LPARAM(1) << 29;
constexpr LPARAM kPreviousDown = LPARAM(1) << 30;
constexpr LPARAM kTransitionUp = LPARAM(int32_t(1u << 31));
} // namespace KeyData

// The navigation keys (and Insert, Delete) sit on the keyboard's extended block.
bool IsExtendedVirtualKey(uint32_t vk);

// Repeat count 1, the extended bit for the navigation keys, bit 30 for an auto-repeated
// press, bits 30 and 31 for a release, bit 29 with Alt held.
LPARAM BuildKeyData(uint32_t vk, bool autoRepeat, bool release = false, bool altHeld = false);

// The virtual key of a Qt key event (0 when it has none).
uint32_t VirtualKeyOfEvent(const QKeyEvent& event);

// The characters a press types, in order: Return 0x0D, Backspace 0x08, Tab 0x09, Escape
// 0x1B, Ctrl with a letter 1 to 26, else the event's text in Windows-1252; characters
// outside the code page are left out.
QByteArray CharactersOfEvent(const QKeyEvent& event);
