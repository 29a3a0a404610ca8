#pragma once

// Input that waited while a long step kept the event loop busy, dropped when the step
// ends. After Flush, the mouse presses, moves and wheel turns and the key presses that
// the window system stamped before the flush never reach a window of the program (nor
// a shortcut); input stamped later passes. Releases always pass, so nothing stays held
// or grabbed.
//
// Stamps count milliseconds from the window system's own base (an X server's time, a
// compositor's clock). That base is learned from the input itself: each stamp against
// this process's steady clock, the closest one kept, as the delivery delay only makes a
// stamp look older. So a flush point is never later than the real one, whatever the
// window system. Without any input seen yet there is nothing to compare, and a flush
// drops nothing.
//
// User-interface thread only.
#include <cstdint>
#include <functional>

namespace QueuedInput {

// Starts learning the stamps' base (an application event filter, installed once).
void Watch();
// From here on input stamped before now is dropped as it arrives, until input stamped
// after it arrives or a few seconds have passed.
void Flush();
// For tests: the window system's time now, in its stamps (none: learned from input
// anew, whatever was learned before).
void SetClockForTest(std::function<uint64_t()> clock);

} // namespace QueuedInput
