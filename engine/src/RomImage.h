#pragma once

// The calculator's ROM image, as our generator writes it and the engine reads it:
//   0  8 bytes  magic "JRNROM\r\n"
//   8  uint32   format version (1)
//  12  uint32   ROM id (the RAM images are tied to it)
//  16  16 bytes OS version text, zero-padded ("01.00.0100")
//  32  uint32   body length
//  36  uint32   checksum of the body (sum of its bytes times their position, mod 2^32)
//  40  body     opaque filler that makes the image look like a ROM
// Header-only so the build-time generator needs no engine library.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace jorn::rom {

inline constexpr char kMagic[8] = {'J', 'R', 'N', 'R', 'O', 'M', '\r', '\n'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 40;
inline constexpr size_t kMaxBody = 1u << 20;
inline constexpr uint32_t kDefaultRomId = 0x01000100;
inline constexpr const char* kDefaultOsVersion = "01.00.0100";

struct Image {
    uint32_t romId = 0;
    std::string osVersion;
};

inline uint32_t Checksum(const uint8_t* body, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += uint32_t(body[i]) * uint32_t(i + 1);
    return sum;
}

inline void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out[at + size_t(k)] = uint8_t(v >> (8 * k));
}

inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline std::vector<uint8_t> Encode(const Image& image, size_t bodySize = 4096)
{
    std::vector<uint8_t> out(kHeaderSize + bodySize, 0);
    std::memcpy(out.data(), kMagic, 8);
    PutU32(out, 8, kVersion);
    PutU32(out, 12, image.romId);
    std::memcpy(out.data() + 16, image.osVersion.data(), std::min<size_t>(image.osVersion.size(), 15));
    uint32_t state = image.romId ^ 0x9E3779B9u;
    for (size_t i = 0; i < bodySize; ++i) {
        state = state * 1664525u + 1013904223u;
        out[kHeaderSize + i] = uint8_t(state >> 24);
    }
    PutU32(out, 32, uint32_t(bodySize));
    PutU32(out, 36, Checksum(out.data() + kHeaderSize, bodySize));
    return out;
}

// Empty when the bytes are not a whole image of this format.
inline std::optional<Image> Decode(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize || std::memcmp(data, kMagic, 8) != 0 || GetU32(data + 8) != kVersion)
        return std::nullopt;
    const uint32_t body = GetU32(data + 32);
    if (body > kMaxBody || size != kHeaderSize + body)
        return std::nullopt;
    if (Checksum(data + kHeaderSize, body) != GetU32(data + 36))
        return std::nullopt;
    Image image;
    image.romId = GetU32(data + 12);
    const char* text = reinterpret_cast<const char*>(data + 16);
    const size_t length = strnlen(text, 16);
    if (length == 0 || length == 16)
        return std::nullopt;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] > 0x7E)
            return std::nullopt;
    image.osVersion.assign(text, length);
    return image;
}

} // namespace jorn::rom
