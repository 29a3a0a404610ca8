// The office suite itself: a sheet saved as SYLK by the suite's own converter reads as
// our fixture does, and its formulas paste into calculator codes. Needs soffice; the
// suite is never installed by the scripts, so this runs by hand (label interop).
#include "CellFormulas.h"
#include "ExcelStringEnglish.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string Hex(const uint8_t* bytes, size_t length)
{
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(buffer, sizeof buffer, out.empty() ? "%02X" : " %02X", bytes[i]);
        out += buffer;
    }
    return out;
}

TEST(LibreOffice, ItsSylkOfASheetPastesIntoCalculatorFormulas)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed (LibreOffice Calc is needed for this check)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fixtures = QStringLiteral(RZ_EXCHANGE_FIXTURES);
    const QString sheet = QStringLiteral(RZ_INTEROP_FIXTURES "/a1c5.fods");
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    // A profile of its own, so a running office suite of the user is left alone.
    convert.start(soffice,
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("slk"),
                   QStringLiteral("--outdir"), dir.path(), sheet});
    ASSERT_TRUE(convert.waitForFinished(240000)) << "soffice did not finish";
    const QByteArray sylk = ReadFile(dir.filePath(QStringLiteral("a1c5.slk")));
    ASSERT_FALSE(sylk.isEmpty()) << convert.readAll().constData();
    QByteArray records = sylk;
    records.replace("\r\n", "\n");
    EXPECT_EQ(records, ReadFile(fixtures + QStringLiteral("/libreoffice_a1c5.slk")));

    FormulaDataGroup group;
    ASSERT_TRUE(ParseSYLK().Parse(&group, sylk.constData(), uint32_t(sylk.size())));
    // The whole sheet was saved: the range starts at A1.
    PlaceAtSource(group, LinkOrigin{1, 1});
    const ExcelStringEnglish english;
    TableShape shape;
    shape.rows = 5;
    shape.columns = 3;
    std::vector<uint8_t> area(1024);
    int capacity = int(area.size()), originRow = 0, originColumn = 0;
    EXPECT_EQ(PasteFormulas(group, SylkDialect::A1, true, english, shape, area.data(), &capacity, &originRow,
                            &originColumn),
              kFormulaPasteOk);
    std::vector<std::string> cells;
    for (const uint8_t *p = area.data(), *start = p;; ++p) {
        if (*p == 0 || *p == 0x09 || *p == 0x0D) {
            if (p > start && *start == '=')
                cells.push_back(Hex(start + 1, size_t(p - start - 1)));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    const std::vector<std::string> expected = {
        "41 31 89 42 31", "7F E9 41 31 3A 41 33 29", "41 31 A9 24 42 24 31",
        "7F EF 41 31 3E 32 2C 41 31 A8 32 2C 99 41 31 29", "7F 86 41 32 B9 33 2C 32 29"};
    EXPECT_EQ(cells, expected);
}

} // namespace
