#pragma once

// The two 8-bit code pages the system exchanges text in besides UTF-8: Windows-1252 (the
// PC side of calculator text conversions, "ANSI") and code page 932 (Shift-JIS texts such
// as key tops). Paths and interface text are UTF-8 and need none of this.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// Windows-1252 through our own table. Every byte has a character: the five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of
// the same value, so any byte string survives a round trip.
QString Cp1252ToUnicode(QByteArrayView bytes);
char16_t Cp1252CharToUnicode(uint8_t byte);

// A character without a Windows-1252 byte becomes "?" (one per character, also for a
// character outside the basic plane); *lossy, when given, tells whether that happened.
QByteArray UnicodeToCp1252(QStringView text, bool* lossy = nullptr);
// False when the code point has no byte; *byte is then left alone.
bool UnicodeCharToCp1252(char32_t codePoint, uint8_t* byte);

// Code page 932 through iconv. A byte sequence the code page does not define, or one cut
// off at the end, becomes U+FFFD; the bytes after it are read on.
QString Cp932ToUnicode(QByteArrayView bytes);
// A character code page 932 cannot hold becomes "?"; *lossy as above.
QByteArray UnicodeToCp932(QStringView text, bool* lossy = nullptr);
