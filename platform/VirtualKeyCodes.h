/*
 * Declares key codes as 32-bit constants with the Win32 numbering, so tables and logs built on
 * those numbers read the same here. Each code names a key, not a character. The generic modifier
 * codes cover both sides of the keyboard, and the side-specific ones come in left and right pairs.
 */
#pragma once

// Virtual-key codes with their Win32 values. The device's key tables, the key routing,
// the modifier state and the key-log view speak these codes.
#include <cstdint>

inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
// Menu is the Alt key in Win32 naming.
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
// Prior and Next are Page Up and Page Down.
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
// Snapshot is Print Screen.
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their own virtual keys (0x30..0x39, 0x41..0x5A).
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
// Apps is the context-menu key.
inline constexpr uint32_t VK_APPS = 0x5D;
// Keypad digits run on to 0x69, so keypad digit n is VK_NUMPAD0 + n.
inline constexpr uint32_t VK_NUMPAD0 = 0x60;
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
// F1 to F12 are consecutive, so Fn is VK_F1 + n - 1.
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F2 = 0x71;
inline constexpr uint32_t VK_F3 = 0x72;
inline constexpr uint32_t VK_F4 = 0x73;
inline constexpr uint32_t VK_F5 = 0x74;
inline constexpr uint32_t VK_F6 = 0x75;
inline constexpr uint32_t VK_F7 = 0x76;
inline constexpr uint32_t VK_F8 = 0x77;
inline constexpr uint32_t VK_F9 = 0x78;
inline constexpr uint32_t VK_F10 = 0x79;
inline constexpr uint32_t VK_F11 = 0x7A;
inline constexpr uint32_t VK_F12 = 0x7B;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
// Left is the even code of each pair, and (code - 0xA0) / 2 gives 0 for Shift, 1 for Control and 2
// for Menu.
inline constexpr uint32_t VK_LSHIFT = 0xA0;
inline constexpr uint32_t VK_RSHIFT = 0xA1;
inline constexpr uint32_t VK_LCONTROL = 0xA2;
inline constexpr uint32_t VK_RCONTROL = 0xA3;
inline constexpr uint32_t VK_LMENU = 0xA4;
inline constexpr uint32_t VK_RMENU = 0xA5;
// The characters in these comments are those of a US layout; other layouts put other characters on
// the same keys.
inline constexpr uint32_t VK_OEM_1 = 0xBA; // ";:" on a US keyboard
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE;
inline constexpr uint32_t VK_OEM_2 = 0xBF; // "/?"
inline constexpr uint32_t VK_OEM_3 = 0xC0; // "`~"
inline constexpr uint32_t VK_OEM_4 = 0xDB; // "[{"
inline constexpr uint32_t VK_OEM_5 = 0xDC; // "\|"
inline constexpr uint32_t VK_OEM_6 = 0xDD; // "]}"
inline constexpr uint32_t VK_OEM_7 = 0xDE; // "'\""
