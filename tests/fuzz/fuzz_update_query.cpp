// Any bytes as the model name (and, split at the first NUL, as the language). The query,
// decoded as the service decodes it, holds exactly version, app, lang, os and appsub in
// that order, each value whole; appsub is the name without blanks, "+" and "/".
#include "update/UpdateProtocol.h"

#include <QStringDecoder>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

namespace {

// The query's items as the service decodes them: split at "&" and the first "=", then
// percent-decoded bytes read as UTF-8. QUrlQuery's decoding is not used: it refuses to
// decode noncharacters such as U+BFFFF, which travel well as %F2%BF%BF%BF. Nor is
// QString::fromUtf8, which drops a U+FEFF that starts a value.
QList<std::pair<QString, QString>> DecodedItems(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& item : query.split('&')) {
        const qsizetype equals = item.indexOf('=');
        const auto decoded = [](const QByteArray& part) {
            QStringDecoder utf8(QStringDecoder::Utf8,
                                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            return QString(utf8.decode(QByteArray::fromPercentEncoding(part)));
        };
        items.append({decoded(item.first(equals < 0 ? item.size() : equals)),
                      equals < 0 ? QString() : decoded(item.sliced(equals + 1))});
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QString name = QString::fromUtf8(zero < 0 ? bytes : bytes.first(zero));
    const QString lang = zero < 0 ? QStringLiteral("en") : QString::fromUtf8(bytes.sliced(zero + 1));
    const QString appSub = UpdateAppSubValue(name);
    if (appSub.contains(u' ') || appSub.contains(u'+') || appSub.contains(u'/'))
        std::abort();
    QString expected = name;
    expected.remove(u' ').remove(u'+').remove(u'/');
    if (appSub != expected)
        std::abort();

    const QString query =
        BuildUpdateQuery(QStringLiteral("03.10.0000.0000"), QStringLiteral("ZeduvararOrovedavider"), lang,
                         QStringLiteral("01"), appSub);
    const QUrl url(QStringLiteral("https://127.0.0.1/API/check/os_check") + query, QUrl::StrictMode);
    if (!url.isValid() || url.path() != u"/API/check/os_check" || url.hasFragment())
        std::abort();
    const QList<std::pair<QString, QString>> items = DecodedItems(url);
    const QList<std::pair<QString, QString>> wanted = {
        {QStringLiteral("version"), QStringLiteral("03.10.0000.0000")},
        {QStringLiteral("app"), QStringLiteral("ZeduvararOrovedavider")},
        {QStringLiteral("lang"), lang},
        {QStringLiteral("os"), QStringLiteral("01")},
        {QStringLiteral("appsub"), appSub}};
    if (items != wanted)
        std::abort();
    return 0;
}
