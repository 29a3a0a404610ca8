#pragma once

// The one codec between a calculator key's code and the control id that names it: the id
// of its key button (the key pad gives each button the base plus its code), the id a
// key-event message carries for a press, and the ids packed into a highlight message. The
// main window gives the key pad kKeyIdBase; the device's key-pad calls take the base as a
// parameter, so a key pad made with another base decodes with that base.
#include <cstdint>
#include <optional>

namespace KeyControlId {

inline constexpr uint32_t kKeyIdBase = 10000;

// A key code takes one byte, so the ids of one key pad run from the base to base + 255.
constexpr uint32_t Encode(uint8_t keyCode, uint32_t base = kKeyIdBase)
{
    return base + keyCode;
}

// The key code an id stands for; nothing for an id outside the key pad's range (a control
// without an id sends 0).
constexpr std::optional<uint8_t> Decode(uint32_t controlId, uint32_t base = kKeyIdBase)
{
    if (controlId < base || controlId - base > 0xFF)
        return std::nullopt;
    return uint8_t(controlId - base);
}

} // namespace KeyControlId
