#pragma once

// Readable failures for Qt's strings: without these GoogleTest prints a QString, and
// each QString of a QStringList, as the bytes of its characters ("2-byte object
// <41-00>"). Every test target sees this header before its own code (it comes with
// RzTestSupport's compile options), so every assertion finds the printers, and a
// QStringList prints as a list of these.
#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdio>
#include <ostream>

// In double quotes, as UTF-8; line ends, tabs, other control characters, quotes and
// backslashes escaped, so that invisible differences show.
inline void PrintTo(QStringView text, std::ostream* out)
{
    *out << '"';
    qsizetype plain = 0; // start of the characters not yet written
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t u = i < text.size() ? text[i].unicode() : 0;
        const bool special = u < 0x20 || u == 0x7F || u == u'"' || u == u'\\';
        if (i < text.size() && !special)
            continue;
        *out << text.sliced(plain, i - plain).toUtf8().constData();
        plain = i + 1;
        if (i == text.size())
            break;
        if (u == u'\n')
            *out << "\\n";
        else if (u == u'\r')
            *out << "\\r";
        else if (u == u'\t')
            *out << "\\t";
        else if (u == u'"' || u == u'\\')
            *out << '\\' << char(u);
        else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(u));
            *out << escaped;
        }
    }
    *out << '"';
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    PrintTo(QStringView(text), out);
}

inline void PrintTo(QChar c, std::ostream* out)
{
    PrintTo(QStringView(&c, 1), out);
}
