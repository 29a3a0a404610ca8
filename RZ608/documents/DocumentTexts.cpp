#include "DocumentTexts.h"

#include "EnglishTexts.h"

void InstallDocumentTexts()
{
    InstallEnglishTexts();
}

QString FormatNumber(const QString& format, int number)
{
    QString text = format;
    return text.replace(QStringLiteral("%d"), QString::number(number));
}
