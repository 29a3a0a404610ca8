/*
 * Tests the language manager, which scans a folder of language files, lists each language's ID
 * with its font code, loads one file's function-name table and hands out its decimal character.
 * Each test writes .ini files into the temporary program folder's "FuncTbl/" subfolder through
 * Write, then calls the singleton through Manager(). SetUp and TearDown reset the singleton, so no
 * scan result or loaded table carries over from one test to the next. Between them the tests fix
 * which headers count, which file wins a duplicate ID, which names make a load fail, and that a
 * file is read only when the requested language changes.
 */
#include "dataexchange/LangManager.h"
#include "ExcelString.h"
#include "ExcelStringEnglish.h"
#include "IniFile.h"
#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A language file's text: the header, then the names 0 to 40 as "N<id>" and the four
// separators, unless the body replaces the section "function".
QByteArray LanguageFile(int id, const char* functionBody = nullptr, const char* header = nullptr)
{
    // A given header replaces the generated one, and the id argument then shapes only the
    // generated names. For example, id 3 without a header gives "ID=3", "FontCode=63" and the
    // names N3_0 to N3_40.
    QByteArray text = header ? QByteArray(header)
                             : "[Language]\nID=" + QByteArray::number(id) +
                                   "\nFontCode=" + QByteArray::number(60 + id) + "\n";
    text += "[function]\n";
    // With a body, only the body follows "[function]": there are no generated names and no
    // separators, so the caller decides whether key 41 exists.
    if (functionBody)
        return text + functionBody;
    for (int i = 0; i <= 40; ++i)
        text += QByteArray::number(i) + "=N" + QByteArray::number(id) + "_" + QByteArray::number(i) + "\n";
    // The separators are quoted. Tests below read 41="," back as the decimal character ',' and
    // 42=";" as the name ";", so the quotes are dropped on load.
    return text + "41=\".\"\n42=\",\"\n43=\"$\"\n44=\":\"\n";
}

class LangManagerTest : public ::testing::Test {
protected:
    void SetUp() override { LangManager::ResetForTest(); }
    void TearDown() override { LangManager::ResetForTest(); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        // The folder is created only on the first write, which lets the folder-missing test check
        // the manager before anything exists.
        QDir().mkpath(Folder());
        QFile file(Folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QString Folder() const { return settings.ProgramFolderPath() + "FuncTbl/"; }
    LangManager& Manager() { return *LangManager::GetInstance(); }
    std::map<int, int> Languages()
    {
        // The list is seeded with a stray entry so that the comparison also shows GetLanguageList
        // replaces what it is handed rather than adding to it.
        std::map<int, int> list{{99, 99}};
        Manager().GetLanguageList(list);
        return list;
    }

    TempSettings settings;
};

TEST_F(LangManagerTest, WithoutTheFolderThereIsNoLanguage)
{
    // Seeded so that the empty list afterwards proves the failed scan cleared it.
    std::map<int, int> list{{1, 1}};
    EXPECT_EQ(Manager().GetLanguageList(list), LangManager::kScanNoFile);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Manager().LoadFunctionTable(9), nullptr);
    char decimal = 'x';
    // Even when nothing could be loaded, the output character is overwritten with zero, as the
    // next line checks.
    EXPECT_EQ(Manager().GetDecimalChar(&decimal, 9), LangManager::kDecimalNotLoaded);
    EXPECT_EQ(decimal, 0);

    // A directory named like a language file and a .txt file with a valid body are both passed
    // over, so the scan still finds no file.
    QDir().mkpath(Folder() + "dir.ini"); // a folder is not a language file
    Write("readme.txt", LanguageFile(3));
    EXPECT_EQ(Manager().ScanLanguageFiles(), LangManager::kScanNoFile);
}

TEST_F(LangManagerTest, AcceptsOnlyFilesWithBothSectionsAndPositiveNumbers)
{
    struct Case {
        const char* name;
        const char* header; // what stands before the section "function"
        int id;             // as listed; 0: the file is passed over
        int fontCode;
    };
    // The section name "Language" must match in case, and ID and FontCode must both be present and
    // positive. A hex "0x10" or a minus sign is refused, but leading space, a plus sign and
    // trailing text such as " (German)" are read around the leading decimal number.
    const Case cases[] = {
        {"a_plain.ini", "[Language]\nID=11\nFontCode=71\n", 11, 71},
        {"b_noLanguage.ini", "[Other]\nID=12\nFontCode=72\n", 0, 0},
        {"c_upperCase.ini", "[LANGUAGE]\nID=13\nFontCode=73\n", 0, 0},
        {"d_idZero.ini", "[Language]\nID=0\nFontCode=74\n", 0, 0},
        {"e_noFont.ini", "[Language]\nID=15\n", 0, 0},
        {"f_hex.ini", "[Language]\nID=0x10\nFontCode=76\n", 0, 0},
        {"g_trailing.ini", "[Language]\nID= 17 (German)\nFontCode=+77\n", 17, 77},
        {"h_negative.ini", "[Language]\nID=-18\nFontCode=78\n", 0, 0},
    };
    std::map<int, int> expected;
    for (const Case& c : cases) {
        // Every file gets the full generated body, so only its header decides whether it is
        // listed.
        Write(c.name, LanguageFile(0, nullptr, c.header));
        if (c.id != 0)
            expected[c.id] = c.fontCode;
    }
    // A good header followed by an upper-case "[FUNCTION]" section is passed over too, so ID 19 is
    // not expected.
    Write("i_functionUpper.ini", "[Language]\nID=19\nFontCode=79\n[FUNCTION]\n41=.\n");
    EXPECT_EQ(Languages(), expected);
}

TEST_F(LangManagerTest, TheFirstFileByNameWinsADuplicateId)
{
    // Created in an order a folder listing might keep; the names decide.
    Write("b.ini", LanguageFile(5, "0=FROM_B\n41=.\n"));
    Write("B.ini", LanguageFile(5, "0=FROM_UPPER_B\n41=.\n"));
    // The header declares ID 5 with font code 50 and so overrides the argument 6. The upper-case
    // ".INI" extension still counts.
    Write("a.INI", LanguageFile(6, "0=FROM_A\n41=.\n", "[Language]\nID=5\nFontCode=50\n"));
    // a.INI wins although 'B' comes before 'a' in byte order, so names compare without case first.
    EXPECT_EQ(Languages(), (std::map<int, int>{{5, 50}}));
    ASSERT_NE(Manager().LoadFunctionTable(5), nullptr);
    EXPECT_EQ(Manager().LoadFunctionTable(5)->GetName(0), "FROM_A");

    // The reset drops the scan and the cached table, so the next load scans the folder again
    // without a.INI, and B.ini and b.ini are left to tie.
    LangManager::ResetForTest();
    QFile::remove(Folder() + "a.INI");
    ASSERT_NE(Manager().LoadFunctionTable(5), nullptr);
    EXPECT_EQ(Manager().LoadFunctionTable(5)->GetName(0), "FROM_UPPER_B") << "upper case sorts first";
}

TEST_F(LangManagerTest, LoadsNamesAndTheDecimalCharacter)
{
    // Keys that are not numbers, negative keys and keys above 44 are ignored without making the
    // load fail.
    Write("lang.ini", LanguageFile(3, "0=WENN\n5=SUMME\n17=WURZEL\nabc=NOT_AN_ID\n45=TOO_HIGH\n"
                                      "-1=NEGATIVE\n41=\",\"\n42=\";\"\n"));
    ExcelString* table = Manager().LoadFunctionTable(3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetName(0), "WENN") << "a key that is no number leaves id 0 alone";
    EXPECT_EQ(table->GetName(17), "WURZEL");
    EXPECT_EQ(table->GetName(42), ";");
    EXPECT_EQ(table->GetName(45), ExcelString::kDefaultName) << "ids above 44 are not stored";
    // An ID the file leaves out reads as the default name and does not fail the load; among the
    // names, only key 41 is required.
    EXPECT_EQ(table->GetName(1), ExcelString::kDefaultName);
    char decimal = 0;
    EXPECT_EQ(Manager().GetDecimalChar(&decimal, 3), LangManager::kDecimalOk);
    EXPECT_EQ(decimal, ',');
}

TEST_F(LangManagerTest, ALoadFailsOnAnUnusableName)
{
    // 79 'e' bytes load and 80 are refused, while 39 two-byte characters (78 bytes) load and 40
    // (80 bytes) are refused, so the limit counts bytes, at most 79.
    const QByteArray e79(79, 'e');
    const QByteArray accent40 = QByteArray("\xC3\xA9").repeated(40); // 40 characters, 80 bytes
    const QByteArray accent39 = QByteArray("\xC3\xA9").repeated(39);
    struct Case {
        QByteArray body;
        bool loads;
    };
    const Case cases[] = {
        {"0=IF\n41=.\n", true},
        {"0=\n41=.\n", false},             // an empty value
        {"0=IF\n42=,\n", false},           // no key 41
        {"41=\n", false},                  // key 41 empty
        {"", false},                       // no keys at all
        {"0=" + e79 + "\n41=.\n", true},   // 79 bytes
        {"0=" + e79 + "e\n41=.\n", false}, // 80 characters: not cut, refused
        {"0=" + accent39 + "\n41=.\n", true},
        {"0=" + accent40 + "\n41=.\n", false},
        {QByteArray("0=IF\n41=\0,\n", 11), false}, // read up to the zero: empty
    };
    // Each case uses a fresh ID after a reset, so a table loaded in an earlier case cannot answer
    // for the next one.
    int id = 1;
    for (const Case& c : cases) {
        LangManager::ResetForTest();
        // The empty body leaves the header and an empty "[function]" section, so c.body is the
        // whole section.
        Write("lang.ini", LanguageFile(id, "") + c.body);
        EXPECT_EQ(Manager().LoadFunctionTable(id) != nullptr, c.loads) << c.body.toStdString();
        char decimal = 'x';
        // The decimal character is available exactly when the table loaded.
        EXPECT_EQ(Manager().GetDecimalChar(&decimal, id) == LangManager::kDecimalOk, c.loads);
        ++id;
    }
}

TEST_F(LangManagerTest, AFailedLoadLeavesNoLanguageLoaded)
{
    Write("a.ini", LanguageFile(1));
    // The empty value of key 1 makes this file's load fail.
    Write("b.ini", LanguageFile(2, "0=B\n1=\n41=.\n"));
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    EXPECT_EQ(Manager().LoadFunctionTable(2), nullptr);
    // The failed load also unloads language 1, which was loaded before it.
    EXPECT_EQ(Manager().CurrentLanguage(), LangManager::kNoLanguage);
    EXPECT_EQ(Manager().LoadFunctionTable(LangManager::kNoLanguage), nullptr)
        << "the half-filled table is no language";
    EXPECT_EQ(Manager().LoadFunctionTable(7), nullptr) << "an unknown id";
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    EXPECT_EQ(Manager().LoadFunctionTable(1)->GetName(0), "N1_0");
}

TEST_F(LangManagerTest, OnlyALanguageChangeReadsAFile)
{
    Write("a.ini", LanguageFile(1));
    Write("b.ini", LanguageFile(2));
    ASSERT_EQ(Manager().ScanLanguageFiles(), LangManager::kScanOk);
    // The scan reads each of the two files once.
    const int afterScan = Manager().FilesRead();
    EXPECT_EQ(afterScan, 2);
    char decimal = 0;
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    ASSERT_EQ(Manager().GetDecimalChar(&decimal, 1), LangManager::kDecimalOk);
    EXPECT_EQ(Manager().FilesRead(), afterScan + 1) << "A, A: one read";
    ASSERT_NE(Manager().LoadFunctionTable(2), nullptr);
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    // Loading 2 and then 1 again costs two reads, so only the current language's table is kept.
    EXPECT_EQ(Manager().FilesRead(), afterScan + 3) << "B, A: each change reads";
    EXPECT_EQ(Manager().LoadFunctionTable(1)->GetName(3), "N1_3");
}

TEST_F(LangManagerTest, ADecimalCharacterBeyondSevenBitsIsNotHandedOut)
{
    // Key 41 is present and not empty, so the table loads; the value is two bytes of UTF-8.
    Write("a.ini", LanguageFile(1, "41=\xC2\xB7\n")); // U+00B7, the middle dot
    ASSERT_NE(Manager().LoadFunctionTable(1), nullptr);
    char decimal = 'x';
    EXPECT_EQ(Manager().GetDecimalChar(&decimal, 1), LangManager::kDecimalMissing);
    EXPECT_EQ(decimal, 0);
}

TEST_F(LangManagerTest, TheInstalledFilesGiveEnglishAndGerman)
{
    // Points the settings at the installed program folder, so the real language files are scanned.
    settings.UseProgramFolder(QStringLiteral(RZ_PROGRAM_DIR));
    EXPECT_EQ(Languages(), (std::map<int, int>{{7, 68}, {9, 69}}));
    char decimal = 0;
    ASSERT_EQ(Manager().GetDecimalChar(&decimal, 9), LangManager::kDecimalOk);
    EXPECT_EQ(decimal, '.');
    ASSERT_EQ(Manager().GetDecimalChar(&decimal, 7), LangManager::kDecimalOk);
    EXPECT_EQ(decimal, ',');
    const ExcelStringEnglish english;
    const ExcelString* table = Manager().LoadFunctionTable(9);
    ASSERT_NE(table, nullptr);
    // Every ID from 0 to kMaxNameId must match the built-in English table, which keeps the
    // installed file and ExcelStringEnglish in step.
    for (int id = 0; id <= LangManager::kMaxNameId; ++id)
        EXPECT_EQ(table->GetName(id), english.GetName(id)) << id;
    const ExcelString* german = Manager().LoadFunctionTable(7);
    ASSERT_NE(german, nullptr);
    // The expected name is UTF-8 with the two-byte "Ä".
    EXPECT_EQ(german->GetName(16), "FAKULT\xC3\x84T");
    EXPECT_EQ(german->GetName(42), ";");
    EXPECT_EQ(german->GetName(44), ":");
}

} // namespace
