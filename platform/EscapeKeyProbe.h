#pragma once

// Whether the user asked a long piece of work to stop with Esc: the key was pressed since
// the last query and is still held. Only while a Watch lives are key events looked at; it
// also keeps the user's other keys and clicks away from the program meanwhile, so nothing
// changes under the work. Events the program sends itself (not spontaneous) pass.
//
// The work has to let events through now and then (QCoreApplication::processEvents) for
// a press to be seen. Tests replace the keyboard with SetPressedForTest.
// User-interface thread only.
#include <memory>
#include <optional>

class EscapeKeyProbe {
public:
    EscapeKeyProbe() = delete;

    // Pressed since the last query and still held; the query forgets the press.
    static bool WasPressed();

    class Watch {
    public:
        Watch();
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        class Filter;
        std::unique_ptr<Filter> m_filter;
    };

    // From now on every query answers this, whatever the keyboard does.
    static void SetPressedForTest(bool pressed);
    // Back to the keyboard.
    static void ClearTestState();
};
