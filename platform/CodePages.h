#pragma once

// The 8-bit and double-byte code pages rich text may name through its character sets.
// Windows-1252 uses the table of Encodings.h; the others go through iconv, one
// descriptor per converter, so a converter belongs to one thread at a time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

// Not a code page: the characters of a byte face are bytes, held as U+0000 to U+00FF.
constexpr int kBytesCodePage = -1;

// The code page of a character set; 0 and 1 (and unknown sets) take the document's.
int CodePageOfCharset(int charset, int documentCodePage);

class CodePageConverter {
public:
    // A code page iconv does not know reads and writes as Windows-1252.
    explicit CodePageConverter(int codePage);
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    int CodePage() const { return m_codePage; }

    // A sequence the code page does not define becomes U+FFFD (a lead byte takes its
    // trail byte along); the bytes after it are read on.
    QString Decode(QByteArrayView bytes);
    // The bytes of one character; false when the code page cannot hold it.
    bool EncodeChar(char32_t codePoint, QByteArray* bytes);

private:
    struct Iconv;
    int m_codePage;
    std::unique_ptr<Iconv> m_decoder;
    std::unique_ptr<Iconv> m_encoder;
};
