#pragma once

// What the device's exchange tests share: the office suite's fixtures, calculator bytes
// as hexadecimal text, and UTF-16 literals in readable failures.
#include "ConvTestUtil.h"

#include <QFile>
#include <QString>
#include <string>

namespace exchange {

using ConvTest::Bytes;
using ConvTest::Hex;

// A fixture file's bytes, exactly as stored.
inline QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(RZ_EXCHANGE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::string Hex(const uint8_t* bytes, size_t length)
{
    return ConvTest::Hex(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

inline std::string Utf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

} // namespace exchange
