#pragma once

// The update service's side of the check, as pure functions: the query the request
// carries and the number its answer holds.
#include <QByteArrayView>
#include <QString>

// At most this many bytes of the answer are read and looked at.
inline constexpr int kUpdateAnswerBytes = 2048;

// "?version=..&app=..&lang=..&os=..&appsub=..", each value percent-encoded (everything
// but letters, digits and "-._~"), so that no value can end its key or add another.
QString BuildUpdateQuery(const QString& version, const QString& app, const QString& lang, const QString& os,
                         const QString& appSub);

// The sub-application value of a model name: the name without blanks, "+" and "/".
QString UpdateAppSubValue(const QString& modelName);

// The answer's number, read as atoi reads a text (leading white space, an optional
// sign, the digits up to the first other byte), from the first 2048 bytes at most, and
// held to the int range instead of overflowing. -1 for an empty answer.
int ParseUpdateAnswer(QByteArrayView answer);
