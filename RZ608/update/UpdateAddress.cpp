#include "UpdateAddress.h"

#include <QStringList>

namespace {

constexpr int kMaxHostLength = 253;
constexpr int kMaxLabelLength = 63;

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLabelCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || IsAsciiDigit(c) || u == '-';
}

bool AllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// Four decimal parts of 0 to 255, without leading zeros (which some readers take for
// octal).
bool IsDottedQuad(QStringView text)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        // The length test comes before toInt, so a long run of digits cannot overflow; "010" fails
        // the leading-zero test and "256" fails the range.
        if (!AllDigits(part) || part.size() > 3 || (part.size() > 1 && part.front() == u'0') ||
            part.toInt() > 255)
            return false;
    }
    return true;
}

bool IsHostName(QStringView text)
{
    if (text.isEmpty() || text.size() > kMaxHostLength)
        return false;
    // split keeps empty parts, so "a..b" or a trailing dot fails the empty-label test below.
    const QList<QStringView> labels = text.split(u'.');
    for (QStringView label : labels) {
        if (label.isEmpty() || label.size() > kMaxLabelLength || label.front() == u'-' ||
            label.back() == u'-')
            return false;
        for (QChar c : label) {
            if (!IsLabelCharacter(c))
                return false;
        }
    }
    // Address readers take a last label that starts with a digit for a number in some
    // base ("011", "0x11"): only a whole dotted quad may end in one.
    const QChar last = labels.back().front();
    return !IsAsciiDigit(last) || IsDottedQuad(text);
}

} // namespace

QString UpdateHost::Authority() const
{
    return port == 0 ? host : host + QLatin1Char(':') + QString::number(port);
}

std::optional<UpdateHost> ParseUpdateHost(QStringView text)
{
    QStringView name = text;
    int port = 0;
    // Only the first colon splits the text; any later colon lands in the port digits and fails
    // AllDigits, which also rejects IPv6 literals.
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        name = text.first(colon);
        const QStringView digits = text.sliced(colon + 1);
        if (!AllDigits(digits) || digits.size() > 5)
            return std::nullopt;
        port = digits.toInt();
        // "0" and "65536" pass the five-digit test but fail here; leading zeros are accepted, so
        // "0443" gives port 443.
        if (port < 1 || port > 65535)
            return std::nullopt;
    }
    if (!IsHostName(name))
        return std::nullopt;
    return UpdateHost{name.toString().toLower(), port};
}

QString UpdateServiceAddress(const std::optional<UpdateHost>& host)
{
    if (!host)
        return {};
    return QStringLiteral("https://") + host->Authority() + QStringLiteral("/API/check/os_check");
}

QString UpdatePageAddress(const std::optional<UpdateHost>& host)
{
    if (!host)
        return {};
    return QStringLiteral("https://") + host->Authority() +
           QStringLiteral("/all/update/manager_update/?model=tavrinforostrelseries&os=win");
}
