/*
 * Converts between the calculator's byte strings and its 16-bit code vectors, and maps codes to
 * the text the screen shows. A lead byte and the byte after it join into one code, high byte
 * first. BytesFromCodes splits any code above 0xFF back into two bytes, so reading bytes without
 * dropLineEnds and writing them back gives the bytes read. ScreenTextOfCodes joins the per-code
 * texts.
 */
#include "CodeString.h"

#include "KeyCodes.h"

namespace jorn {

Codes CodesFromBytes(std::span<const uint8_t> bytes, bool dropLineEnds)
{
    Codes codes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        // A zero ends the string only when it starts a code; a zero follower is taken below as
        // part of its pair.
        if (b == 0)
            break;
        if (IsLeadByte(b)) {
            if (i + 1 >= bytes.size())
                break; // a lone trailing lead byte means nothing
            // Whatever the second byte: F7 00 is the command If, not the end.
            codes.push_back(uint16_t((b << 8) | bytes[i + 1]));
            // Skips the follower so it is never read as a code of its own.
            ++i;
            continue;
        }
        // Only single-byte CR and LF are dropped; a follower with the same value stays inside its
        // two-byte code.
        if (dropLineEnds && (b == code::Cr || b == code::Lf))
            continue;
        codes.push_back(b);
    }
    return codes;
}

std::vector<uint8_t> BytesFromCodes(std::span<const uint16_t> codes)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(codes.size());
    for (uint16_t c : codes) {
        // Codes above 0xFF came from a lead byte and its follower, so they go out high byte first;
        // for example 0xF700 gives F7 00.
        if (c > 0xFF)
            bytes.push_back(uint8_t(c >> 8));
        bytes.push_back(uint8_t(c));
    }
    return bytes;
}

Codes CodesFromAscii(std::string_view text)
{
    Codes codes;
    // No lead-byte pairing is done here: every char becomes a one-byte code of its byte value.
    for (char ch : text)
        codes.push_back(uint8_t(ch));
    return codes;
}

std::u32string ScreenTextOfCode(uint16_t c)
{
    switch (c) {
    case code::Exp:
        return U"\u1D07";
    case code::Store:
        return U"\u2192";
    case code::Negative:
        return U"\u207B";
    case code::Plus:
        return U"+";
    case code::Minus:
        return U"-";
    case code::Times:
        return U"\u00D7";
    case code::Divide:
        return U"\u00F7";
    case code::Power:
        return U"^";
    case code::Square:
        return U"\u00B2";
    case code::Sin:
        return U"sin ";
    case code::Cos:
        return U"cos ";
    case code::Tan:
        return U"tan ";
    case code::Log:
        return U"log ";
    case code::Ln:
        return U"ln ";
    case code::Ans:
        return U"Ans";
    case code::CellSum:
        return U"CellSum(";
    default:
        break;
    }
    // Printable ASCII shows as itself, and every other unlisted code shows as one placeholder
    // character.
    if (c >= 0x20 && c <= 0x7E)
        return std::u32string(1, char32_t(c));
    return U"@"; // a code this calculator does not define
}

std::u32string ScreenTextOfCodes(std::span<const uint16_t> codes)
{
    std::u32string text;
    // Forms such as "sin " add several characters, so the screen text can be longer than the code
    // count.
    for (uint16_t c : codes)
        text += ScreenTextOfCode(c);
    return text;
}

} // namespace jorn
