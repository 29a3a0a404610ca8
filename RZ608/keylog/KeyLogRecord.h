#pragma once

// One named record of a key log: a 256-byte name field (Windows-1252, zero-padded), a
// 32-bit word that is always 0, and the record's rich text in a memory file. The name
// stays raw bytes, so a record nobody renamed is written back exactly as it was read.
#include "CSubFile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct KeyLogRecord {
    static constexpr size_t kNameSize = 256;

    std::array<uint8_t, kNameSize> name{};
    uint32_t reserved = 0;
    CSubFile text;

    // The name's bytes up to the first zero byte (or the whole field).
    QByteArray NameBytes() const;
    // Zero-fills the field and copies at most 255 bytes, so the name always ends.
    void SetNameBytes(QByteArrayView bytes);
    // For display and comparison with typed names.
    QString Name() const;
    // Encoded as Windows-1252 (a character without a byte becomes "?"), then cut.
    void SetName(const QString& text);
};
