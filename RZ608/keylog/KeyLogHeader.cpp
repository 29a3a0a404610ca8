/*
 * Converts the key-log header between its struct and its fixed 340-byte little-endian image, and
 * reads and writes its zero-padded text fields. ToBytes and FromBytes move one cursor through the
 * same order, four byte arrays then thirteen 32-bit numbers, so both lists must stay matched for a
 * round trip to give back the same header.
 */
#include "KeyLogHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the low byte first; for example -2 becomes FE FF FF FF.
void PutInt(uint8_t* at, int32_t value)
{
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

int32_t GetInt(const uint8_t* at)
{
    // Reads back in the same order through an unsigned value, so FE FF FF FF gives -2 again.
    return int32_t(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
                   (uint32_t(at[3]) << 24));
}

// Advances the shared cursor, so successive fields land end to end.
template <size_t N> void PutField(uint8_t*& at, const std::array<uint8_t, N>& field)
{
    std::memcpy(at, field.data(), N);
    at += N;
}

template <size_t N> void GetField(const uint8_t*& at, std::array<uint8_t, N>& field)
{
    std::memcpy(field.data(), at, N);
    at += N;
}

} // namespace

std::array<uint8_t, KeyLogHeader::kSize> KeyLogHeader::ToBytes() const
{
    std::array<uint8_t, kSize> bytes{};
    uint8_t* at = bytes.data();
    PutField(at, signature);
    PutField(at, version);
    PutField(at, modelTitle);
    PutField(at, osVersion);
    // Two counts then the eleven placement fields, 4 bytes each: 52 bytes from offset 288, ending
    // exactly at 340.
    const int32_t numbers[] = {recordCount,       currentRecord,  placement.length, placement.flags,
                               placement.showCmd, placement.minX, placement.minY,   placement.maxX,
                               placement.maxY,    placement.left, placement.top,    placement.right,
                               placement.bottom};
    for (int32_t number : numbers) {
        PutInt(at, number);
        at += 4;
    }
    return bytes;
}

KeyLogHeader KeyLogHeader::FromBytes(std::span<const uint8_t, kSize> bytes)
{
    KeyLogHeader header;
    const uint8_t* at = bytes.data();
    GetField(at, header.signature);
    GetField(at, header.version);
    GetField(at, header.modelTitle);
    GetField(at, header.osVersion);
    int32_t* const numbers[] = {&header.recordCount,     &header.currentRecord,     &header.placement.length,
                                &header.placement.flags, &header.placement.showCmd, &header.placement.minX,
                                &header.placement.minY,  &header.placement.maxX,    &header.placement.maxY,
                                &header.placement.left,  &header.placement.top,     &header.placement.right,
                                &header.placement.bottom};
    for (int32_t* number : numbers) {
        *number = GetInt(at);
        at += 4;
    }
    return header;
}

QByteArray KeyLogHeader::FieldText(std::span<const uint8_t> field)
{
    // A field with no zero byte yields all its bytes, e.g. 16 for a full signature field.
    const auto end = std::find(field.begin(), field.end(), uint8_t(0));
    return QByteArray(reinterpret_cast<const char*>(field.data()), qsizetype(end - field.begin()));
}

void KeyLogHeader::SetField(std::span<uint8_t> field, QByteArrayView text)
{
    // Zero-filling first leaves the padding after a short text; a longer text is cut to the field
    // size and then has no zero byte.
    std::fill(field.begin(), field.end(), uint8_t(0));
    std::copy_n(reinterpret_cast<const uint8_t*>(text.data()),
                std::min<size_t>(field.size(), size_t(text.size())), field.begin());
}

std::array<uint8_t, 16> KeyLogHeader::SignatureField()
{
    std::array<uint8_t, 16> field{};
    SetField(field, kSignature);
    return field;
}

std::array<uint8_t, 16> KeyLogHeader::VersionField()
{
    std::array<uint8_t, 16> field{};
    SetField(field, kVersion);
    return field;
}

static_assert(16 + 16 + 240 + 16 + 4 + 4 + WindowPlacement::kLength == KeyLogHeader::kSize);
