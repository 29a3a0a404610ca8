// The input up to its first zero byte is a pattern, the rest a name. "*" and "*.*" match
// every name; a pattern without wildcards matches itself in any letter case.
#include "WildcardMatch.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The text with every character's case changed one by one (upper, lower, upper, ...).
QByteArray MixedCase(const QString& text)
{
    QString out;
    int i = 0;
    for (const char32_t c : text.toUcs4()) {
        const char32_t changed = (i++ % 2) ? QChar::toLower(c) : QChar::toUpper(c);
        out += QString::fromUcs4(&changed, 1);
    }
    return out.toUtf8();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view name =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    WildcardMatch(pattern, name);
    Check(WildcardMatch(std::string_view("*"), name));
    Check(WildcardMatch(std::string_view("*.*"), name));
    if (HasWildcard(pattern))
        return 0;
    Check(WildcardMatch(pattern, pattern));

    // Only valid UTF-8 has letters whose case could change.
    const QString text = QString::fromUtf8(pattern.data(), qsizetype(pattern.size()));
    if (text.toUtf8() != QByteArrayView(pattern.data(), qsizetype(pattern.size())))
        return 0;
    for (const QByteArray& variant : {text.toUpper().toUtf8(), text.toLower().toUtf8(), MixedCase(text)}) {
        // Full case mappings may change a text's length (German sharp s becomes "SS");
        // only character-for-character changes are the same name.
        if (QString::fromUtf8(variant).toUcs4().size() != text.toUcs4().size())
            continue;
        Check(WildcardMatch(pattern, std::string_view(variant.constData(), size_t(variant.size()))));
    }
    return 0;
}
