/*
 * Tests how message codes become boxes. A code table maps each code to a record, or to none, and
 * the record gives the text, style and number of inserts. FormatText puts the inserts into the
 * active language's text in one pass. The fixture's box recorder keeps every request and returns
 * queued answers, or the default button. Loading a language module switches the texts, and any
 * text the module lacks falls back to English.
 */
#include "messages/CpxMessageBox.h"
#include "MessageTestFixture.h"
#include "WinTypes.h"

#include <climits>

namespace {

using CpxMessageBoxTest = MessageTest;

TEST_F(CpxMessageBoxTest, CodesWithoutABoxAnswerOk)
{
    // 21, 22, 23 and 79 have no message record of their own.
    for (int code : {0, 12, 15, 16, 21, 22, 23, 79}) {
        // These codes return IDOK with no box at all, whatever the inserts.
        EXPECT_EQ(CpxMessageBox::ShowMessage(code, "x.v1k", "y"), IDOK) << code;
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(CpxMessageBoxTest, CodesOutsideTheTableFailWithoutABox)
{
    for (int code : {80, 81, 1000, INT_MAX, -1, INT_MIN}) {
        // Codes at 80 and above or below 0 return this fixed value and show no box, even with null
        // inserts.
        EXPECT_EQ(CpxMessageBox::ShowMessage(code, nullptr, nullptr), int(0x80000000u)) << code;
    }
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(CpxMessageBoxTest, InsertGoesInPlaceOfItsPlaceholder)
{
    // Code 73 takes one insert, so the recorded second insert stays a null string.
    EXPECT_EQ(CpxMessageBox::ShowMessage(73, "B3", nullptr), IDOK);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const MessageBoxRequest& box = boxes.Last();
    EXPECT_EQ(box.text, "When pasting to Excel, paste from cell B3.");
    EXPECT_EQ(box.caption, "Tavrin");
    EXPECT_EQ(box.style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(box.code, 73);
    EXPECT_EQ(box.insert1, "B3");
    EXPECT_TRUE(box.insert2.isNull());
}

TEST_F(CpxMessageBoxTest, UnusedSecondInsertMayBeNull)
{
    // The record takes one insert, so a null second insert is never read.
    EXPECT_EQ(CpxMessageBox::ShowMessage(2, "/home/u/keys.v1k", nullptr), IDOK);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().text,
              "An error occurred while reading the file /home/u/keys.v1k.\nThe file may be corrupted.");
    EXPECT_EQ(boxes.Last().style, MB_OK | MB_ICONERROR);
}

TEST_F(CpxMessageBoxTest, InsertsAreShownAsTheyAre)
{
    // A file name holding a placeholder or markup changes nothing else in the box.
    CpxMessageBox::ShowMessage(47, "%2<b>x</b>%1", "never shown");
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().text, "The file %2<b>x</b>%1 already exists.\nOverwrite it?");
    EXPECT_TRUE(boxes.Last().insert2.isNull());

    // A NULL insert where the record takes one is empty text.
    CpxMessageBox::ShowMessage(73, nullptr, nullptr);
    EXPECT_EQ(boxes.Last().text, "When pasting to Excel, paste from cell .");
}

TEST_F(CpxMessageBoxTest, FormattingIsOnePassOverTheText)
{
    struct Case {
        const char* format;
        int inserts;
        const char* insert1;
        const char* insert2;
        const char* expected;
    };
    // A placeholder that is numbered beyond the insert count, or is not 1 or 2, becomes "?". Other
    // percent sequences are left as they are. The two invalid bytes come back as two replacement
    // characters, while valid UTF-8 passes unchanged.
    const Case cases[] = {
        {"%1 and %2", 2, "%2", "%1", "%2 and %1"},
        {"%2%1", 2, "a", "b", "ba"},
        {"%1 then %2", 1, "a", "b", "a then ?"},
        {"%3 %0 %A", 2, "a", "b", "? ? ?"},
        {"100% %d %% %a end%", 2, "a", "b", "100% %d %% %a end%"},
        {"%%1", 1, "a", nullptr, "%a"},
        {"[%1]", 1, nullptr, nullptr, "[]"},
        {"[%1]", 1, "bad \xff\xfe byte", nullptr, "[bad \xEF\xBF\xBD\xEF\xBF\xBD byte]"},
        {"[%1]", 1, "caf\xc3\xa9", nullptr, "[caf\xc3\xa9]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CpxMessageBox::FormatText(QString::fromUtf8(c.format), c.inserts, c.insert1, c.insert2),
                  QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST_F(CpxMessageBoxTest, StyleAndAnswerPassThrough)
{
    struct Case {
        int code;
        const char* insert;
        uint32_t style;
        int answer;
    };
    const Case cases[] = {
        {14, nullptr, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDCANCEL},
        {17, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, IDNO},
        {19, nullptr, MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {39, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDYES},
        {77, "Game.v1a", MB_YESNO | MB_ICONINFORMATION, IDNO},
        {26, nullptr, MB_OK | MB_ICONWARNING, IDOK},
    };
    for (const Case& c : cases) {
        // The queued answer is what the next box returns.
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(CpxMessageBox::ShowMessage(c.code, c.insert, nullptr), c.answer) << c.code;
        EXPECT_EQ(boxes.Last().style, c.style) << c.code;
        EXPECT_EQ(boxes.Last().code, c.code);
    }
    // Unanswered, the default button is the answer.
    EXPECT_EQ(CpxMessageBox::ShowMessage(39, nullptr, nullptr), IDNO);
    EXPECT_EQ(CpxMessageBox::ShowMessage(17, nullptr, nullptr), IDCANCEL);
}

// Placeholders a code's text uses, checked for every code in the table against the
// active texts: no more than the record passes, and each insert has a place. Record 47
// (code 68) takes an insert its text has no place for; the insert is simply dropped. No
// line of a box's text begins with a blank.
void ExpectEveryTextFitsItsRecord(const char* language)
{
    // Code numbers index the code table; a record number of 0 means the code has no box and is
    // skipped.
    const auto codes = CpxMessageBox::CodeTable();
    const auto records = CpxMessageBox::RecordTable();
    for (int code = 0; code < CpxMessageBox::kCodeCount; ++code) {
        const int number = codes[code];
        if (number == 0)
            continue;
        const CpxMessageBox::Record& record = records[number];
        // The text comes from whichever language module is active at the time.
        const QString text = ResourceModule::LoadString(record.stringId);
        EXPECT_FALSE(text.isEmpty()) << language << " code " << code;
        for (const QString& line : text.split(u'\n'))
            EXPECT_FALSE(line.startsWith(u' ')) << language << " code " << code << ": " << text.toStdString();
        const QStringList tokens = PercentTokens(text);
        QStringList expected;
        // QString::arg fills the "%1" marker and keeps the first percent sign, so n = 2 gives "%2"
        // and the list runs "%1" to "%n".
        for (uint32_t n = 1; n <= record.inserts; ++n)
            expected << QStringLiteral("%%1").arg(n);
        if (number == 47)
            expected.clear();
        EXPECT_EQ(tokens, expected) << language << " code " << code << ": " << text.toStdString();
    }
}

TEST_F(CpxMessageBoxTest, EveryMessageHasATextFittingItsInserts)
{
    ExpectEveryTextFitsItsRecord("English");
    // After the module loads, the same checks run against the French texts.
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    ExpectEveryTextFitsItsRecord("French");
}

TEST_F(CpxMessageBoxTest, FrenchModuleTranslatesTheSameCodes)
{
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    CpxMessageBox::ShowMessage(73, "B3", nullptr);
    EXPECT_EQ(boxes.Last().text,
              QString::fromUtf8("Pour coller dans Excel, collez à partir de la cellule B3."));
    EXPECT_EQ(boxes.Last().caption, "Tavrin");
    CpxMessageBox::ShowMessage(70, nullptr, nullptr);
    EXPECT_EQ(boxes.Last().text, QString::fromUtf8("La mise à jour est terminée."));
}

// The program runs on more than one system: the too-long path names none of them.
TEST_F(CpxMessageBoxTest, TooLongPathNamesNoParticularSystem)
{
    CpxMessageBox::ShowMessage(18, nullptr, nullptr);
    EXPECT_EQ(boxes.Last().text,
              "The path and/or filename exceeds the maximum length allowed by your operating system.");
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(RZ_VESSIL_PATH));
    CpxMessageBox::ShowMessage(18, nullptr, nullptr);
    EXPECT_EQ(boxes.Last().text, QString::fromUtf8("Le chemin et/ou le nom de fichier dépasse la longueur "
                                                   "maximale autorisée par votre système d'exploitation."));
}

TEST_F(CpxMessageBoxTest, TextsMissingFromTheModuleStayEnglish)
{
    // This module translates code 73 but not code 70, so 70 shows the English text.
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(PARTIAL_LANGUAGE_PATH));
    CpxMessageBox::ShowMessage(73, "C4", nullptr);
    EXPECT_EQ(boxes.Last().text, QString::fromUtf8("Collez à partir de la cellule C4."));
    CpxMessageBox::ShowMessage(70, nullptr, nullptr);
    EXPECT_EQ(boxes.Last().text, "Update is complete.");
}

TEST_F(CpxMessageBoxTest, PlainBoxCarriesTheApplicationCaption)
{
    // A box raised outside the code table is recorded with code -1 and still gets the application
    // caption.
    EXPECT_EQ(AppMessageBox(ResourceModule::LoadString(100), MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().code, -1);
    EXPECT_EQ(boxes.Last().caption, "Tavrin");
    EXPECT_EQ(boxes.Last().text,
              "OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
}

} // namespace
