/*
 * Maps a Qt key code to a Win32-style virtual-key code through a fixed order of checks, returning
 * 0 when nothing matches. Keypad codes come first when the caller sets the keypad flag, then
 * letters, digits and F1–F12 by range arithmetic, then the shifted digit symbols, and last a
 * switch of named keys. The order matters because Asterisk, Plus, Minus, Period, Comma, Slash and
 * the digits each have a keypad meaning and a main-keyboard meaning, and Asterisk is also a
 * shifted digit.
 */
#include "VirtualKeys.h"

#include <Qt>

uint32_t VirtualKeyFromQtKey(int qtKey, bool keypad)
{
    // Only this branch turns digits and the arithmetic keys into pad codes. Any other pad key
    // falls through to the main-keyboard mapping below, so a pad arrow or Enter gives the same
    // code as the main key.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + uint32_t(qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        // A comma from the pad is treated as its decimal key, just like a period.
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break; // arrows, Enter, Insert... of the pad act as the main keys
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return uint32_t(qtKey); // Qt's letter keys carry the upper-case code, as virtual keys do
    // Main-keyboard digits keep their code, because Qt::Key_0 to Key_9 are the ASCII digits, which
    // are also the virtual keys of the top row.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint32_t(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + uint32_t(qtKey - Qt::Key_F1);

    // With Shift held Qt names the symbol, a virtual key the key itself; these are the
    // symbols over the digit keys of a US keyboard.
    constexpr struct {
        int qtKey;
        char digit;
    } shiftedDigits[] = {
        {Qt::Key_ParenRight, '0'},  {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},    {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
    };
    // This is a linear scan of ten entries. Key_Asterisk only gets here when keypad is false, and
    // then it gives '8'.
    for (const auto& shifted : shiftedDigits) {
        if (shifted.qtKey == qtKey)
            return uint32_t(shifted.digit);
    }

    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab arrives as its own key
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // Left and right modifiers are not told apart, and Meta always gives the left Windows key.
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    // Each punctuation key is reached by both its unshifted and its shifted symbol, so Shift never
    // changes the result. Plus and Minus from the main keyboard also end here.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}
