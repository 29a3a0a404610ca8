// PC keys and typed characters to calculator keys and characters, key names in texts,
// and the Qt keys the program routes.
#include "DeviceTestSupport.h"
#include "VirtualKeys.h"

#include <Qt>

using LumbraTranslation = DeviceFixture;

// Each case gives a virtual key, whether it translates and the expected code; code starts as 0xEE
// so an untranslated key must leave it unchanged, as F7 and 'A' do.
TEST_F(LumbraTranslation, VirtualKeysToCalculatorKeys)
{
    struct Case {
        uint32_t vk;
        bool translated;
        uint8_t code;
    } cases[] =
        {
            {VK_BACK, true, 0x45},   {VK_DELETE, true, 0x45},      {VK_TAB, true, 0x11},
            {VK_RETURN, true, 0x32}, {VK_F1, true, 0x7A},          {VK_F6, true, 0x2A},
            {VK_DOWN, true, 0x38},   {VK_ESCAPE, true, 0x48},      {VK_F7, false, 0xEE},
            {'A', false, 0xEE},      {0x100 | VK_TAB, true, 0x11}, // only the low byte counts
        };
    for (const Case& c : cases) {
        uint8_t code = 0xEE;
        EXPECT_EQ(device->TranslateVirtualKey(c.vk, 0x12345678, &code), c.translated) << c.vk;
        EXPECT_EQ(code, c.code) << c.vk;
    }
    // Any of the nine modifier keys held: no key reaches the calculator.
    for (uint32_t modifier :
         {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN, VK_APPS}) {
        // Each modifier alone, held through the test state, blocks the translation and leaves code
        // untouched.
        ModifierState::SetHeldForTest({modifier});
        uint8_t code = 0xEE;
        EXPECT_FALSE(device->TranslateVirtualKey(VK_RETURN, 0, &code)) << modifier;
        EXPECT_EQ(code, 0xEE);
    }
    // So the generic Shift and Caps Lock, even when held, still let Return through.
    ModifierState::SetHeldForTest({VK_SHIFT, VK_CAPITAL}); // not among the nine
    uint8_t code = 0;
    EXPECT_TRUE(device->TranslateVirtualKey(VK_RETURN, 0, &code));
}

// Each case gives an 8-bit character, whether it converts, the inner code and the key code.
// Characters from 0x80 up can give inner codes above 0xFF; some characters share one inner code
// ('*' and 0xD7 both give 0xA9, ' ' and 0xA0 both give 0x20) with only the first carrying a key,
// and a valid character can still give key 0, as 'A' does.
TEST_F(LumbraTranslation, CharactersToInnerCodes)
{
    struct Case {
        uint8_t ch;
        bool valid;
        uint16_t inner;
        uint8_t key;
    } cases[] = {
        {'5', true, 0x35, 0x64}, {'+', true, 0x89, 0x43}, {'A', true, 0x41, 0},    {0xE9, true, 0xE60A, 0},
        {'!', true, 0xAB, 0},    {'*', true, 0xA9, 0x44}, {'0', true, 0x30, 0x72}, {'9', true, 0x39, 0x55},
        {'(', true, 0x28, 0x56}, {0x80, true, 0xE592, 0}, {0xC0, true, 0xE501, 0}, {0xD6, true, 0xE517, 0},
        {0xD7, true, 0xA9, 0},   {0xFF, true, 0xE620, 0}, {' ', true, 0x20, 0},    {0xA0, true, 0x20, 0},
        {0x60, false, 0, 0},     {0x7F, false, 0, 0},     {0x00, false, 0, 0},     {0x81, false, 0, 0},
        {0xBE, false, 0, 0},
    };
    for (const Case& c : cases) {
        // 0xBEEF and 0xEE are sentinels: a rejected character must leave both outputs as they
        // were.
        uint16_t inner = 0xBEEF;
        uint8_t key = 0xEE;
        EXPECT_EQ(device->Ascii2InnerCode(&c.ch, &inner, &key), c.valid) << int(c.ch);
        EXPECT_EQ(inner, c.valid ? c.inner : 0xBEEF) << int(c.ch);
        EXPECT_EQ(key, c.valid ? c.key : 0xEE) << int(c.ch);
    }
    // With null pointers the call returns false.
    EXPECT_FALSE(device->Ascii2InnerCode(nullptr, nullptr, nullptr));
}

TEST_F(LumbraTranslation, SpecialKeys)
{
    EXPECT_TRUE(device->IsACOnKey(0x11));
    EXPECT_FALSE(device->IsACOnKey(0x12));
    EXPECT_TRUE(device->IsCapScreenKey(0x6C));
    EXPECT_FALSE(device->IsCapScreenKey(0x7C));
    EXPECT_TRUE(device->IsCapAnsKey(0x7C));
    EXPECT_EQ(device->GetPauseKeyCode(), 0xF7);
}

TEST_F(LumbraTranslation, KeyNamesInTexts)
{
    struct Case {
        const char* text;
        int flags;
        uint8_t code;
    } cases[] = {
        {"EXE", 0, 0x32},
        {"PAUSE", 2, 0xF7},
        {"Cap.Ans", 0x1000000, 0x7C},
        {"Cap.Screen", 0x1000001, 0x6C},
        {"AC/ON", 1, 0x11},
        {"(-)", 0, 0x42},
        {"(", 0, 0x56},
        {"F6", 0, 0x2A},
        {"F5", 0, 0x3A},
        {"EXP", 0, 0x52},
        {"\x81\xA8", 0, 0x28},
        {"sin(30)", 0, 0x47},
        {"7 then 8", 0, 0x75},
        {"hello", -1, 0xEE},
        {"", -1, 0xEE},
        {"XEXE", -1, 0xEE}, // the text must begin like the key-top text
    };
    for (const Case& c : cases) {
        uint8_t code = 0xEE;
        EXPECT_EQ(device->KeyNameToCode(c.text, &code), c.flags) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    uint8_t code = 0xEE;
    // A null text matches no name and code stays untouched.
    EXPECT_EQ(device->KeyNameToCode(nullptr, &code), -1);
    EXPECT_EQ(code, 0xEE);

    QByteArray name;
    // KeyCodeToName is the inverse lookup and returns the same flag values; codes with no name
    // give -1 and leave the name as it was.
    EXPECT_EQ(device->KeyCodeToName(0x52, &name), 0);
    EXPECT_EQ(name, QByteArray("EXP"));
    EXPECT_EQ(device->KeyCodeToName(0x28, &name), 0);
    EXPECT_EQ(name, QByteArray("\x81\xA8"));
    EXPECT_EQ(device->KeyCodeToName(0x11, &name), 1);
    EXPECT_EQ(device->KeyCodeToName(0x6C, &name), 0x1000001);
    EXPECT_EQ(name, QByteArray("Cap.Screen"));
    name = "unchanged";
    EXPECT_EQ(device->KeyCodeToName(0x00, &name), -1);
    EXPECT_EQ(device->KeyCodeToName(0x01, &name), -1);
    EXPECT_EQ(name, QByteArray("unchanged"));
}

// Only "0X" or "0x" followed by exactly two hex digits of either case is accepted: "0X1" and
// "0X111" fail on length, "0Y11" and "1X11" on the prefix, "0XG1" on a digit; on failure code
// stays 0.
TEST_F(LumbraTranslation, KeyCodeWrittenAsHexadecimal)
{
    struct Case {
        const char* text;
        bool ok;
        uint8_t code;
    } cases[] = {
        {"0X11", true, 0x11}, {"0x7a", true, 0x7A}, {"0XfF", true, 0xFF}, {"0X1", false, 0},
        {"0X111", false, 0},  {"1X11", false, 0},   {"0Y11", false, 0},   {"0XG1", false, 0},
        {"", false, 0},       {"0", false, 0},      {"0X", false, 0},
    };
    for (const Case& c : cases) {
        uint8_t code = 0;
        EXPECT_EQ(device->HexTextToKeyCode(c.text, &code), c.ok) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    // Null text and null output are refused.
    EXPECT_FALSE(device->HexTextToKeyCode(nullptr, nullptr));
}

// VirtualKeyFromQtKey gives 0 for Qt keys it has no virtual key for; Return and Enter both give
// VK_RETURN, and Backtab gives VK_TAB.
TEST_F(LumbraTranslation, QtKeysToVirtualKeys)
{
    struct Case {
        int qtKey;
        uint32_t vk;
    } cases[] = {
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_F1, VK_F1},
        {Qt::Key_F6, VK_F6},
        {Qt::Key_F7, VK_F7},
        {Qt::Key_F12, VK_F12},
        {Qt::Key_A, 'A'},
        {Qt::Key_R, 'R'},
        {Qt::Key_5, '5'},
        {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_F13, 0},
        {Qt::Key_unknown, 0},
        {Qt::Key_VolumeUp, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey), c.vk) << std::hex << c.qtKey;
    // The second argument marks a keypad key: keypad 5 gives VK_NUMPAD0 + 5, but keypad Enter
    // still gives VK_RETURN.
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_5, true), VK_NUMPAD0 + 5);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Enter, true), VK_RETURN);

    // Every PC key of the device's table is reachable from a Qt key.
    for (int qtKey : {Qt::Key_Tab, Qt::Key_Insert, Qt::Key_Home,   Qt::Key_PageUp,    Qt::Key_PageDown,
                      Qt::Key_End, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return,
                      Qt::Key_F1,  Qt::Key_F2,     Qt::Key_F3,     Qt::Key_F4,        Qt::Key_F5,
                      Qt::Key_F6,  Qt::Key_Left,   Qt::Key_Up,     Qt::Key_Right,     Qt::Key_Down}) {
        // The code itself is not checked; the call fails if the mapping gives 0 or a key the
        // device's table lacks.
        uint8_t code = 0;
        EXPECT_TRUE(device->TranslateVirtualKey(VirtualKeyFromQtKey(qtKey), 0, &code)) << std::hex << qtKey;
    }
}
