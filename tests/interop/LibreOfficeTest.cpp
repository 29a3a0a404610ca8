// The office suite itself: Calc copies a range of a sheet as the user's Copy does
// (calc_copy.py, through its UNO bridge), on a profile of its own set up as the README
// tells the user, and the copy is what our fixtures hold and pastes into calculator
// formulas and values. Needs soffice and a Python with the suite's UNO bridge; the suite
// is never installed by the scripts, so this runs by hand (label interop).
#include "CellFormulas.h"
#include "FakeClipboard.h"
#include "RZDevice1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Tools > Options > LibreOffice Calc > View > Display > Formulas, checked.
constexpr char kFormulasOption[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Content/Display"><prop oor:name="Formula" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kSylk = QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\"");
const QString kLink = QStringLiteral("application/x-openoffice-link;windows_formatname=\"Link\"");

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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

// The bytes after the "=" of each formula cell of a formula table, row by row.
std::vector<std::string> FormulaCells(const uint8_t* area)
{
    std::vector<std::string> cells;
    for (const uint8_t *p = area, *start = p;; ++p) {
        if (*p == 0 || *p == 0x09 || *p == 0x0D) {
            if (p > start && *start == '=')
                cells.push_back(Hex(start + 1, size_t(p - start - 1)));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    return cells;
}

// What Calc's copy offers other programs.
struct OfficeCopy {
    QByteArray text; // UTF-8
    QByteArray sylk;
    QByteArray link;
};

class LibreOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "soffice is not installed (LibreOffice Calc is needed for this check)";
        m_python = PythonWithUno();
        if (m_python.isEmpty())
            GTEST_SKIP() << "no Python with LibreOffice's UNO bridge (Debian: python3-uno)";
    }

    // The suite's own Python (beside soffice) where it brings one, else the system's.
    QString PythonWithUno() const
    {
        const QString bundled =
            QFileInfo(QFileInfo(m_soffice).canonicalFilePath()).dir().filePath(QStringLiteral("python"));
        for (const QString& python : {bundled, QStringLiteral("/usr/bin/python3")}) {
            if (!QFileInfo(python).isExecutable())
                continue;
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import uno")});
            if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0)
                return python;
        }
        return {};
    }

    // Calc's copy of range of a sheet in the interop fixtures, on a new profile with
    // the Formulas display option checked or not; showFormula turns on View > Show
    // Formula before the copy.
    std::optional<OfficeCopy> Copy(const char* sheet, const char* range, bool formulasOption,
                                   bool showFormula = false)
    {
        QTemporaryDir dir;
        const QString profile = dir.filePath(QStringLiteral("profile"));
        if (!dir.isValid() || !QDir().mkpath(profile + QStringLiteral("/user")))
            return std::nullopt;
        if (formulasOption &&
            !WriteFile(profile + QStringLiteral("/user/registrymodifications.xcu"), kFormulasOption))
            return std::nullopt;
        QStringList arguments = {QStringLiteral(RZ_INTEROP_DIR "/calc_copy.py"),
                                 m_soffice,
                                 profile,
                                 QStringLiteral(RZ_INTEROP_DIR "/fixtures/") + QLatin1String(sheet),
                                 QLatin1String(range),
                                 dir.path()};
        if (showFormula)
            arguments << QStringLiteral("--show-formula");
        QProcess copy;
        copy.start(m_python, arguments);
        if (!copy.waitForFinished(300000)) {
            copy.kill();
            copy.waitForFinished();
            ADD_FAILURE() << "calc_copy.py did not finish";
            return std::nullopt;
        }
        if (copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0) {
            ADD_FAILURE() << "calc_copy.py failed: " << copy.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return OfficeCopy{ReadFile(dir.filePath(QStringLiteral("text"))),
                          ReadFile(dir.filePath(QStringLiteral("sylk"))),
                          ReadFile(dir.filePath(QStringLiteral("link")))};
    }

    QString m_soffice;
    QString m_python;
};

TEST_F(LibreOffice, ItsSylkOfASheetPastesIntoCalculatorFormulas)
{
    struct Case {
        const char* sheet;
        const char* range;
        const char* fixtures; // the exchange fixtures that hold this copy
        int message;
        std::string values; // calculator bytes
        std::vector<std::string> formulas;
    };
    const Case cases[] = {
        {"a1c5.fods",
         "A1:C5",
         "libreoffice_a1c5",
         kFormulaPasteOk,
         "3\t4\t7\r2.5\t100\t\x99"
         "1.5\r\x99"
         "7\t0.00000015\t12\rhello\tsemi;colon\t9\rsay \"hi\"\t42\t0.83",
         {"41 31 89 42 31", "7F E9 41 31 3A 41 33 29", "41 31 A9 24 42 24 31",
          "7F EF 41 31 3E 32 2C 41 31 A8 32 2C 99 41 31 29", "7F 86 41 32 B9 33 2C 32 29"}},
        // Array formulas, a text function, a reference to another sheet and a text
        // formula: their cells come as the values Calc computed.
        {"a1e3.fods",
         "A1:E3",
         "libreoffice_a1e3",
         kFormulaPasteNotConverted,
         "3\t7\t2\t2\t3\r4\tab\t10\t3\tabx\r7\tcde\t\t\t0",
         {"41 31 89 41 32", "7F E9 41 31 3A 41 32 29", "31 B9 30"}},
    };
    for (const Case& c : cases) {
        const std::optional<OfficeCopy> copy = Copy(c.sheet, c.range, true);
        ASSERT_TRUE(copy) << c.sheet;
        const QString fixtures = QStringLiteral(RZ_EXCHANGE_FIXTURES "/") + QLatin1String(c.fixtures);
        EXPECT_EQ(copy->text.toStdString(), ReadFile(fixtures + QStringLiteral(".txt")).toStdString())
            << c.sheet;
        QByteArray records = copy->sylk;
        records.replace("\r\n", "\n");
        EXPECT_EQ(records.toStdString(), ReadFile(fixtures + QStringLiteral(".slk")).toStdString())
            << c.sheet;
        const std::optional<LinkOrigin> origin = ParseLinkOrigin(copy->link.toStdString());
        ASSERT_TRUE(origin) << c.sheet;
        EXPECT_EQ(origin->row, 1);
        EXPECT_EQ(origin->column, 1);

        FakeClipboard clipboard;
        clipboard.Offer(kUtf8Text, copy->text);
        clipboard.Offer(kSylk, copy->sylk);
        clipboard.Offer(kLink, copy->link);
        CRZDevice1 device;
        std::vector<uint8_t> values(1024), area(1024);
        int columns = 0, rows = 0, message = -7, capacity = int(area.size()), originRow = 0, originColumn = 0;
        const int length =
            device.PasteCellsToCalc(values.data(), int(values.size()), &columns, &rows, &message, area.data(),
                                    &capacity, &originRow, &originColumn, '.', false);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(values.data()), size_t(std::max(length, 0))),
                  c.values)
            << c.sheet;
        EXPECT_EQ(message, c.message) << c.sheet;
        EXPECT_EQ(FormulaCells(area.data()), c.formulas) << c.sheet;
    }
}

// View > Show Formula shows formulas in the sheet, but the copy still carries values
// only, as it does with neither.
TEST_F(LibreOffice, WithoutTheFormulasOptionItsCopyCarriesValuesOnly)
{
    for (const bool showFormula : {false, true}) {
        const std::optional<OfficeCopy> copy = Copy("a1c5.fods", "A1:C5", false, showFormula);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->text.startsWith("3\t4\t7\n")) << copy->text.constData();
        EXPECT_FALSE(copy->text.contains('=')) << copy->text.constData();
        EXPECT_TRUE(copy->sylk.startsWith("ID;PCALCOOO32")) << copy->sylk.constData();
        EXPECT_FALSE(copy->sylk.contains(";E")) << copy->sylk.constData();
    }
}

} // namespace
