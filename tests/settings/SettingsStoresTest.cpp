/*
 * Checks the settings stores against real INI files that TempSettings writes into a temporary
 * place. The first case covers the number forms ParseDword accepts. Next come InstallStore, read
 * through group and value lookups, and ProfileStore, which reads with defaults, writes, removes
 * and reports through Sync whether the file was saved. Each StoresTest case gets a fresh fixture,
 * so files written by WriteInstall or WriteProfile are seen by stores built afterwards. The last
 * case checks that nested TempSettings redirect the store paths, program folder and current
 * profile name, then restore them.
 */
#include "SettingsStores.h"
#include "ProgramFolder.h"
#include "TempSettings.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Decimal text may carry a sign and surrounding spaces. Negatives down to -2147483648 wrap to
// their 32-bit pattern, so -1 gives 0xFFFFFFFF, while positives run up to 4294967295. Hex needs
// the 0x or 0X prefix, allows leading zeros beyond eight digits and refuses any sign. Text that is
// out of range, empty, partial or has inner spaces yields nullopt.
TEST(ParseDword, ReadsDecimalSignedOrUnsignedAndHexadecimal)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"0", 0u},
        {"81", 81u},
        {" 81 ", 81u},
        {"+7", 7u},
        {"-1", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"2147483648", 0x80000000u},
        {"0x10", 16u},
        {"0XfF", 255u},
        {"0x00000000FFFFFFFF", 0xFFFFFFFFu},
        {"4294967296", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x100000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"0x-1", std::nullopt},
        {"-0x1", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // ARABIC-INDIC DIGIT THREE is no decimal digit here
    };
    // The text is streamed with each failure so the failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDword(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// SetUp stops the test at once if the temporary place could not be made, since every later file
// check would depend on it.
class StoresTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.IsValid()); }
    TempSettings m_temp;
};

// Group names match without regard to case, with either slash or backslash between levels. A group
// opens only when it holds a value directly: Empty has none, and Lumbra holds only the value of
// its subgroup Version. An empty name or a doubled separator opens nothing.
TEST_F(StoresTest, InstallGroupOpensOnlyWithValuesOfItsOwn)
{
    // Version\\Rom under Lumbra and the Other/Version header both reach a two-level group, as the
    // lookups below show.
    ASSERT_TRUE(m_temp.WriteInstall("Tavrin", "[Version]\nMajor=3\n"
                                              "[Empty]\n"
                                              "[Lumbra]\nVersion\\Rom=2\n"
                                              "[Other/Version]\nRom=5\n"
                                              "[fordebug]\nLogFlagRead=0x3\n"));
    const InstallStore store("Tavrin");
    struct Case {
        const char* group;
        bool opens;
    };
    const Case cases[] = {
        {"Version", true},
        {"VERSION", true},
        {"ForDebug", true},
        {"Empty", false},
        {"Lumbra", false}, // subgroups only
        {"Lumbra/Version", true},
        {"lumbra\\version", true},
        {"Other/Version", true},
        {"Missing", false},
        {"", false},
        {"Lumbra//Version", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.HasGroup(QString::fromLatin1(c.group)), c.opens) << c.group;

    // Value names also ignore case, so rom finds Rom. A missing value or group gives nullopt
    // rather than zero.
    EXPECT_EQ(store.ReadDword("Lumbra/Version", "Rom"), 2u);
    EXPECT_EQ(store.ReadDword("Other/Version", "rom"), 5u);
    EXPECT_EQ(store.ReadDword("ForDebug", "LogFlagRead"), 3u);
    EXPECT_EQ(store.ReadDword("Version", "Minor"), std::nullopt);
    EXPECT_EQ(store.ReadDword("Missing", "Major"), std::nullopt);
}

// Only text that parses as a number counts as a value: a comma list, a word, an empty value and a
// byte array all read as missing. The INI reader removes the quotes around 12 before parsing, so
// it gives 12.
TEST_F(StoresTest, InstallValueThatIsNoNumberIsMissing)
{
    ASSERT_TRUE(m_temp.WriteInstall("Tavrin", "[Version]\nList=1,2\nText=three\nEmpty=\n"
                                              "Quoted=\"12\"\nBytes=@ByteArray(12)\n"));
    const InstallStore store("Tavrin");
    EXPECT_EQ(store.ReadDword("Version", "List"), std::nullopt);
    EXPECT_EQ(store.ReadDword("Version", "Text"), std::nullopt);
    EXPECT_EQ(store.ReadDword("Version", "Empty"), std::nullopt);
    EXPECT_EQ(store.ReadDword("Version", "Bytes"), std::nullopt);
    EXPECT_EQ(store.ReadDword("Version", "Quoted"), 12u);
}

// Building a store and reading through it, including a miss, must leave the install file unchanged
// byte for byte. The store must also report the exact path TempSettings chose.
TEST_F(StoresTest, InstallFileLivesInTheSystemScopeAndIsNeverWritten)
{
    const QByteArray text = "[Version]\nMajor=3\n";
    ASSERT_TRUE(m_temp.WriteInstall("Tavrin", text));
    {
        const InstallStore store("Tavrin");
        EXPECT_EQ(store.FileName(), m_temp.InstallPath("Tavrin"));
        EXPECT_TRUE(store.HasGroup("Version"));
        EXPECT_EQ(store.ReadDword("Version", "Nothing"), std::nullopt);
    }
    // The store is destroyed first, so anything it would save on destruction is already on disk
    // before the comparison.
    QFile file(m_temp.InstallPath("Tavrin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}

// Values written through one store and synced are read by a second store on the same file. -1
// comes back as 0xFFFFFFFF because GetProfileInt returns the unsigned pattern. The texts hold
// characters that INI files treat specially, and each must come back unchanged. The empty T0 must
// come back empty rather than as the default, so a written empty text counts as present.
TEST_F(StoresTest, ProfileValuesSurviveWriteAndRead)
{
    const QString texts[] = {
        "",           "[",           "a,b", " padded ",    "semi;colon", "#hash",     "@at",
        "\"quoted\"", "back\\slash", "é→θ", "line\nbreak", "x=y",        "[Section]", "%1",
    };
    {
        ProfileStore store("Lumbra");
        EXPECT_TRUE(store.WriteProfileInt("Params", "Minus", -1));
        EXPECT_TRUE(store.WriteProfileInt("Params", "Big", INT32_MAX));
        int i = 0;
        for (const QString& text : texts)
            EXPECT_TRUE(store.WriteProfileString("Text", QString("T%1").arg(i++), text));
        // Sync is checked while the writing store still exists, so a failed save shows up here
        // rather than going unnoticed.
        EXPECT_TRUE(store.Sync());
    }
    const ProfileStore store("Lumbra");
    EXPECT_EQ(store.FileName(), m_temp.ProfilePath("Lumbra"));
    EXPECT_EQ(store.GetProfileInt("Params", "Minus", 5), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetProfileInt("Params", "Big", 5), uint32_t(INT32_MAX));
    int i = 0;
    for (const QString& text : texts)
        EXPECT_EQ(store.GetProfileString("Text", QString("T%1").arg(i++), "default"), text);
}

// A value that is not a number gives the caller's default, as does a missing value or group; a
// default of -1 comes back as 0xFFFFFFFF. The hex text 0x20 reads as 32. For texts, an empty value
// comes back empty, unlike GetProfileInt, and an invalid stored variant falls back to the default.
TEST_F(StoresTest, ProfileDefaultsForMissingOrNonNumericValues)
{
    ASSERT_TRUE(m_temp.WriteProfile("Lumbra", "[Params]\nWord=abc\nList=1,2\nEmpty=\nHex=0x20\n"
                                              "Name=a,b\nInvalid=@Invalid()\n"));
    const ProfileStore store("Lumbra");
    EXPECT_EQ(store.GetProfileInt("Params", "Word", 7), 7u);
    EXPECT_EQ(store.GetProfileInt("Params", "List", 7), 7u);
    EXPECT_EQ(store.GetProfileInt("Params", "Empty", 7), 7u);
    EXPECT_EQ(store.GetProfileInt("Params", "Missing", -1), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetProfileInt("Missing", "Word", 7), 7u);
    EXPECT_EQ(store.GetProfileInt("Params", "Hex", 7), 0x20u);
    EXPECT_EQ(store.GetProfileString("Params", "Missing", "dflt"), "dflt");
    EXPECT_EQ(store.GetProfileString("Params", "Empty", "dflt"), "");
    // A hand-written text with commas is read as written.
    EXPECT_EQ(store.GetProfileString("Params", "Name", "dflt"), "a,b");
    EXPECT_EQ(store.GetProfileString("Params", "Invalid", "dflt"), "dflt");
}

// QSettings by default also searches system-wide and organisation-wide files. The profile store
// must see none of them: the install file of the same name and both organisation files stay
// invisible, and defaults come back.
TEST_F(StoresTest, ProfileNeverFallsBackToTheSystemFileOfTheSameName)
{
    ASSERT_TRUE(m_temp.WriteInstall("Tavrin", "[Params]\nModelName=FromSystem\nMajor=9\n"));
    ASSERT_TRUE(m_temp.WriteInstall("QELVO", "[Params]\nModelName=FromOrganisation\n"));
    ASSERT_TRUE(m_temp.WriteProfile("QELVO", "[Params]\nModelName=FromUserOrganisation\n"));
    const ProfileStore store("Tavrin");
    EXPECT_EQ(store.GetProfileString("Params", "ModelName", "none"), "none");
    EXPECT_EQ(store.GetProfileInt("Params", "Major", 0), 0u);
}

// A folder at the profile path makes the file unwritable. Each write reports false at once, not
// only at Sync, and Sync fails as well.
TEST_F(StoresTest, WriteFailsWhenAFolderStandsAtTheFilesPlace)
{
    ASSERT_TRUE(QDir().mkpath(m_temp.ProfilePath("Lumbra")));
    ProfileStore store("Lumbra");
    EXPECT_FALSE(store.WriteProfileInt("Params", "A", 1));
    EXPECT_FALSE(store.WriteProfileString("Params", "B", "x"));
    EXPECT_FALSE(store.Sync());
}

TEST_F(StoresTest, DamagedFileIsStillRewritten)
{
    // QSettings reports a format error for the unterminated section header; the file can
    // nevertheless be written, and the save must say so.
    ASSERT_TRUE(m_temp.WriteProfile("Lumbra", "[Params\nA=1\n"));
    {
        ProfileStore store("Lumbra");
        EXPECT_TRUE(store.WriteProfileInt("Params", "B", 2));
        EXPECT_TRUE(store.Sync());
    }
    // A fresh store reads the saved file, showing that the write reached disk and not only the
    // first store's memory.
    EXPECT_EQ(ProfileStore("Lumbra").GetProfileInt("Params", "B", 0), 2u);

    // The format error masks later errors in QSettings' status, yet a failed write must
    // still make the sync fail.
    ASSERT_TRUE(m_temp.WriteProfile("Lumbra", "[Params\nA=1\n"));
    ProfileStore store("Lumbra");
    ASSERT_EQ(store.GetProfileInt("Params", "A", 0), 1u);
    // The store has already loaded the file. Putting a folder in its place now makes the next save
    // fail while the earlier format error is still recorded.
    ASSERT_TRUE(QFile::remove(m_temp.ProfilePath("Lumbra")));
    ASSERT_TRUE(QDir().mkpath(m_temp.ProfilePath("Lumbra")));
    EXPECT_FALSE(store.WriteProfileInt("Params", "B", 3));
    EXPECT_FALSE(store.Sync());
}

// Removals show in reads from the same store after Sync and are saved for later stores. An empty
// section name removes nothing and reports false, so Params still holds A at the end.
TEST_F(StoresTest, RemoveEntryAndSection)
{
    {
        ProfileStore store("Lumbra");
        store.WriteProfileString("Recent File List", "File1", "/a.v1k");
        store.WriteProfileString("Recent File List", "File2", "/b.v1k");
        store.WriteProfileInt("Params", "A", 1);
        ASSERT_TRUE(store.Sync());
    }
    {
        ProfileStore store("Lumbra");
        EXPECT_TRUE(store.RemoveEntry("Recent File List", "File1"));
        EXPECT_FALSE(store.RemoveSection(""));
        ASSERT_TRUE(store.Sync());
        EXPECT_EQ(store.GetProfileString("Recent File List", "File1", "gone"), "gone");
        // Read without a default, showing that the other entry of the section stays.
        EXPECT_EQ(store.GetProfileString("Recent File List", "File2"), "/b.v1k");
        EXPECT_TRUE(store.RemoveSection("Recent File List"));
        ASSERT_TRUE(store.Sync());
    }
    const ProfileStore store("Lumbra");
    EXPECT_EQ(store.GetProfileString("Recent File List", "File2", "gone"), "gone");
    EXPECT_EQ(store.GetProfileInt("Params", "A", 0), 1u);
}

// Kept here although it checks a test helper alone: TempSettings serves many suites.
TEST(TempSettingsTest, RestoresPathsAndProfileNameWhenDone)
{
    // The global profile name is set first, so its restoration can be checked after both
    // TempSettings end.
    SetCurrentProfileName("Before");
    const QString before = ProfileStore("Lumbra").FileName();
    {
        TempSettings outer;
        SetCurrentProfileName("Outer");
        const QString outerFile = ProfileStore("Lumbra").FileName();
        EXPECT_EQ(outerFile, outer.ProfilePath("Lumbra"));
        EXPECT_EQ(InstallStore("Tavrin").FileName(), outer.InstallPath("Tavrin"));
        {
            // The inner TempSettings, given a name, redirects the profile file again and makes a
            // program folder whose path ends in that name.
            TempSettings inner("Other");
            EXPECT_EQ(ProfileStore("Lumbra").FileName(), inner.ProfilePath("Lumbra"));
            EXPECT_TRUE(QDir(inner.ProgramFolderPath()).exists());
            EXPECT_EQ(ProgramFolder(), inner.ProgramFolderPath());
            EXPECT_TRUE(inner.ProgramFolderPath().endsWith("/Other/"));
        }
        // Ending the inner one brings back the outer redirection and the outer profile name.
        EXPECT_EQ(ProfileStore("Lumbra").FileName(), outerFile);
        EXPECT_EQ(CurrentProfileName(), "Outer");
    }
    EXPECT_EQ(ProfileStore("Lumbra").FileName(), before);
    EXPECT_EQ(CurrentProfileName(), "Before");
    // The global name is emptied so later tests start without one.
    SetCurrentProfileName({});
}

} // namespace
