/*
 * Formats the update request's query and sub-application value, and reads the service's numeric
 * answer; the functions share no state.
 */
#include "UpdateProtocol.h"

#include <QUrl>
#include <climits>

namespace {

QString Encoded(const QString& value)
{
    // toPercentEncoding encodes the UTF-8 form and leaves only ASCII, so fromLatin1 converts it
    // without loss.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

QString BuildUpdateQuery(const QString& version, const QString& app, const QString& lang, const QString& os,
                         const QString& appSub)
{
    return QStringLiteral("?version=") + Encoded(version) + QStringLiteral("&app=") + Encoded(app) +
           QStringLiteral("&lang=") + Encoded(lang) + QStringLiteral("&os=") + Encoded(os) +
           QStringLiteral("&appsub=") + Encoded(appSub);
}

QString UpdateAppSubValue(const QString& modelName)
{
    QString value = modelName;
    // For example, "Model A+ / B" becomes "ModelAB".
    value.remove(QLatin1Char(' '));
    value.remove(QLatin1Char('+'));
    value.remove(QLatin1Char('/'));
    return value;
}

int ParseUpdateAnswer(QByteArrayView answer)
{
    if (answer.isEmpty())
        return -1;
    // Bytes past kUpdateAnswerBytes are cut first, so a number that runs past byte 2048 is read
    // only up to there.
    answer = answer.first(std::min<qsizetype>(answer.size(), kUpdateAnswerBytes));
    qsizetype i = 0;
    while (i < answer.size() && IsCSpace(answer[i]))
        ++i;
    bool negative = false;
    if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) {
        negative = answer[i] == '-';
        ++i;
    }
    // Counted towards the negative side, which holds one more.
    long long value = 0;
    for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
        // The sum runs negative so that INT_MIN stays reachable: "-2147483648" returns INT_MIN,
        // while "2147483648" ends below -INT_MAX and is clamped to INT_MAX below.
        value = value * 10 - (answer[i] - '0');
        // Returns at the first digit that goes past INT_MIN, so long long never overflows however
        // many digits follow.
        if (value < INT_MIN)
            return negative ? INT_MIN : INT_MAX;
    }
    // A text with no digits, such as "ok", leaves value at 0 and gives 0.
    if (!negative)
        return value < -INT_MAX ? INT_MAX : int(-value);
    return int(value);
}
