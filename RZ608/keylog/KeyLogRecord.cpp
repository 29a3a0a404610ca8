/*
 * Converts a record's fixed name field to and from its raw bytes and, through Windows-1252, to and
 * from Unicode text.
 */
#include "KeyLogRecord.h"

#include "Encodings.h"

#include <algorithm>

QByteArray KeyLogRecord::NameBytes() const
{
    const auto end = std::find(name.begin(), name.end(), uint8_t(0));
    return QByteArray(reinterpret_cast<const char*>(name.data()), qsizetype(end - name.begin()));
}

void KeyLogRecord::SetNameBytes(QByteArrayView bytes)
{
    name.fill(0);
    // Caps at 255 bytes: a 300-byte name keeps 255, leaving the last byte zero.
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()),
                std::min<size_t>(kNameSize - 1, size_t(bytes.size())), name.begin());
}

QString KeyLogRecord::Name() const
{
    return Cp1252ToUnicode(NameBytes());
}

void KeyLogRecord::SetName(const QString& text)
{
    SetNameBytes(UnicodeToCp1252(text));
}
