// The settings-file objects: where the file is, what a value reads, the profile's
// stand-in value while the import switch is on, and what a value object writes back.
#include "settings/SettingsFile.h"
#include "messages/EnglishTexts.h"
#include "SettingsStores.h"
#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every test gets a settings folder of its own inside the temporary root, with "Lumbra" as the
// current profile and the import switch reset. The switch is read once and then kept, so without a
// reset in SetUp and again in TearDown one test's value would carry into the next.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        SetCurrentProfileName(QStringLiteral("Lumbra"));
        CSettingsFileImportSwitch::Reset();
        m_folder = m_temp.Root() + QStringLiteral("/settings");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        SetSettingsFolder(m_folder);
    }
    void TearDown() override
    {
        // Clears the folder again so that later tests in the same process do not point at this
        // test's temporary root.
        SetSettingsFolder({});
        CSettingsFileImportSwitch::Reset();
    }

    QString FilePath() const { return m_folder + QStringLiteral("/Settings.ini"); }
    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray ReadFile() const
    {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteProfile(const QByteArray& bytes) const { ASSERT_TRUE(m_temp.WriteProfile("Lumbra", bytes)); }

    // Builds a new read-only object on each call, so every Read goes back to the file and, when
    // the value is empty, to the switch and the profile.
    QString Read(const char* key = "UpdateCheckURL") const
    {
        return CSettingsFileString("Settings", "App", key, true).Value();
    }

    TempSettings m_temp;
    QString m_folder;
};

TEST_F(SettingsFileTest, ReadsTheFileAndCutsTheValueAsItsBufferWould)
{
    const QByteArray longValue(2000, 'x');
    WriteFile("[App]\nUpdateCheckURL=https://file.example/\nLong=" + longValue + "\n");
    const CSettingsFileString value("Settings", "App", "UpdateCheckURL", true);
    EXPECT_EQ(value.FilePath(), FilePath());
    EXPECT_EQ(value.Value(), "https://file.example/");
    // 2000 characters are stored but only 1039 come back: the value is cut to that length, not
    // rejected.
    EXPECT_EQ(Read("Long"), QString(1039, QLatin1Char('x')));
    EXPECT_EQ(Read("Missing"), "");
}

TEST_F(SettingsFileTest, TheProfileStandsInForAnEmptyValueWhileTheSwitchIsOn)
{
    WriteFile("[App]\nUpdateCheckURL=\n");
    // The switch is read once, on first use: 1 when missing.
    WriteProfile("[Settings]\nUpdateCheckURL=https://profile.example/\n");
    // With no ShouldImport key the switch reads as 1, so the profile's value stands in for the
    // file's empty one.
    EXPECT_EQ(CSettingsFileImportSwitch::Value(), 1);
    EXPECT_EQ(Read(), "https://profile.example/");
    WriteProfile("[Settings]\nShouldImport=0\nUpdateCheckURL=https://profile.example/\n");
    // The profile now stores 0, but the switch keeps the 1 it read first, so the profile still
    // stands in.
    EXPECT_EQ(Read(), "https://profile.example/") << "read once";

    // After the reset the switch reads the stored 0 and the empty value of the file stays empty.
    CSettingsFileImportSwitch::Reset();
    EXPECT_EQ(Read(), "");
    // A value of the file wins over the profile's.
    CSettingsFileImportSwitch::Reset();
    WriteProfile("[Settings]\nUpdateCheckURL=https://profile.example/\n");
    WriteFile("[App]\nUpdateCheckURL=https://file.example/\n");
    EXPECT_EQ(Read(), "https://file.example/");
}

TEST_F(SettingsFileTest, TheSwitchIsWrittenBackAsZeroAtExitOnlyWhenItWasOn)
{
    // Three cases: no key and 5 both read as on and get 0 written at exit, while 0 leaves the
    // profile byte for byte as it was.
    for (const char* stored : {"", "ShouldImport=5\n", "ShouldImport=0\n"}) {
        SCOPED_TRACE(stored);
        WriteProfile(QByteArray("[Settings]\n") + stored);
        CSettingsFileImportSwitch::Reset();
        const int read = CSettingsFileImportSwitch::Value();
        // The profile in force when it was read is the one written, whatever is current
        // at exit.
        SetCurrentProfileName(QStringLiteral("Other"));
        // Runs while "Other" is current: the write must go to "Lumbra", the profile in force at
        // the read, and "Other" must stay empty.
        CSettingsFileImportSwitch::ReleaseAtExit();
        SetCurrentProfileName(QStringLiteral("Lumbra"));
        const QByteArray after = m_temp.ReadProfile("Lumbra");
        if (read != 0)
            EXPECT_TRUE(after.contains("ShouldImport=0")) << after.toStdString();
        else
            EXPECT_EQ(after, QByteArray("[Settings]\n") + stored);
        EXPECT_TRUE(m_temp.ReadProfile("Other").isEmpty());
    }
    // Never used: nothing written.
    WriteProfile("[Settings]\n");
    CSettingsFileImportSwitch::ReleaseAtExit();
    EXPECT_EQ(m_temp.ReadProfile("Lumbra"), "[Settings]\n");
}

TEST_F(SettingsFileTest, AValueObjectWritesBackUnlessReadOnly)
{
    // CRLF line ends and a comment line check that a write-back changes only the value's own line.
    WriteFile("; kept\r\n[App]\r\nUpdateCheckURL=old\r\nOther=1\r\n");
    {
        // Writes happen as the object is destroyed at the end of its block; the true argument
        // makes it read-only, so the assignment is dropped.
        CSettingsFileString value("Settings", "App", "UpdateCheckURL", true);
        value.ValueRef() = QStringLiteral("changed");
    }
    EXPECT_EQ(ReadFile(), "; kept\r\n[App]\r\nUpdateCheckURL=old\r\nOther=1\r\n");
    {
        CSettingsFileString value("Settings", "App", "UpdateCheckURL", false);
        value.ValueRef() = QStringLiteral("new");
    }
    EXPECT_EQ(ReadFile(), "; kept\r\n[App]\r\nUpdateCheckURL=new\r\nOther=1\r\n");
    // A line break would add keys: nothing is written.
    {
        CSettingsFileString value("Settings", "App", "UpdateCheckURL", false);
        // A value containing CR LF is refused as a whole rather than escaped, and the file stays
        // as it was.
        value.ValueRef() = QStringLiteral("x\r\nInjected=1");
    }
    EXPECT_EQ(ReadFile(), "; kept\r\n[App]\r\nUpdateCheckURL=new\r\nOther=1\r\n");
    // A read-only object on a missing file makes none.
    QFile::remove(FilePath());
    {
        CSettingsFileString value("Settings", "App", "UpdateCheckURL", true);
    }
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(SettingsFileTest, WithoutAFolderThereIsNoFile)
{
    // With no folder set, FilePath is empty, Value falls back to the profile, and the write-back
    // goes nowhere: neither to the root nor to the current directory.
    SetSettingsFolder({});
    WriteProfile("[Settings]\nUpdateCheckURL=from profile\n");
    {
        CSettingsFileString value("Settings", "App", "UpdateCheckURL", false);
        EXPECT_TRUE(value.FilePath().isEmpty());
        EXPECT_EQ(value.Value(), "from profile");
        value.ValueRef() = QStringLiteral("nowhere");
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/Settings.ini")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Settings.ini"))));
}

TEST(ResourceTextTest, IsCutAt2047UnitsWithoutSplittingAPair)
{
    // One code point stored as two UTF-16 units, a surrogate pair.
    const QString pair = QStringLiteral("\U0001F600");
    const ResourceText texts[] = {
        {kStringTable, 1, "short"},
    };
    ResourceModule::SetBuiltIn(texts);
    EXPECT_EQ(LoadResourceText(1), "short");
    // 2046 units, then a pair across the cut.
    const QByteArray longText = QByteArray(2046, 'a') + pair.toUtf8() + "tail";
    const ResourceText longTexts[] = {{kStringTable, 2, longText.constData()}};
    ResourceModule::SetBuiltIn(longTexts);
    EXPECT_EQ(LoadResourceText(2), QString(2046, QLatin1Char('a')));
    // 2045 units plus the pair's two make exactly 2047, so the pair is kept and only the tail is
    // cut.
    const QByteArray exact = QByteArray(2045, 'a') + pair.toUtf8() + "tail";
    const ResourceText exactTexts[] = {{kStringTable, 3, exact.constData()}};
    ResourceModule::SetBuiltIn(exactTexts);
    EXPECT_EQ(LoadResourceText(3), QString(2045, QLatin1Char('a')) + pair);
    // Puts the English table back, since SetBuiltIn replaced the texts for the rest of the
    // process.
    InstallEnglishTexts();
}

} // namespace
