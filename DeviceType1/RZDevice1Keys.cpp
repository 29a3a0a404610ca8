// Key and character translation: PC keys and typed characters to calculator keys and
// characters, the special keys of the model, and key names in texts.
#include "RZDevice1.h"

#include "HexDigit.h"
#include "KeyFontTables.h"
#include "KeyTranslationTables.h"
#include "ModifierState.h"

#include <cstring>

using namespace Lumbra;

bool CRZDevice1::TranslateVirtualKey(uint32_t vk, LPARAM, uint8_t* keyCode)
{
    // No PC key with Shift, Ctrl, Alt, a Windows key or the menu key held reaches the
    // calculator: those combinations belong to the program's commands.
    for (uint32_t modifier : kModifierKeys) {
        if (ModifierState::IsHeld(modifier))
            return false;
    }
    const uint8_t key = uint8_t(vk & 0xFF);
    for (const PcKeyRecord& record : kPcKeyTable) {
        if (record.virtualKey == key) {
            if (keyCode)
                *keyCode = record.keyCode;
            return true;
        }
    }
    return false;
}

bool CRZDevice1::Ascii2InnerCode(const uint8_t* ch, uint16_t* innerCode, uint8_t* keyCode)
{
    if (!ch)
        return false;
    const CharRecord& record = kCharTable[*ch];
    if (!record.valid)
        return false;
    if (innerCode)
        *innerCode = record.InnerCode();
    if (keyCode)
        *keyCode = record.keyCode;
    return true;
}

bool CRZDevice1::IsACOnKey(uint8_t keyCode)
{
    return keyCode == kKeyACOn;
}

bool CRZDevice1::IsCapScreenKey(uint8_t keyCode)
{
    return keyCode == kKeyCapScreen;
}

bool CRZDevice1::IsCapAnsKey(uint8_t keyCode)
{
    return keyCode == kKeyCapAns;
}

uint8_t CRZDevice1::GetPauseKeyCode()
{
    return kKeyPause;
}

int CRZDevice1::KeyNameToCode(const char* name, uint8_t* keyCode)
{
    if (!name)
        return -1;
    // Table order decides between key-top texts that contain each other: "(-)" comes
    // before "(", the first EXP record before the second.
    for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
        if (record->keyTop[0] == name[0] && std::strstr(name, record->keyTop)) {
            if (keyCode)
                *keyCode = record->keyCode;
            return record->flags;
        }
    }
    return -1;
}

int CRZDevice1::KeyCodeToName(uint8_t keyCode, QByteArray* name)
{
    for (const KeyFontEntry* record = kKeyFontTable; record->flags != kKeyFlagEnd; ++record) {
        if (record->keyCode == keyCode) {
            if (name)
                *name = QByteArray(record->keyTop);
            return record->flags;
        }
    }
    return -1;
}

bool CRZDevice1::HexTextToKeyCode(const char* text, uint8_t* keyCode)
{
    if (!text || text[0] != '0' || (text[1] != 'X' && text[1] != 'x'))
        return false;
    const int high = HexDigitValue(text[2]);
    if (high < 0)
        return false;
    const int low = HexDigitValue(text[3]);
    if (low < 0 || text[4] != 0)
        return false;
    if (keyCode)
        *keyCode = uint8_t(high * 16 + low);
    return true;
}
