#pragma once

// One key of a key-pad table: where its button sits in the key-pad bar of one size, its
// key code, and the bitmap ids of its looks. Nine signed 32-bit fields, as the plug-in
// stores them; the program reads them through CRZDevice::GetKeyTable.
#include <cstdint>

struct KeyPadEntry {
    int32_t x; // top left corner of the button in the bar, pixels of that size
    int32_t y;
    int32_t keyCode; // matrix row << 4 | column
    int32_t up;      // bitmap ids of the four looks
    int32_t down;
    int32_t focus;
    int32_t disabled;
    int32_t alternate;   // shown in place of disabled while the key-state mask disables it; 0 = none
    int32_t disableMask; // key-state bits that disable the key; 0 = never
};
static_assert(sizeof(KeyPadEntry) == 9 * sizeof(int32_t));
