// The main window's answers to the engine's copy and paste requests: what reaches the
// clipboard and the information area, which messages the user sees, and whether the
// engine's request was answered.
#include "AppMessage.h"
#include "ExchangeFixture.h"
#include "RZMessages.h"
#include "enginehost/JRAITask.h"
#include "mainframe/MainFrame.h"

#include <QFile>

namespace {

using namespace exchange;
using namespace jorn::control;

const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kCodeText = QStringLiteral("application/x-qelvo-code-text");

// German, as the language files number it.
constexpr int kGerman = 7;

class DataRequest : public ExchangeTest {
protected:
    bool Copy(const QByteArray& codes)
    {
        return Request(JRAI_TASK_SETCOPYDATA, [&] { return InjectCopy(codes); });
    }
    bool Paste()
    {
        return Request(JRAI_TASK_GETCOPYDATA, [] { return InjectPaste(); });
    }
    bool CellCopy()
    {
        return Request(JRAI_TASK_SETSPREADSDATA, [] { return InjectCellCopy(); });
    }
    bool CellPaste()
    {
        return Request(JRAI_TASK_GETSPREADSDATA, [] { return InjectCellPaste(); });
    }
    QByteArray Pasted() const
    {
        return InfoBytes(INFORAM_ClipBoard_GET_raw).left(InfoInt(INFORAM_ClipBoardSize_GetSize_value));
    }
};

TEST_F(DataRequest, CalculatorDataGoesToTheClipboard)
{
    EXPECT_TRUE(Copy(QByteArray("\x32\x89\x33\xA9\x34", 5)));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "2+3\xC3\x97"
                                             "4");
    EXPECT_TRUE(m_clipboard->Bytes(QStringLiteral("text/html")).contains("2+3"));
    EXPECT_EQ(m_clipboard->Bytes(kCodeText), QByteArray("\x32\x89\x33\xA9\x34\0", 6));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(LogContains("OnDataFromJorn( 0x")) << "the area's line";
    EXPECT_TRUE(LogContains(": 0x00000005)"));

    m_clipboard->RefusePublishes(1);
    EXPECT_FALSE(Copy(QByteArray("\x31", 1))) << "a refused clipboard is no answer";
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "2+3\xC3\x97"
                                             "4");
}

// A zero second byte belongs to its code: F7 00 is the command If, in the middle of the
// data or as its last code, and the copy goes on after it.
TEST_F(DataRequest, CalculatorDataWithTheIfCommandCopiesWhole)
{
    // If, A, =, 1, CR, MOD(, 7, ",", 3, ")".
    const QByteArray program("\xF7\x00\x41\x3D\x31\x0D\x7F\x3A\x37\x2C\x33\x29", 12);
    EXPECT_TRUE(Copy(program));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "If A=1\nMOD(7,3)") << "line ends as the desktop writes them";
    EXPECT_TRUE(m_clipboard->Bytes(QStringLiteral("text/html"))
                    .contains("<!--StartFragment-->\r\nIf&#160;A=1<br>\r\nMOD(7,3)\r\n<!--EndFragment-->"));
    EXPECT_EQ(m_clipboard->Bytes(kCodeText), program + '\0');

    const QByteArray last("\x41\xF7\x00", 3);
    EXPECT_TRUE(Copy(last));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "AIf ");
    EXPECT_TRUE(m_clipboard->Bytes(QStringLiteral("text/html")).contains("\r\nAIf&#160;\r\n"));
    EXPECT_EQ(m_clipboard->Bytes(kCodeText), last + '\0');
}

TEST_F(DataRequest, PastedTextReachesTheInformationArea)
{
    m_clipboard->Offer(kUtf8Text, "12+3");
    EXPECT_TRUE(Paste());
    EXPECT_EQ(InfoInt(INFORAM_ClipBoardSize_GetSize_value), 4);
    EXPECT_EQ(Pasted(), "12\x89"
                        "3");

    // The calculator's own data, or no text at all: nothing, and the engine refuses it.
    m_clipboard->Offer(kCodeText, QByteArray("\x31\0", 2));
    EXPECT_FALSE(Paste());
    EXPECT_EQ(InfoInt(INFORAM_ClipBoardSize_GetSize_value), 0);
    m_clipboard->Clear();
    EXPECT_FALSE(Paste());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DataRequest, TheLanguageGivesTheDecimalCharacter)
{
    Settings().m_nExpressionConversionLanguage = kGerman;
    ASSERT_TRUE(Copy("1.5"));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "1,5");
    m_clipboard->Clear();
    m_clipboard->Offer(kUtf8Text, "2,5");
    ASSERT_TRUE(Paste());
    EXPECT_EQ(Pasted(), "2.5");

    // No language chosen (and none installed as default): English, without a message.
    Settings().m_nExpressionConversionLanguage = 0;
    ASSERT_TRUE(Copy("1.5"));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "1.5");
    EXPECT_TRUE(Messages().empty());

    // A language without a file: "." and message 63, once per request.
    Settings().m_nExpressionConversionLanguage = 99;
    ASSERT_TRUE(Copy("1.5"));
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "1.5");
    EXPECT_EQ(Messages(), std::vector<int>{63});
}

class CellRequest : public DataRequest {
protected:
    // In the sheet: "=A1" at B15 (a relative reference), "=$A$1" at B16, 5 at A1; the
    // cursor back on B15.
    void FillSheet()
    {
        OpenSheet();
        Type(u"5");
        Keys({key::Exe, key::Up, key::Right});
        for (int row = 1; row < 15; ++row)
            Keys({key::Down});
        Type(u"=A1");
        Keys({key::Exe});
        Type(u"=$A$1");
        Keys({key::Exe, key::Up, key::Up});
        ASSERT_EQ(Cell(2, 15)->edit, "=A1");
        ASSERT_EQ(Cell(2, 16)->edit, "=$A$1");
    }
};

TEST_F(CellRequest, ARelativeFormulaTellsWhereToPaste)
{
    FillSheet();
    EXPECT_TRUE(CellCopy());
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "=A1");
    EXPECT_EQ(Messages(), std::vector<int>{73});
    EXPECT_EQ(m_boxes.Last().insert1, "B15");

    Keys({key::Down});
    EXPECT_TRUE(CellCopy());
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "=$A$1");
    EXPECT_TRUE(Messages().empty()) << "nothing to tell without a relative reference";

    // Values only: no names are needed, and nothing is told.
    Keys({key::Up});
    Settings().m_nPasteSpecial = 1;
    EXPECT_TRUE(CellCopy());
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "5");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CellRequest, WithoutNamesOnlyValuesGo)
{
    FillSheet();
    Settings().m_nExpressionConversionLanguage = 99;
    EXPECT_TRUE(CellCopy());
    EXPECT_EQ(m_clipboard->Bytes(kUtf8Text), "5");
    EXPECT_EQ(Messages(), std::vector<int>{63}) << "once, although decimal character and names are missing";

    // A copy that fails tells nothing, not even where to paste.
    Settings().m_nExpressionConversionLanguage = 9;
    m_clipboard->RefusePublishes(1);
    EXPECT_FALSE(CellCopy());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CellRequest, PastedCellsComeWithFormulasAndTheirOrigin)
{
    const QString sylk = QStringLiteral("application/x-openoffice-sylk;windows_formatname=\"Sylk\"");
    m_clipboard->Offer(kUtf8Text, "1\t=x\n3\t4\n");
    m_clipboard->Offer(sylk, "ID;PWXL;N;E\r\nF;X1\r\nC;Y2;X3;K1\r\nC;Y2;X4;K2;ER[1]C[-1]*2\r\n"
                             "C;Y3;X4;K4;EFOO(\r\nE\r\n");
    OpenSheet();
    EXPECT_TRUE(CellPaste());
    EXPECT_EQ(InfoInt(INFORAM_SpreadSheetSize_GetSize_value), 8);
    EXPECT_EQ(InfoInt(INFORAM_SpreadSheetSize_GetX_value), 2);
    EXPECT_EQ(InfoInt(INFORAM_SpreadSheetSize_GetY_value), 2);
    EXPECT_EQ(InfoInt(INFORAM_CopyPosition_column), 3);
    EXPECT_EQ(InfoInt(INFORAM_CopyPosition_row), 2);
    EXPECT_EQ(Messages(), std::vector<int>{74}) << "one formula came as its value";
    EXPECT_EQ(Cell(2, 1)->edit, "=A2\u00D72") << "moved from D2 to B1 with its reference";
    EXPECT_EQ(Cell(1, 2)->edit, "3");

    Settings().m_nPasteSpecial = 1;
    EXPECT_TRUE(CellPaste());
    EXPECT_EQ(InfoInt(INFORAM_CopyPosition_column), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Cell(2, 1)->edit, "=x") << "the text as it stands";
}

TEST_F(CellRequest, OnlyADataRequestIsAnswered)
{
    m_clipboard->Offer(kUtf8Text, "1");
    CJRAI_Task_GETSPREADSDATA* task = m_app->GetStateDiagram().GetSpreadsDataTask();
    ASSERT_NE(task, nullptr);
    task->SetValidData(false);
    ASSERT_TRUE(
        PostAppMessage(m_frame->WindowId(), WM_APP_TASK_GETSPREADSDATA, 3, reinterpret_cast<LPARAM>(task)));
    Settle();
    EXPECT_TRUE(LogContains("CMainFrame::OnSpreadToJorn( 0x"));
    for (const std::string& line : LogLines())
        EXPECT_TRUE(line.find("OnSpreadToJorn(") == std::string::npos ||
                    line.find(": 0x") == std::string::npos)
            << "no area was read: " << line;
    EXPECT_FALSE(task->IsValidData());
    EXPECT_EQ(m_clipboard->PublishCount(), 0);
}

} // namespace
