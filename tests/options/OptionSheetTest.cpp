// The options sheet on the user settings: what each page shows, what OK writes back and
// that Cancel and unopened pages write nothing.
#include "ControlId.h"
#include "messages/EnglishTexts.h"
#include "FakeMessageBoxes.h"
#include "dataexchange/LangManager.h"
#include "settings/RZ608_Params.h"
#include "TempSettings.h"
#include "options/Option.h"
#include "options/OptionPageBitmap.h"
#include "options/OptionPageCopyAndPaste.h"
#include "options/OptionPageKeylog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a sandbox that is also the program folder, English texts, and a params object
// whose save params the sheet reads and OK writes back; m_saved points at them.
class OptionSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.IsValid());
        InstallEnglishTexts();
        // The language manager is one shared instance; resetting it before and after each test
        // keeps one test's language files out of the next.
        LangManager::ResetForTest();
        m_settings.UseProgramFolder(m_settings.ProgramFolderPath());
        QDir().mkpath(m_settings.ProgramFolderPath());
        m_saved = &m_params.m_SaveParams;
    }
    void TearDown() override { LangManager::ResetForTest(); }

    void WriteLanguage(const QString& file, const QByteArray& text)
    {
        // Language files go in FuncTbl/ under the program folder.
        const QString folder = m_settings.ProgramFolderPath() + "FuncTbl/";
        QDir().mkpath(folder);
        QFile ini(folder + file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    void WriteLanguage(const QString& file, int id, int fontCode)
    {
        // A minimal header, with ID and FontCode under [Language], followed by a short [function]
        // section.
        WriteLanguage(file, QStringLiteral("[Language]\nID=%1\nFontCode=%2\n[function]\n0=SUM\n41=.\n")
                                .arg(id)
                                .arg(fontCode)
                                .toUtf8());
    }

    // A sheet on the settings; the test opens the pages it means, then OK or Cancel.
    std::unique_ptr<COption> Sheet() { return std::make_unique<COption>(&m_params); }

    template <typename T> static T* Find(COption& sheet, int page, int id)
    {
        // qobject_cast gives null when the control with that id is missing or of another type.
        return qobject_cast<T*>(FindChildByControlId(sheet.Page(page), id));
    }

    // Takes the sheet by value, so it is destroyed when this returns, after OK is clicked and the
    // result is checked.
    static void Ok(std::unique_ptr<COption> sheet)
    {
        sheet->Buttons()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
    }

    // What the minutes list does when the user picks an entry.
    static void PickMinutes(COption& sheet, int minutes)
    {
        auto* list = Find<QComboBox>(sheet, 1, COptionPageKeylog::IDC_MINUTES);
        // setCurrentIndex does not emit activated, which Qt sends only for user picks, so it is
        // emitted here by hand.
        list->setCurrentIndex(minutes);
        emit list->activated(minutes);
    }

    static QStringList Items(const QComboBox* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }

    TempSettings m_settings;
    FakeMessageBoxes m_boxes;
    CRZ608_Params m_params;
    CRZ608_SaveParams* m_saved = nullptr;
};

TEST_F(OptionSheetTest, HasItsCaptionThreePagesInOrderAndNoApply)
{
    auto sheet = Sheet();
    EXPECT_EQ(sheet->windowTitle(), "Options Dialog");
    ASSERT_EQ(sheet->Tabs()->count(), 3);
    EXPECT_EQ(sheet->Tabs()->tabText(0), "Capture Screen");
    EXPECT_EQ(sheet->Tabs()->tabText(1), "Key-Log");
    EXPECT_EQ(sheet->Tabs()->tabText(2), "Spreadsheet");
    // The first page is current, but no page is activated yet.
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    EXPECT_EQ(sheet->Buttons()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only shown pages are opened; the first one is opened when the sheet shows.
    for (int page = 0; page < 3; ++page)
        EXPECT_FALSE(sheet->Page(page)->IsActivated());
    // Showing the sheet activates the current page only; each tab switch activates the page it
    // shows.
    sheet->show();
    EXPECT_TRUE(sheet->Page(0)->IsActivated());
    EXPECT_FALSE(sheet->Page(1)->IsActivated());
    sheet->Tabs()->setCurrentIndex(2);
    EXPECT_TRUE(sheet->Page(2)->IsActivated());
}

TEST_F(OptionSheetTest, CapturePageShowsAndWritesTheSizeItOffers)
{
    const struct {
        int stored;
        QString shown;
        int pick; // -1: leave
        int written;
    } cases[] = {{3, "x3", -1, 3}, {1, "Small", 1, 2}, {7, "", -1, 7}, {10, "", 0, 1}};
    for (const auto& c : cases) {
        m_saved->m_nCaptureLCDBitmapSize = c.stored;
        // Starts off, so the box must show unchecked; checking it below writes 1.
        m_saved->m_nCaptureLCDOutsideLine = 0;
        auto sheet = Sheet();
        sheet->SetActivePage(0);
        auto* size = Find<QComboBox>(*sheet, 0, COptionPageBitmap::IDC_SIZE);
        EXPECT_EQ(size->currentText(), c.shown) << c.stored;
        EXPECT_FALSE(Find<QCheckBox>(*sheet, 0, COptionPageBitmap::IDC_OUTSIDE_LINE)->isChecked());
        if (c.pick >= 0)
            size->setCurrentIndex(c.pick);
        Find<QCheckBox>(*sheet, 0, COptionPageBitmap::IDC_OUTSIDE_LINE)->setChecked(true);
        Ok(std::move(sheet));
        EXPECT_EQ(m_saved->m_nCaptureLCDBitmapSize, c.written) << c.stored;
        EXPECT_EQ(m_saved->m_nCaptureLCDOutsideLine, 1);
    }
}

TEST_F(OptionSheetTest, KeyLogPageShowsAndWritesThePauseTime)
{
    const struct {
        int stored;
        QString minutes, seconds;
        int written;
    } cases[] = {
        {20, "0", "10", 20}, {1200, "10", "0", 1200}, {150, "1", "10", 140}, {1190, "9", "50", 1180}};
    for (const auto& c : cases) {
        m_saved->m_nPauseAutoReleaseTime = c.stored;
        auto sheet = Sheet();
        sheet->SetActivePage(1);
        EXPECT_EQ(Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_MINUTES)->currentText(), c.minutes);
        EXPECT_EQ(Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_SECONDS)->currentText(), c.seconds);
        Ok(std::move(sheet));
        EXPECT_EQ(m_saved->m_nPauseAutoReleaseTime, c.written) << c.stored;
    }
}

TEST_F(OptionSheetTest, PickingMinutesRebuildsTheSecondsList)
{
    m_saved->m_nPauseAutoReleaseTime = 120 + 60; // 1 min 30 s
    auto sheet = Sheet();
    sheet->SetActivePage(1);
    auto* seconds = Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_SECONDS);
    EXPECT_EQ(seconds->currentText(), "30");
    PickMinutes(*sheet, 0);
    // At 0 minutes there is no 0-second entry, so the list runs from 10 to 50, and the 30 chosen
    // before is kept.
    EXPECT_EQ(Items(seconds), QStringList({"10", "20", "30", "40", "50"}));
    EXPECT_EQ(seconds->currentText(), "30");
    PickMinutes(*sheet, 10);
    // At 10 minutes only 0 seconds is offered.
    EXPECT_EQ(Items(seconds), QStringList({"0"}));
    PickMinutes(*sheet, 3);
    // Other minutes offer 0 to 50 in six entries, and the 0 from 10 minutes is kept.
    EXPECT_EQ(seconds->count(), 6);
    EXPECT_EQ(seconds->currentText(), "0");
    PickMinutes(*sheet, 0);
    // Back at 0 minutes, 0 seconds no longer exists, so 10 is taken.
    EXPECT_EQ(seconds->currentText(), "10");
    PickMinutes(*sheet, 1);
    EXPECT_EQ(seconds->currentText(), "10");
    // From 10 minutes straight to 0: 10 s, never a pause of nothing.
    PickMinutes(*sheet, 10);
    PickMinutes(*sheet, 0);
    EXPECT_EQ(seconds->currentText(), "10");
    Ok(std::move(sheet));
    // 0 min 10 s is 10 s, stored doubled as 20.
    EXPECT_EQ(m_saved->m_nPauseAutoReleaseTime, 20);
}

TEST_F(OptionSheetTest, KeyLogPageShowsTheIntervalAndTheChecksAndEnablesTheTimeByItsBox)
{
    m_saved->m_nPlayingInterval = 5;
    m_saved->m_nPauseAutoRelease = 0;
    m_saved->m_nDisplayCurrentKey = 1;
    m_saved->m_nDisplayNextKey = 0;
    auto sheet = Sheet();
    sheet->SetActivePage(1);
    // A stored interval of 5 selects the entry whose text is 2..5.
    EXPECT_EQ(Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_INTERVAL)->currentText(), "2..5");
    EXPECT_TRUE(Find<QCheckBox>(*sheet, 1, COptionPageKeylog::IDC_CURRENT_KEY)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*sheet, 1, COptionPageKeylog::IDC_NEXT_KEY)->isChecked());
    auto* minutes = Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_MINUTES);
    auto* seconds = Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_SECONDS);
    // Pause release is off, so both time lists start disabled.
    EXPECT_FALSE(minutes->isEnabled());
    EXPECT_FALSE(seconds->isEnabled());
    auto* release = Find<QCheckBox>(*sheet, 1, COptionPageKeylog::IDC_PAUSE_RELEASE);
    release->click();
    EXPECT_TRUE(minutes->isEnabled());
    EXPECT_TRUE(seconds->isEnabled());
    release->click();
    EXPECT_FALSE(minutes->isEnabled());
    // A third click leaves the box checked, which OK writes as 1.
    release->click();

    // Index 2 is written as 2.
    Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_INTERVAL)->setCurrentIndex(2);
    Find<QCheckBox>(*sheet, 1, COptionPageKeylog::IDC_NEXT_KEY)->setChecked(true);
    Ok(std::move(sheet));
    EXPECT_EQ(m_saved->m_nPlayingInterval, 2);
    EXPECT_EQ(m_saved->m_nPauseAutoRelease, 1);
    EXPECT_EQ(m_saved->m_nDisplayNextKey, 1);
}

TEST_F(OptionSheetTest, CancelAndUnopenedPagesWriteNothing)
{
    m_saved->m_nCaptureLCDOutsideLine = 5; // any value a shown page would write as 0 or 1
    m_saved->m_nPlayingInterval = 7;
    m_saved->m_nPasteSpecial = 1;
    // Gives the spreadsheet page a language file to list.
    WriteLanguage("en.ini", 9, 0x41);

    auto sheet = Sheet();
    // Every page is opened and then changed, yet Cancel must leave all three settings alone.
    for (int page = 0; page < 3; ++page)
        sheet->SetActivePage(page);
    Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_INTERVAL)->setCurrentIndex(1);
    Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_PASTE_SPECIAL)->setCurrentIndex(0);
    sheet->Buttons()->button(QDialogButtonBox::Cancel)->click();
    // The checks run after the sheet is destroyed, so a write made during destruction would also
    // be caught.
    sheet.reset();
    EXPECT_EQ(m_saved->m_nCaptureLCDOutsideLine, 5);
    EXPECT_EQ(m_saved->m_nPlayingInterval, 7);
    EXPECT_EQ(m_saved->m_nPasteSpecial, 1);

    // Only the key-log page opened: only it writes.
    sheet = Sheet();
    // Only page 1 is activated, so after OK pages 0 and 2 still hold the 5 and the 1 set above.
    sheet->SetActivePage(1);
    Find<QComboBox>(*sheet, 1, COptionPageKeylog::IDC_INTERVAL)->setCurrentIndex(1);
    Ok(std::move(sheet));
    EXPECT_EQ(m_saved->m_nPlayingInterval, 1);
    EXPECT_EQ(m_saved->m_nCaptureLCDOutsideLine, 5);
    EXPECT_EQ(m_saved->m_nPasteSpecial, 1);
}

TEST_F(OptionSheetTest, WithoutLanguageFilesTheSpreadsheetPageSaysSoTwiceAndKeepsTheLanguage)
{
    m_saved->m_nExpressionConversionLanguage = 9;
    auto sheet = Sheet();
    sheet->SetActivePage(2);
    // Without language files, opening the spreadsheet page raises message 63 twice and leaves the
    // list empty; OK then keeps the saved 9.
    EXPECT_EQ(m_boxes.Requests().size(), 2u);
    for (const MessageBoxRequest& request : m_boxes.Requests())
        EXPECT_EQ(request.code, 63);
    EXPECT_EQ(Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_LANGUAGE)->count(), 0);
    Ok(std::move(sheet));
    EXPECT_EQ(m_saved->m_nExpressionConversionLanguage, 9);
}

TEST_F(OptionSheetTest, ListsTheLanguagesInIdOrderAndWritesThePick)
{
    // b, a and c are listed by id (7, 9, 12); d repeats id 7 and loses to b, which is read first;
    // e, f and g have no [Language] section in that exact case, or have id 0, so they are left
    // out.
    WriteLanguage("a.ini", 9, 0x43);
    WriteLanguage("b.ini", 7, 0x42);
    WriteLanguage("c.ini", 12, 0x144);                                     // only the low byte is the glyph
    WriteLanguage("d.ini", 7, 0x50);                                       // the first file of an id wins
    WriteLanguage("e.ini", "[function]\n0=SUM\n");                         // no Language
    WriteLanguage("f.ini", "[language]\nID=3\nFontCode=65\n[function]\n"); // wrong case
    WriteLanguage("g.ini", "[Language]\nID=0\nFontCode=65\n[function]\n"); // id 0
    m_saved->m_nExpressionConversionLanguage = 9;
    m_saved->m_nPasteSpecial = 0;
    auto sheet = Sheet();
    sheet->SetActivePage(2);
    EXPECT_TRUE(m_boxes.Requests().empty());
    auto* list = Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_LANGUAGE);
    // The entries are each file's font-code glyph in id order, and c's 0x144 counts as 0x44.
    EXPECT_EQ(Items(list), QStringList({"B", "C", "D"}));
    // Index 1 is id 9, the saved language.
    EXPECT_EQ(list->currentIndex(), 1);
    // The list draws those glyphs in the DZW03 font.
    EXPECT_EQ(list->font().family(), "DZW03");
    EXPECT_EQ(Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_PASTE_SPECIAL)->currentText(),
              "Paste Formulas");
    // Index 2 means id 12, and paste-special index 1 writes 1.
    list->setCurrentIndex(2);
    Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_PASTE_SPECIAL)->setCurrentIndex(1);
    Ok(std::move(sheet));
    EXPECT_EQ(m_saved->m_nExpressionConversionLanguage, 12);
    EXPECT_EQ(m_saved->m_nPasteSpecial, 1);

    // A setting no file has: the list shows no choice, message 63, and OK keeps it.
    m_boxes.Clear();
    // No file has id 4.
    m_saved->m_nExpressionConversionLanguage = 4;
    sheet = Sheet();
    sheet->SetActivePage(2);
    EXPECT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(Find<QComboBox>(*sheet, 2, COptionPageCopyAndPaste::IDC_LANGUAGE)->currentIndex(), -1);
    Ok(std::move(sheet));
    EXPECT_EQ(m_saved->m_nExpressionConversionLanguage, 4);
}

TEST(OptionKeyTopFont, DrawsAGlyphForEveryInstalledLanguage)
{
    const QString program = QStringLiteral(RZ_PROGRAM_DIR);
    // addApplicationFont returns -1 when the font cannot be loaded.
    const int font = QFontDatabase::addApplicationFont(program + "/Lumbra/DZW03.ttf");
    ASSERT_GE(font, 0);
    // Skipped when the installed folder has no language files.
    const QStringList files = QDir(program + "/FuncTbl").entryList({"*.ini"}, QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no language files installed";
    const QFontMetrics metrics(QFont(QStringLiteral("DZW03"), 14));
    for (const QString& file : files) {
        LangManager::LanguageEntry entry;
        // Reads only the [Language] header of each installed file.
        ASSERT_TRUE(LangManager::GetInstance()->ReadLanguageHeader(entry, program + "/FuncTbl/" + file))
            << file.toStdString();
        // inFontUcs4 tells whether the font has a glyph for the low byte of that file's font code.
        EXPECT_TRUE(metrics.inFontUcs4(uint(entry.fontCode & 0xFF))) << file.toStdString();
    }
}

} // namespace
