/*
 * Turns Qt key events into the virtual key, the packed key-data word and the code-page bytes the
 * calculator side reads. BuildKeyData ORs KeyData bits onto a repeat count of 1, and
 * IsExtendedVirtualKey decides the extended bit. CharactersOfEvent maps a few control keys and
 * Ctrl with a letter directly, then converts the event text one code point at a time.
 */
#include "KeyData.h"

#include "Encodings.h"
#include "VirtualKeys.h"

#include <QKeyEvent>

bool IsExtendedVirtualKey(uint32_t vk)
{
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

LPARAM BuildKeyData(uint32_t vk, bool autoRepeat, bool release, bool altHeld)
{
    // Example: releasing VK_LEFT with Alt held gives 1 | bit 24 | bit 29 | bit 30 | bit 31, whose
    // low 32 bits are 0xE1000001.
    LPARAM data = KeyData::kRepeatOne;
    if (IsExtendedVirtualKey(vk))
        data |= KeyData::kExtended;
    if (altHeld)
        data |= KeyData::kContextAlt;
    // A release also sets the previous-down bit, because the key was down just before it went up.
    if (autoRepeat || release)
        data |= KeyData::kPreviousDown;
    if (release)
        data |= KeyData::kTransitionUp;
    return data;
}

uint32_t VirtualKeyOfEvent(const QKeyEvent& event)
{
    return VirtualKeyFromQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
}

QByteArray CharactersOfEvent(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray(1, '\x0D');
    case Qt::Key_Backspace:
        return QByteArray(1, '\x08');
    case Qt::Key_Tab:
        return QByteArray(1, '\x09');
    case Qt::Key_Escape:
        return QByteArray(1, '\x1B');
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl with a letter gives its control code, for example Ctrl+C gives 3 - 1 + 1 = 3. With Alt
    // also held the key falls through to the event text.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return QByteArray(1, char(key - Qt::Key_A + 1));

    QByteArray bytes;
    const QString text = event.text();
    for (const char32_t codePoint : text.toUcs4()) {
        // The platform reports Ctrl combinations and dead keys with control characters
        // of its own; the cases above already gave the ones that count.
        if (codePoint < 0x20 || codePoint == 0x7F)
            continue;
        uint8_t byte = 0;
        // Code points the conversion refuses are dropped, so the result can be shorter than the
        // text or empty.
        if (UnicodeCharToCp1252(codePoint, &byte))
            bytes.append(char(byte));
    }
    return bytes;
}
