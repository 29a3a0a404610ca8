#pragma once

// The 340-byte header of a key-log file, field by field, little-endian:
//
//   0  16 signature "QELVO_KEY_LOG", zero-padded
//  16  16 version "Log Version 1.0", zero-padded
//  32 240 model title, Windows-1252, zero-padded
// 272  16 calculator OS version text, zero-padded
// 288   4 record count
// 292   4 current record
// 296  44 window placement (eleven 32-bit fields)
//
// Text fields need not end in a zero byte; every read of them stops at the field's end.
#include "documents/WindowPlacement.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <span>

struct KeyLogHeader {
    static constexpr size_t kSize = 340;
    // Fixed texts of the format, never translated.
    static constexpr char kSignature[] = "QELVO_KEY_LOG";
    static constexpr char kVersion[] = "Log Version 1.0";

    std::array<uint8_t, 16> signature{};
    std::array<uint8_t, 16> version{};
    std::array<uint8_t, 240> modelTitle{};
    std::array<uint8_t, 16> osVersion{};
    int32_t recordCount = 0;
    int32_t currentRecord = 0;
    WindowPlacement placement;

    std::array<uint8_t, kSize> ToBytes() const;
    static KeyLogHeader FromBytes(std::span<const uint8_t, kSize> bytes);

    // A text field's bytes up to its first zero byte or its end.
    static QByteArray FieldText(std::span<const uint8_t> field);
    // Zero-fills the field, then copies as much of the text as fits.
    static void SetField(std::span<uint8_t> field, QByteArrayView text);

    // The signature field as every key-log file has it.
    static std::array<uint8_t, 16> SignatureField();
    static std::array<uint8_t, 16> VersionField();
};
