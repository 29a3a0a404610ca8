// Any bytes through both code pages, both ways. Windows-1252 must give every byte
// string back unchanged; the rest must keep to its size bounds and never crash.
#include "Encodings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    const QString ansi = Cp1252ToUnicode(bytes);
    bool lossy = true;
    if (UnicodeToCp1252(ansi, &lossy) != bytes || lossy)
        std::abort();

    // The same bytes as UTF-16 text, lone surrogates included.
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    if (UnicodeToCp1252(text).size() > text.size())
        std::abort();
    if (UnicodeToCp932(text).size() > 2 * text.size())
        std::abort();

    // Each character read consumes at least one byte.
    const QString japanese = Cp932ToUnicode(bytes);
    if (japanese.size() > bytes.size())
        std::abort();
    // What code page 932 gave, it takes back (U+FFFD has no byte and comes back as "?").
    QString expected = japanese;
    expected.replace(QChar(0xFFFD), QLatin1Char('?'));
    if (Cp932ToUnicode(UnicodeToCp932(japanese)) != expected)
        std::abort();
    return 0;
}
