// Arbitrary zero-terminated text through the device's text readers: key names, the
// file-name rules, face names and the glyph lookups, typed characters, the "0X" key
// code and the quoted text. Bad input gets a plain "no"; nothing is written outside
// the buffers given (each sized exactly, so the sanitizer sees any overrun).
#include "KeyFontTables.h"
#include "RZDevice1.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsTableKeyCode(uint8_t code)
{
    for (const KeyFontEntry* r = Lumbra::kKeyFontTable; r->flags != kKeyFlagEnd; ++r) {
        if (r->keyCode == code)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRZDevice1* device = new CRZDevice1();
    // A text of exactly the input's bytes and a terminator, on the heap.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = 0;
    const char* name = text.get();

    uint8_t code = 0xA5;
    const int flags = device->KeyNameToCode(name, &code);
    if (flags == -1)
        Require(code == 0xA5);
    else
        Require(IsTableKeyCode(code));

    const bool valid = device->IsValidFileName(name);
    if (device->IsV1FileName(name) || device->IsV1eV2eFileName(name))
        Require(valid && std::strchr(name, '.'));
    if (valid)
        Require(!std::strpbrk(name, "\\/:*?<>|"));

    const bool keyFont = device->IsKeyFont(name);
    const uint8_t glyph = size ? data[0] : 0;
    const char* keyName = device->GetKeyNameByGlyph(glyph, name);
    const bool key = device->IsKeyGlyph(glyph, name);
    const bool keyEx = device->IsKeyGlyphEx(glyph, name);
    if (key)
        Require(keyFont && keyName && keyEx);
    if (keyEx)
        Require(keyFont && keyName);

    // The probe's face field filled from the input, terminated or not.
    KeyFontEntry probe{};
    std::memcpy(probe.face, data, std::min(size, sizeof probe.face));
    probe.character = size > 1 ? data[1] : 0;
    const uint8_t byGlyph = device->GetKeyCodeByGlyph(&probe);
    Require(byGlyph == 0 || IsTableKeyCode(byGlyph));

    for (size_t i = 0; i < size; ++i) {
        uint16_t inner = 0;
        uint8_t flash = 0;
        if (device->Ascii2InnerCode(&data[i], &inner, &flash))
            Require(inner != 0);
    }

    uint8_t hexCode = 0;
    if (device->HexTextToKeyCode(name, &hexCode))
        Require(size >= 4 && std::strlen(name) == 4);

    // Quoted text into a buffer of every size up to the text's.
    const size_t length = std::strlen(name);
    for (size_t capacity = 0; capacity <= std::min<size_t>(length, 40); ++capacity) {
        std::unique_ptr<char[]> out(new char[capacity ? capacity : 1]);
        if (device->CopyQuotedText(name, out.get(), int(capacity)))
            Require(std::strlen(out.get()) == length - 2 && length - 2 < capacity);
    }
    return 0;
}
