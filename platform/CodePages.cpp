/*
 * Converts between bytes in a given code page and Unicode text. CodePageOfCharset turns a
 * character-set number into a code page, falling back to the document's own. A CodePageConverter
 * built for that code page works in one of three ways: it treats bytes as U+0000 to U+00FF for
 * kBytesCodePage, uses the Windows-1252 table of Encodings.h, or opens a pair of iconv
 * descriptors. If either descriptor fails to open, the converter drops both and acts as code page
 * 1252. Decode and EncodeChar reset their descriptor before converting, so no shift state carries
 * over from one call to the next.
 */
#include "CodePages.h"

#include "Encodings.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

// Decode appends this once for each undefined sequence and once for a sequence cut off at the end
// of the input.
constexpr char16_t kReplacement = 0xFFFD;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Host byte order lets Decode copy iconv's output straight into QChar, and lets EncodeChar feed a
// local char32_t in without swapping bytes.
constexpr const char* kUtf16Host = "UTF-16LE";
constexpr const char* kUtf32Host = "UTF-32LE";
#else
constexpr const char* kUtf16Host = "UTF-16BE";
constexpr const char* kUtf32Host = "UTF-32BE";
#endif

// Builds the name passed to iconv_open, "CP" followed by the number, so 1251 gives "CP1251"; 10000
// is the only case named otherwise.
std::string IconvName(int codePage)
{
    switch (codePage) {
    case 10000:
        return "MACINTOSH";
    default:
        return "CP" + std::to_string(codePage);
    }
}

// Decode uses this set to decide whether an invalid lead byte also takes the next byte with it.
bool IsDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

} // namespace

// Owns one iconv descriptor and closes it on destruction; Open returns null instead of an object
// when iconv_open fails.
struct CodePageConverter::Iconv {
    iconv_t cd;
    explicit Iconv(iconv_t handle) : cd(handle) {}
    ~Iconv() { iconv_close(cd); }

    static std::unique_ptr<Iconv> Open(const char* to, const std::string& from)
    {
        const iconv_t cd = iconv_open(to, from.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1))
            return nullptr;
        return std::make_unique<Iconv>(cd);
    }
    // Calling iconv with null input and output puts the descriptor back in its initial shift
    // state.
    void Reset() { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

// Any number not listed, 0 and 1 included, takes documentCodePage; charset 2 gives kBytesCodePage,
// which is not a real code page.
int CodePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 2:
        return kBytesCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return documentCodePage;
    }
}

CodePageConverter::CodePageConverter(int codePage) : m_codePage(codePage)
{
    // These two cases need no descriptors: Decode and EncodeChar test the pointers for null and
    // take their own paths.
    if (codePage == 1252 || codePage == kBytesCodePage)
        return;
    m_decoder = Iconv::Open(kUtf16Host, IconvName(codePage));
    // The encoder is opened only when the decoder opened. Either failure resets both, so iconv
    // never handles one direction while the 1252 table handles the other.
    m_encoder = m_decoder ? Iconv::Open(IconvName(codePage).c_str(), kUtf32Host) : nullptr;
    if (!m_decoder || !m_encoder) {
        m_decoder.reset();
        m_encoder.reset();
        // CodePage() then reports the code page that is actually used.
        m_codePage = 1252;
    }
}

CodePageConverter::~CodePageConverter() = default;

QString CodePageConverter::Decode(QByteArrayView bytes)
{
    if (m_codePage == kBytesCodePage) {
        // Each byte becomes the UTF-16 unit of the same value, so 0xE9 gives U+00E9 and the text
        // is as long as the input.
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(char16_t(uint8_t(bytes[i])));
        return text;
    }
    if (!m_decoder)
        return Cp1252ToUnicode(bytes);

    QString text;
    text.reserve(bytes.size());
    const char* in = bytes.data();
    size_t inLeft = size_t(bytes.size());
    // Clears any state left by an earlier call before the first byte is read.
    m_decoder->Reset();
    // Each pass fills a 512-unit buffer. E2BIG means the buffer filled up, and the loop goes on
    // with the input that is left. For example, 1500 single-byte characters take passes of 512,
    // 512 and 476 units.
    while (inLeft > 0) {
        char16_t buffer[512];
        char* out = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const bool done =
            iconv(m_decoder->cd, const_cast<char**>(&in), &inLeft, &out, &outLeft) != size_t(-1);
        // errno is saved at once because the append that follows could change it.
        const int error = errno;
        text.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
        if (done || error == E2BIG)
            continue;
        text.append(QChar(kReplacement));
        // Any error other than EILSEQ means the input ended partway through a sequence, so the one
        // U+FFFD already appended stands for that tail.
        if (error != EILSEQ) // cut off by the end of the input
            break;
        // A lead byte takes a non-ASCII trail byte with it; an ASCII byte is read again.
        size_t skip = 1;
        // Worked case in code page 932: the bytes 0x81 0x0A skip only 0x81, so the line feed is
        // kept; 0x81 0xFF skip both bytes. A lone last byte is skipped by itself.
        if (IsDoubleByteCodePage(m_codePage) && inLeft >= 2 && uint8_t(in[0]) >= 0x81 &&
            uint8_t(in[1]) >= 0x80)
            skip = 2;
        in += skip;
        inLeft -= skip;
        // The failed sequence may have left the descriptor partway through a character, so it is
        // reset before reading on.
        m_decoder->Reset();
    }
    return text;
}

// Appends to bytes only when it returns true; on every false path bytes is left unchanged.
bool CodePageConverter::EncodeChar(char32_t codePoint, QByteArray* bytes)
{
    if (m_codePage == kBytesCodePage) {
        // A byte face holds only U+0000 to U+00FF, one byte each.
        if (codePoint > 0xFF)
            return false;
        bytes->append(char(codePoint));
        return true;
    }
    if (!m_encoder) {
        uint8_t byte = 0;
        if (!UnicodeCharToCp1252(codePoint, &byte))
            return false;
        bytes->append(char(byte));
        return true;
    }
    // Lone surrogate values are refused here, before they reach the UTF-32 input of iconv.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return false;
    // The code point goes to iconv as four host-order bytes, which matches kUtf32Host.
    char32_t source = codePoint;
    const char* in = reinterpret_cast<const char*>(&source);
    size_t inLeft = sizeof(source);
    // Sixteen bytes hold one character plus any shift sequence the flush adds.
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    m_encoder->Reset();
    if (iconv(m_encoder->cd, const_cast<char**>(&in), &inLeft, &out, &outLeft) == size_t(-1))
        return false;
    // Flush the shift state of stateful code pages.
    if (iconv(m_encoder->cd, nullptr, nullptr, &out, &outLeft) == size_t(-1))
        return false;
    // A conversion that wrote no bytes counts as unrepresentable, so a caller never gets a
    // successful empty encoding.
    if (out == buffer)
        return false;
    bytes->append(buffer, qsizetype(out - buffer));
    return true;
}
