#include "WildcardMatch.h"

#include <QChar>
#include <vector>

namespace {

// Bytes outside a valid UTF-8 sequence get code points of their own, past the Unicode
// range, so that they compare only with themselves.
constexpr char32_t kRawByteBase = 0x110000;

std::vector<char32_t> Decode(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            out.push_back(c);
            i += length;
        } else {
            out.push_back(kRawByteBase + b);
            ++i;
        }
    }
    return out;
}

// One key per class of letters that differ only in case. Going through upper and then
// lower case first puts letters such as dotted and dotless i, which fold differently but
// share a capital, into one class.
char32_t CaseKey(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (c >= kRawByteBase)
        return c;
    return QChar::toCaseFolded(QChar::toLower(QChar::toUpper(c)));
}

std::vector<char32_t> Keys(std::string_view text)
{
    std::vector<char32_t> keys = Decode(text);
    for (char32_t& c : keys)
        c = CaseKey(c);
    return keys;
}

// The usual two-finger match: on a mismatch after a "*", the star takes one more
// character and the rest is tried again. Linear in practice, quadratic at worst.
bool Match(const std::vector<char32_t>& pattern, size_t patternEnd, const std::vector<char32_t>& name)
{
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < patternEnd && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (p < patternEnd && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < patternEnd && pattern[p] == U'*')
        ++p;
    return p == patternEnd;
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    // The patterns of every folder copy take all names; no need to look at them.
    if (pattern == "*" || pattern == "*.*")
        return true;
    const std::vector<char32_t> p = Keys(pattern);
    const std::vector<char32_t> n = Keys(name);
    if (Match(p, p.size(), n))
        return true;
    // "name.*" also stands for "name" without an extension.
    const size_t size = p.size();
    return size >= 2 && p[size - 2] == U'.' && p[size - 1] == U'*' && Match(p, size - 2, n);
}

bool WildcardMatch(const QString& pattern, const QString& name)
{
    const QByteArray p = pattern.toUtf8();
    const QByteArray n = name.toUtf8();
    return WildcardMatch(std::string_view(p.constData(), size_t(p.size())),
                         std::string_view(n.constData(), size_t(n.size())));
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}
