#include "Encodings.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1. The undefined bytes map to the C1
// control of the same value, as the system's conversions do, so nothing is lost.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

constexpr char16_t kReplacement = 0xFFFD;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16Host = "UTF-16LE";
#else
constexpr const char* kUtf16Host = "UTF-16BE";
#endif

// One conversion descriptor per call: iconv keeps state in it, so it is never shared
// between threads (or between calls that could interleave).
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Returns false with errno set when the input stopped early.
    bool Convert(const char** in, size_t* inLeft, char** out, size_t* outLeft)
    {
        return iconv(m_cd, const_cast<char**>(in), inLeft, out, outLeft) != size_t(-1);
    }
    void ResetState() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

bool IsCp932LeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// How many bytes one undefined sequence takes. A lead byte swallows a following non-ASCII
// byte with it; an ASCII byte after a lead byte is read again as itself, so a stray lead
// byte cannot eat a line end or a delimiter.
size_t BadCp932SequenceLength(const uint8_t* at, size_t left)
{
    if (left >= 2 && IsCp932LeadByte(at[0]) && at[1] >= 0x80 && at[1] <= 0xFC)
        return 2;
    return 1;
}

} // namespace

char16_t Cp1252CharToUnicode(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kCp1252High[byte - 0x80];
    return char16_t(byte);
}

QString Cp1252ToUnicode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = Cp1252CharToUnicode(uint8_t(bytes[i]));
    return text;
}

bool UnicodeCharToCp1252(char32_t codePoint, uint8_t* byte)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        *byte = uint8_t(codePoint);
        return true;
    }
    for (size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == codePoint) {
            *byte = uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}

QByteArray UnicodeToCp1252(QStringView text, bool* lossy)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool anyLost = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        uint8_t byte = 0;
        if (!UnicodeCharToCp1252(codePoint, &byte)) {
            byte = '?';
            anyLost = true;
        }
        bytes.append(char(byte));
    }
    if (lossy)
        *lossy = anyLost;
    return bytes;
}

QString Cp932ToUnicode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    IconvHandle cd(kUtf16Host, "CP932");
    const char* in = bytes.data();
    size_t inLeft = size_t(bytes.size());
    if (!cd.IsOpen()) {
        // Without the converter only ASCII can be trusted.
        for (char c : bytes)
            text.append(QChar(uint8_t(c) < 0x80 ? char16_t(uint8_t(c)) : kReplacement));
        return text;
    }
    while (inLeft > 0) {
        char16_t buffer[512];
        char* out = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const bool done = cd.Convert(&in, &inLeft, &out, &outLeft);
        const int error = errno;
        text.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
        if (done || error == E2BIG)
            continue;
        text.append(QChar(kReplacement));
        if (error != EILSEQ) // EINVAL: a sequence cut off by the end of the input
            break;
        const size_t skip = BadCp932SequenceLength(reinterpret_cast<const uint8_t*>(in), inLeft);
        in += skip;
        inLeft -= skip;
        cd.ResetState();
    }
    return text;
}

QByteArray UnicodeToCp932(QStringView text, bool* lossy)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    bool anyLost = false;
    IconvHandle cd("CP932", kUtf16Host);
    if (!cd.IsOpen()) {
        for (QChar c : text) {
            anyLost = anyLost || c.unicode() >= 0x80;
            bytes.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
        }
        if (lossy)
            *lossy = anyLost;
        return bytes;
    }
    const QChar* units = text.data();
    const char* in = reinterpret_cast<const char*>(units);
    size_t inLeft = size_t(text.size()) * 2;
    while (inLeft > 0) {
        char buffer[1024];
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        const bool done = cd.Convert(&in, &inLeft, &out, &outLeft);
        const int error = errno;
        bytes.append(buffer, qsizetype(sizeof(buffer) - outLeft));
        if (done || error == E2BIG)
            continue;
        bytes.append('?');
        anyLost = true;
        if (error != EILSEQ) // EINVAL: a high surrogate at the very end
            break;
        // One "?" per character: a pair of surrogates goes as one.
        const qsizetype at = qsizetype(reinterpret_cast<const QChar*>(in) - units);
        const size_t skip =
            (inLeft >= 4 && units[at].isHighSurrogate() && units[at + 1].isLowSurrogate()) ? 4 : 2;
        in += skip;
        inLeft -= skip;
        cd.ResetState();
    }
    if (lossy)
        *lossy = anyLost;
    return bytes;
}
