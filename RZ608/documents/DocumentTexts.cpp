#include "DocumentTexts.h"

QString FormatNumber(const QString& format, int number)
{
    QString text = format;
    return text.replace(QStringLiteral("%d"), QString::number(number));
}
