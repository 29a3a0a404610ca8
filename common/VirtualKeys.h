#pragma once

// Virtual-key codes (VirtualKeyCodes.h, with their Win32 values) and the one place Qt keys
// are turned into them, VirtualKeyFromQtKey.
#include "VirtualKeyCodes.h"

#include <cstdint>

// The virtual key of a Qt key (a Qt::Key value), or 0 for a key without one. Covers the
// keys the device translates (the calculator's PC keys and F7 to F12), the modifier
// keys, letters, digits, the space bar and the punctuation keys the key-log view
// reacts to. Keys of the number pad are told apart only by the event's keypad flag,
// which the caller passes.
uint32_t VirtualKeyFromQtKey(int qtKey, bool keypad = false);
