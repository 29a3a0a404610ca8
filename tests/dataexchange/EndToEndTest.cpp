// Data exchange as a user meets it: keys on the key pad, the platform's clipboard, the
// calculator's screen and sheet, and a file written to a chosen folder.
#include "ExchangeFixture.h"
#include "FakeFileDialogs.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

using namespace exchange;
using namespace jorn::control;

QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(RZ_EXCHANGE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EndToEnd : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The platform's clipboard, as the program has it.
        m_clipboard.reset();
        ExchangeTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ExchangeTest::TearDown();
    }

    // What another program puts on the clipboard.
    static void Offer(const std::vector<std::pair<QString, QByteArray>>& formats)
    {
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : formats)
            data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // The office suite's copy that the fixtures named name.txt, .slk and .link hold.
    static void OfferOfficeCopy(const std::string& name)
    {
        const auto fixture = [&](const char* ending) { return Fixture((name + ending).c_str()); };
        Offer({{QStringLiteral("text/plain;charset=utf-8"), fixture(".txt")},
               {QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\""), fixture(".slk")},
               {QStringLiteral("application/x-openoffice-link;windows_formatname=\"Link\""),
                fixture(".link")}});
    }
    static QByteArray Offered(const QString& type)
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data ? data->data(type) : QByteArray();
    }
};

TEST_F(EndToEnd, ACopiedCalculationReachesOtherProgramsButNotTheCalculatorAgain)
{
    Keys({key::D2, key::Plus, key::D3, key::Times, key::D4, key::F1});
    EXPECT_EQ(Offered(QStringLiteral("text/plain;charset=utf-8")), "2+3\xC3\x97"
                                                                   "4");
    EXPECT_EQ(Offered(QStringLiteral("text/plain")), "2+3\xC3\x97"
                                                     "4");
    EXPECT_TRUE(Offered(QStringLiteral("text/html")).contains("<!--StartFragment-->\r\n2+3&#215;4\r\n"));
    EXPECT_EQ(Offered(QStringLiteral("application/x-qelvo-code-text")),
              QByteArray("\x32\x89\x33\xA9\x34\0", 6));

    // The calculator's own data pastes nothing: the calculation stays as it was.
    Keys({key::F2, key::Exe});
    EXPECT_EQ(ScreenAnswer(), "14");
}

TEST_F(EndToEnd, TextFromAnEditorPastesWithItsLineEnd)
{
    Offer({{QStringLiteral("text/plain"), "2+3\xC3\x97"
                                          "4\n"}});
    Keys({key::F2, key::Exe});
    EXPECT_EQ(ScreenAnswer(), "14");
}

TEST_F(EndToEnd, CopiedCellsCarryTheirFormula)
{
    OpenSheet();
    Type(u"3");
    Keys({key::Exe, key::Up, key::Right});
    Type(u"4");
    Keys({key::Exe, key::Up, key::Right});
    Type(u"=A1\u0089B1");
    Keys({key::Exe, key::Up, key::F5, key::Left, key::Left, key::F1});
    EXPECT_EQ(Offered(QStringLiteral("text/plain;charset=utf-8")), "3\t4\t=A1+B1");
    ASSERT_EQ(Messages(), std::vector<int>{73});
    EXPECT_EQ(m_boxes.Last().insert1, "A1");
}

TEST_F(EndToEnd, OfficeCellsLandWithTheirFormulasMoved)
{
    OfferOfficeCopy("libreoffice_a1c5");
    OpenSheet();
    Keys({key::Right, key::Down, key::F2});
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Cell(2, 2)->shown, "3");
    EXPECT_EQ(Cell(4, 2)->edit, "=B2+C2");
    EXPECT_EQ(Cell(4, 2)->shown, "7");
    EXPECT_EQ(Cell(4, 3)->shown, "\u207B1.5") << "the calculator's negative sign";
    EXPECT_EQ(Cell(3, 6)->shown, "42");
    for (int row = 4; row <= 6; ++row)
        EXPECT_TRUE(Cell(4, row)->edit.startsWith('=')) << row;
    EXPECT_TRUE(Cell(4, 4)->edit.contains("$B$1")) << Cell(4, 4)->edit.toStdString();
}

TEST_F(EndToEnd, OfficeCellsWhoseFormulasTheCalculatorLacksLandAsTheirValues)
{
    // The office suite's copy of A1:E3 with its formulas display option on: array
    // formulas (C1, and D1:D2), a text function, a reference to another sheet and a text
    // formula beside formulas the calculator has.
    OfferOfficeCopy("libreoffice_a1e3");
    OpenSheet();
    Keys({key::F2});
    EXPECT_EQ(Messages(), std::vector<int>{74});
    struct Expected {
        int column, row;
        const char* edit;
    };
    const Expected cells[] = {
        {3, 1, "2"},      // {=LEN(B2:B3)}
        {4, 1, "2"},      // {=LEN(B2:B3)} over D1:D2
        {4, 2, "3"},      //
        {5, 1, "3"},      // =LEN(B3)
        {3, 2, "10"},     // =$Other.A1*2, a reference the copy could not keep
        {5, 2, "abx"},    // =B2&"x"
        {2, 1, "=A1+A2"}, // the formulas the calculator has
        {5, 3, "=1\u00F70"},
    };
    for (const Expected& c : cells) {
        const std::optional<jorn::control::CellContent> cell = Cell(c.column, c.row);
        ASSERT_TRUE(cell) << c.column << "," << c.row;
        EXPECT_EQ(cell->edit, QString::fromUtf8(c.edit)) << c.column << "," << c.row;
    }
    EXPECT_EQ(Cell(2, 1)->shown, "7");
    EXPECT_TRUE(Cell(1, 3)->edit.startsWith('=')) << Cell(1, 3)->edit.toStdString();
}

TEST_F(EndToEnd, ABackupGoesToTheChosenFolder)
{
    FakeFileDialogs dialogs;
    const QString folder = m_settings.Root() + QStringLiteral("/card");
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs.QueueAccept({folder});
    Keys({key::Menu, key::D3, key::F1});
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/BACKUP.v2m")).isFile());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Last().kind, FileDialogKind::Folder);
}

} // namespace
