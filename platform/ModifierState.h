#pragma once

// Which of the nine modifier keys (VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
// VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN, VK_APPS) are held now: the one source of
// modifier state for the device's key translation.
//
// Qt reports Shift, Ctrl, Alt and Meta as modifier bits without sides, so a held Shift
// reports both Shift keys (likewise the others). The menu key has no modifier bit; its
// state comes from the key events the application sees (an event filter installed on
// first use) and from NoteKeyEvent. Tests replace the keyboard with SetHeldForTest.
// User-interface thread only.
#include <cstdint>
#include <initializer_list>

class QKeyEvent;

class ModifierState {
public:
    ModifierState() = delete;

    // Whether vk is held; false for any key outside the nine.
    static bool IsHeld(uint32_t vk);

    // Lets the program's key filter pass an event on before it asks the device, so the
    // menu key's state is current even before the application filter saw the event.
    static void NoteKeyEvent(const QKeyEvent& event);

    // From now on exactly these keys count as held, whatever the keyboard does.
    static void SetHeldForTest(std::initializer_list<uint32_t> held);
    // Back to the keyboard.
    static void ClearTestState();
};
