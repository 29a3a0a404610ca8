/*
 * Tests the settings classes. CRZ608_SaveParams holds user settings: Load reads them from the
 * model profile, named Lumbra by SetUp, and LoadAppProfile reads Major, Minor, ModelName and
 * UpdateCheck from the program-folder profile. CRZ608_ConstParams reads installation values
 * through ReadRegistry and ReadRomVersion. CRZ608_Params joins both, resolves the default
 * language, compares ROM versions and saves. TempSettings gives each test its own files. The
 * tables of stored names and member pointers let one loop write any setting by its key and check
 * the member read back.
 */
#include "settings/RZ608_Params.h"
#include "SettingsStores.h"
#include "TempSettings.h"

#include <QDir>
#include <QSettings>
#include <array>
#include <gtest/gtest.h>
#include <map>

namespace {

using P = CRZ608_SaveParams;

// Each colour setting with its name; the defaults are checked in ExpectUserDefaults.
const std::pair<const char*, COLORREF P::*> kColours[] = {
    {"NormalKey", &P::m_crNormalKey},
    {"CurrentKey", &P::m_crCurrentKey},
    {"NextKey", &P::m_crNextKey},
    {"EditBackStop", &P::m_crEditBackStop},
    {"EditBackPlay", &P::m_crEditBackPlay},
    {"EditBackRecord", &P::m_crEditBackRecord},
    {"EditBackStep", &P::m_crEditBackStep},
    {"EditBackPause", &P::m_crEditBackPause},
    {"EditBackReleaseWait", &P::m_crEditBackReleaseWait},
    {"EditBackPauseStep", &P::m_crEditBackPauseStep},
    {"OprtBackStop", &P::m_crOprtBackStop},
    {"OprtBackPlay", &P::m_crOprtBackPlay},
    {"OprtBackRecord", &P::m_crOprtBackRecord},
    {"OprtBackStep", &P::m_crOprtBackStep},
    {"OprtBackPause", &P::m_crOprtBackPause},
    {"OprtBackReleaseWait", &P::m_crOprtBackReleaseWait},
    {"OprtBackPauseStep", &P::m_crOprtBackPauseStep},
};

// The 13 integer settings of the Params group, by stored key. Their count is checked against the
// save test's values and the model file's key count.
const std::map<QString, int32_t P::*> kIntegers = {
    {"CaptureLCDOutsideLine", &P::m_nCaptureLCDOutsideLine},
    {"CaptureLCDBitmapSize", &P::m_nCaptureLCDBitmapSize},
    {"DisplayCurrentKey", &P::m_nDisplayCurrentKey},
    {"DisplayNextKey", &P::m_nDisplayNextKey},
    {"PauseAutoRelease", &P::m_nPauseAutoRelease},
    {"PauseAutoReleaseTime", &P::m_nPauseAutoReleaseTime},
    {"PlayingInterval", &P::m_nPlayingInterval},
    {"LCDSkinSize", &P::m_nLCDSkinSize},
    {"KeySkinSize", &P::m_nKeySkinSize},
    {"PasteSpecial", &P::m_nPasteSpecial},
    {"ExpressionConversionLanguage", &P::m_nExpressionConversionLanguage},
    {"JpegCompressPercentage", &P::m_nJpegCompressPercentage},
    {"UseRomVer", &P::m_nUseRomVer},
};

// What a default-constructed object and a load from empty storage must both give, including the
// program-folder values Major, Minor and ModelName.
void ExpectUserDefaults(const P& p)
{
    EXPECT_EQ(p.m_nCaptureLCDOutsideLine, 1);
    EXPECT_EQ(p.m_nCaptureLCDBitmapSize, 1);
    EXPECT_EQ(p.m_nDisplayCurrentKey, 1);
    EXPECT_EQ(p.m_nDisplayNextKey, 0);
    EXPECT_EQ(p.m_nPauseAutoRelease, 0);
    EXPECT_EQ(p.m_nPauseAutoReleaseTime, 20);
    EXPECT_EQ(p.m_nPlayingInterval, 4);
    EXPECT_EQ(p.m_nLCDSkinSize, 1);
    EXPECT_EQ(p.m_nKeySkinSize, 1);
    EXPECT_EQ(p.m_nPasteSpecial, 0);
    EXPECT_EQ(p.m_nExpressionConversionLanguage, 0);
    EXPECT_EQ(p.m_nJpegCompressPercentage, 81);
    EXPECT_EQ(p.m_nUseRomVer, 0);
    EXPECT_EQ(p.m_nMajor, 0);
    EXPECT_EQ(p.m_nMinor, 0);
    EXPECT_EQ(p.m_crNormalKey, 0x000000u);
    EXPECT_EQ(p.m_crCurrentKey, 0xFF00FFu);
    EXPECT_EQ(p.m_crNextKey, 0x00FF00u);
    // All EditBack colours default to white. They are picked out by name prefix.
    for (const auto& [name, member] : kColours) {
        if (QByteArray(name).startsWith("EditBack"))
            EXPECT_EQ(p.*member, 0xFFFFFFu) << name;
    }
    EXPECT_EQ(p.m_crOprtBackStop, 0xC8D0D4u);
    EXPECT_EQ(p.m_crOprtBackPlay, 0xFFFFFFu);
    EXPECT_EQ(p.m_crOprtBackRecord, 0xC8D0D4u);
    EXPECT_EQ(p.m_crOprtBackStep, 0xFFFFFFu);
    EXPECT_EQ(p.m_crOprtBackPause, 0xFFFFFFu);
    EXPECT_EQ(p.m_crOprtBackReleaseWait, 0xFFFFFFu);
    EXPECT_EQ(p.m_crOprtBackPauseStep, 0xFFFFFFu);
    EXPECT_EQ(p.m_strKeyTopNamePrefix, "[");
    EXPECT_EQ(p.m_strKeyTopNameSuffix, "]");
    EXPECT_EQ(p.m_strProjectFileName, "TM214.dlp");
    EXPECT_EQ(p.m_strModelName, "Tavrin for Lumbra");
    EXPECT_EQ(p.m_nUpdateCheck, 1);
}

// -1 for Major and Minor means no version was read. Rom starts at 1.
void ExpectInstallDefaults(const CRZ608_ConstParams& c)
{
    EXPECT_EQ(c.m_nMajor, -1);
    EXPECT_EQ(c.m_nMinor, -1);
    EXPECT_EQ(c.m_nRom, 1);
    EXPECT_EQ(c.m_nLogFlagRead, 0);
    EXPECT_EQ(c.m_nLogFlagWrite, 0);
    EXPECT_EQ(c.m_nLogFlagTarget, 0);
    EXPECT_EQ(c.m_nExpressionConversionLanguage, 0);
    EXPECT_EQ(c.m_nModeFlag, 0);
}

// QSettings lists the keys as "Group/Key". Sorting makes the comparison independent of file order.
QStringList KeysOf(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    QStringList keys = file.allKeys();
    keys.sort();
    return keys;
}

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.IsValid());
        // Makes Lumbra the model profile that Load and Save use.
        SetCurrentProfileName("Lumbra");
    }

    // An ASSERT here returns only from the helper, so the calling test carries on after a failed
    // write.
    void WriteModelProfile(const QByteArray& text) { ASSERT_TRUE(m_temp.WriteProfile("Lumbra", text)); }
    void WriteInstall(const QByteArray& text) { ASSERT_TRUE(m_temp.WriteInstall("Tavrin", text)); }

    // A new object for each read, so no value from an earlier case carries over.
    P LoadFresh()
    {
        P params;
        params.Load();
        return params;
    }

    TempSettings m_temp;
};

TEST_F(ParamsTest, NothingStoredGivesEveryDefault)
{
    ExpectUserDefaults(P());
    ExpectInstallDefaults(CRZ608_ConstParams());

    // No file at all, then a profile whose sections hold no values.
    for (const QByteArray& text : {QByteArray(), QByteArray("[Params]\n[ColorSetup]\n")}) {
        // QByteArray() is null, so the first round writes no file at all. The second writes two
        // sections with no keys.
        if (!text.isNull())
            WriteModelProfile(text);
        P params;
        params.Load();
        params.LoadAppProfile("Tavrin");
        ExpectUserDefaults(params);
        // The default model name is what marks the first run.
        EXPECT_EQ(params.m_strModelName, QString::fromLatin1(kRZ608ProductTitle));

        CRZ608_ConstParams installed;
        // No installation file is written, so both reads must leave the defaults.
        installed.ReadRegistry("Tavrin");
        installed.ReadRomVersion("Tavrin", "Lumbra");
        ExpectInstallDefaults(installed);
    }
}

TEST_F(ParamsTest, StoredIntegersAreReadWithTheirRules)
{
    struct Case {
        const char* name;
        const char* stored;
        int32_t expected;
    };
    // A value outside its range falls back to the default rather than being clamped; for example,
    // PauseAutoReleaseTime 1201 gives 20, not 1200. The ranges shown are: bitmap size 1 to 10,
    // default 1; release time 20 to 1200, default 20; playing interval 0 to 10, default 4; LCD
    // skin 0 to 4, default 1; key skin up to 1, default 1; paste special up to 1, default 0;
    // language up to 100, default 0; JPEG percentage 1 to 100, default 81.
    const Case cases[] = {
        {"CaptureLCDBitmapSize", "0", 1},
        {"CaptureLCDBitmapSize", "11", 1},
        {"CaptureLCDBitmapSize", "-1", 1},
        {"CaptureLCDBitmapSize", "10", 10},
        {"PauseAutoReleaseTime", "19", 20},
        {"PauseAutoReleaseTime", "20", 20},
        {"PauseAutoReleaseTime", "1200", 1200},
        {"PauseAutoReleaseTime", "1201", 20},
        {"PauseAutoReleaseTime", "-1", 20},
        {"PlayingInterval", "10", 10},
        {"PlayingInterval", "11", 4},
        {"PlayingInterval", "0", 0},
        {"PlayingInterval", "-1", 4},
        {"LCDSkinSize", "4", 4},
        {"LCDSkinSize", "5", 1},
        {"LCDSkinSize", "0", 0},
        {"LCDSkinSize", "-1", 1},
        {"KeySkinSize", "1", 1},
        {"KeySkinSize", "2", 1},
        {"KeySkinSize", "-1", 1},
        {"PasteSpecial", "1", 1},
        {"PasteSpecial", "2", 0},
        {"PasteSpecial", "-1", 0},
        {"ExpressionConversionLanguage", "100", 100},
        {"ExpressionConversionLanguage", "101", 0},
        {"ExpressionConversionLanguage", "-1", 0},
        {"JpegCompressPercentage", "0", 81},
        {"JpegCompressPercentage", "1", 1},
        {"JpegCompressPercentage", "100", 100},
        {"JpegCompressPercentage", "101", 81},
        {"JpegCompressPercentage", "-1", 81},
        // No rule: any 32-bit value is taken, "-1" and "4294967295" alike.
        {"CaptureLCDOutsideLine", "-1", -1},
        {"DisplayCurrentKey", "4294967295", -1},
        {"DisplayNextKey", "7", 7},
        {"PauseAutoRelease", "-2147483648", INT32_MIN},
        {"UseRomVer", "520", 520},
        {"UseRomVer", "-1", -1},
        // Not a number: the default.
        {"UseRomVer", "abc", 0},
        {"JpegCompressPercentage", "50%", 81},
        {"PlayingInterval", "1,2", 4},
        {"DisplayCurrentKey", "", 1},
        {"DisplayCurrentKey", "4294967296", 1},
    };
    for (const Case& c : cases) {
        // Each case writes a file holding only its own key, so every other setting stays at its
        // default.
        WriteModelProfile(QByteArray("[Params]\n") + c.name + "=" + c.stored + "\n");
        const P params = LoadFresh();
        EXPECT_EQ(params.*kIntegers.at(c.name), c.expected) << c.name << "=" << c.stored;
    }
}

TEST_F(ParamsTest, ColourAboveTheColourRangeReadsAsItsDefault)
{
    const P defaults;
    // 16777216 is one above 0xFFFFFF, and -1 is also out of range; both give each colour's
    // default. 16777215 and the hex form 0x123456 are kept.
    for (const auto& [stored, keep] : {std::pair{"16777216", false}, std::pair{"-1", false},
                                       std::pair{"16777215", true}, std::pair{"0x123456", true}}) {
        QByteArray text = "[ColorSetup]\n";
        for (const auto& [name, member] : kColours)
            text += QByteArray(name) + "=" + stored + "\n";
        WriteModelProfile(text);
        const P params = LoadFresh();
        const COLORREF expectedStored = ParseDword(QString::fromLatin1(stored)).value();
        for (const auto& [name, member] : kColours)
            EXPECT_EQ(params.*member, keep ? expectedStored : defaults.*member) << name << "=" << stored;
    }
}

TEST_F(ParamsTest, UserLanguageZeroTakesTheInstalledDefaultAndIsSavedSo)
{
    WriteInstall("[Version]\nMajor=3\nMinor=10\nExpressionConversionLanguage=7\n");
    struct Case {
        const char* stored;
        int32_t expected;
    };
    // Stored 0 and stored 101, which loads as 0 under its range rule, both take the installed
    // language 7. 5 and 100 are kept.
    for (const Case& c : {Case{"0", 7}, Case{"101", 7}, Case{"5", 5}, Case{"100", 100}}) {
        WriteModelProfile(QByteArray("[Params]\nExpressionConversionLanguage=") + c.stored + "\n");
        CRZ608_Params params;
        params.m_ConstParams.ReadRegistry("Tavrin");
        params.m_SaveParams.Load();
        params.ApplyDefaultLanguage();
        EXPECT_EQ(params.m_SaveParams.m_nExpressionConversionLanguage, c.expected) << c.stored;
        ASSERT_TRUE(params.Save());
        // The fallback -5 makes a missing key fail. GetProfileInt returns an unsigned value, hence
        // the cast.
        EXPECT_EQ(ProfileStore("Lumbra").GetProfileInt("Params", "ExpressionConversionLanguage", -5),
                  uint32_t(c.expected))
            << c.stored;
    }
}

TEST_F(ParamsTest, EverySettingSurvivesSaveAndLoad)
{
    P saved;
    saved.Load();
    saved.LoadAppProfile("Tavrin");
    // Every value differs from its default and lies at an edge of its range.
    const std::map<QString, int32_t> integers = {
        {"CaptureLCDOutsideLine", INT32_MIN},
        {"CaptureLCDBitmapSize", 10},
        {"DisplayCurrentKey", 0},
        {"DisplayNextKey", 1},
        {"PauseAutoRelease", 1},
        {"PauseAutoReleaseTime", 1200},
        {"PlayingInterval", 0},
        {"LCDSkinSize", 4},
        {"KeySkinSize", 0},
        {"PasteSpecial", 1},
        {"ExpressionConversionLanguage", 100},
        {"JpegCompressPercentage", 1},
        {"UseRomVer", -1},
    };
    ASSERT_EQ(integers.size(), kIntegers.size());
    for (const auto& [name, value] : integers)
        saved.*kIntegers.at(name) = value;
    // Each colour steps by 0x010101, from 0x020304 for the first to 0x121314 for the seventeenth,
    // so no two are equal.
    COLORREF colour = 0x010203;
    for (const auto& [name, member] : kColours)
        saved.*member = colour += 0x010101;
    // Spaces at both ends, INI-special characters, non-ASCII text, a trailing backslash and an
    // empty name all test how strings are written and read back.
    saved.m_strKeyTopNamePrefix = " <,;#\"@ ";
    saved.m_strKeyTopNameSuffix = "→θ\\";
    saved.m_strProjectFileName = "";
    saved.m_nMajor = 3;
    saved.m_nMinor = 10;
    saved.m_strModelName = "Lumbra, second";
    saved.m_nUpdateCheck = 0;
    // Save writes the model profile and SaveAppProfile the program-folder profile. Both are needed
    // for the key checks below.
    ASSERT_TRUE(saved.Save());
    ASSERT_TRUE(saved.SaveAppProfile("Tavrin"));

    P loaded;
    loaded.Load();
    for (const auto& [name, member] : kIntegers)
        EXPECT_EQ(loaded.*member, saved.*member) << name.toStdString();
    for (const auto& [name, member] : kColours)
        EXPECT_EQ(loaded.*member, saved.*member) << name;
    EXPECT_EQ(loaded.m_strKeyTopNamePrefix, saved.m_strKeyTopNamePrefix);
    EXPECT_EQ(loaded.m_strKeyTopNameSuffix, saved.m_strKeyTopNameSuffix);
    EXPECT_EQ(loaded.m_strProjectFileName, saved.m_strProjectFileName);
    // Load leaves the program-folder profile's values alone...
    EXPECT_EQ(loaded.m_nMajor, 0);
    EXPECT_EQ(loaded.m_strModelName, QString::fromLatin1(kRZ608ProductTitle));
    // ...which LoadAppProfile reads.
    loaded.LoadAppProfile("Tavrin");
    EXPECT_EQ(loaded.m_nMajor, 3);
    EXPECT_EQ(loaded.m_nMinor, 10);
    EXPECT_EQ(loaded.m_strModelName, "Lumbra, second");
    EXPECT_EQ(loaded.m_nUpdateCheck, 0);

    // Each file holds its own values and no others.
    EXPECT_EQ(KeysOf(m_temp.ProfilePath("Tavrin")),
              QStringList({"Params/Major", "Params/Minor", "Params/ModelName", "Params/UpdateCheck"}));
    const QStringList modelKeys = KeysOf(m_temp.ProfilePath("Lumbra"));
    // 13 integers, 17 colours and the prefix, suffix and project file name make 33 keys.
    EXPECT_EQ(modelKeys.size(), int(kIntegers.size() + std::size(kColours) + 3));
    for (const char* absent : {"Params/Major", "Params/Minor", "Params/ModelName", "Params/UpdateCheck"})
        EXPECT_FALSE(modelKeys.contains(absent)) << absent;
}

TEST_F(ParamsTest, SaveKeepsOtherValuesOfTheProfile)
{
    // Groups that Params does not own must survive a Save of the same file.
    WriteModelProfile("[Recent File List]\nFile1=/home/a.v1k\n[Settings]\nShouldImport=0\n");
    P params;
    params.Load();
    ASSERT_TRUE(params.Save());
    const ProfileStore store("Lumbra");
    EXPECT_EQ(store.GetProfileString("Recent File List", "File1"), "/home/a.v1k");
    EXPECT_EQ(store.GetProfileInt("Settings", "ShouldImport", 1), 0u);
}

TEST_F(ParamsTest, SaveFailsWhenTheFileCannotBeWritten)
{
    // A directory at each profile's path makes writing fail. Reading still yields the defaults.
    ASSERT_TRUE(QDir().mkpath(m_temp.ProfilePath("Lumbra")));
    ASSERT_TRUE(QDir().mkpath(m_temp.ProfilePath("Tavrin")));
    CRZ608_Params params;
    params.m_SaveParams.Load();
    params.m_SaveParams.LoadAppProfile("Tavrin");
    ExpectUserDefaults(params.m_SaveParams);
    EXPECT_FALSE(params.Save());
    EXPECT_FALSE(params.m_SaveParams.SaveAppProfile("Tavrin"));
}

TEST_F(ParamsTest, SaveBeforeLoadWritesNothing)
{
    const QByteArray userFile = "[Params]\nJpegCompressPercentage=50\n";
    WriteModelProfile(userFile);
    CRZ608_Params params;
    // Without a load, neither save writes anything, so the user file stays byte for byte and no
    // program-folder file appears.
    EXPECT_FALSE(params.Save());
    EXPECT_FALSE(params.m_SaveParams.SaveAppProfile("Tavrin"));
    EXPECT_EQ(m_temp.ReadProfile("Lumbra"), userFile);
    EXPECT_FALSE(QFile::exists(m_temp.ProfilePath("Tavrin")));

    // Each load opens its own save only.
    params.m_SaveParams.LoadAppProfile("Tavrin");
    // LoadAppProfile enables only SaveAppProfile, so Save still fails.
    EXPECT_FALSE(params.Save());
    EXPECT_EQ(m_temp.ReadProfile("Lumbra"), userFile);
    EXPECT_TRUE(params.m_SaveParams.SaveAppProfile("Tavrin"));

    // After Load, Save succeeds. The stored 50 lies in range and is kept.
    params.m_SaveParams.Load();
    EXPECT_EQ(params.m_SaveParams.m_nJpegCompressPercentage, 50);
    EXPECT_TRUE(params.Save());
}

TEST_F(ParamsTest, InstallationValuesAreReadFromTheirGroups)
{
    struct Case {
        const char* file;
        std::array<int32_t, 7> expected; // Major, Minor, language, read, write, target, mode
    };
    constexpr int32_t K = 55; // what the members held before the read
    // LogFlagWrite=0x10 reads as hex 16, and 4294967295 reads as -1. A [Version] header with no
    // keys counts as missing, so nothing is read. "ten" and an empty value leave their members at
    // K. Group and key names match regardless of case.
    const Case cases[] = {
        {"[Version]\nMajor=3\nMinor=10\nExpressionConversionLanguage=7\n"
         "[ForDebug]\nLogFlagRead=-1\nLogFlagWrite=0x10\nLogFlagTarget=2\nModeFlag=4294967295\n",
         {3, 10, 7, -1, 16, 2, -1}},
        // Without the version group the debug group is not read either.
        {"[ForDebug]\nLogFlagRead=1\nLogFlagWrite=1\nLogFlagTarget=1\nModeFlag=1\n", {K, K, K, K, K, K, K}},
        {"[Version]\n[ForDebug]\nLogFlagRead=1\n", {K, K, K, K, K, K, K}},
        // Missing or non-numeric values leave their members.
        {"[Version]\nMajor=3\nMinor=ten\n[ForDebug]\nLogFlagTarget=3\nModeFlag=\n", {3, K, K, K, K, 3, K}},
        {"[version]\nmajor=4\n[FORDEBUG]\nlogflagread=8\n", {4, K, K, 8, K, K, K}},
        {"", {K, K, K, K, K, K, K}},
    };
    for (const Case& c : cases) {
        WriteInstall(c.file);
        CRZ608_ConstParams installed;
        for (int32_t CRZ608_ConstParams::*m :
             {&CRZ608_ConstParams::m_nMajor, &CRZ608_ConstParams::m_nMinor,
              &CRZ608_ConstParams::m_nExpressionConversionLanguage, &CRZ608_ConstParams::m_nLogFlagRead,
              &CRZ608_ConstParams::m_nLogFlagWrite, &CRZ608_ConstParams::m_nLogFlagTarget,
              &CRZ608_ConstParams::m_nModeFlag})
            installed.*m = K;
        installed.ReadRegistry("Tavrin");
        const std::array<int32_t, 7> got = {
            installed.m_nMajor,       installed.m_nMinor,        installed.m_nExpressionConversionLanguage,
            installed.m_nLogFlagRead, installed.m_nLogFlagWrite, installed.m_nLogFlagTarget,
            installed.m_nModeFlag};
        EXPECT_EQ(got, c.expected) << c.file;
        // ReadRegistry never touches m_nRom, which keeps its initial 1 in every case.
        EXPECT_EQ(installed.m_nRom, 1) << c.file;
    }
}

TEST_F(ParamsTest, EmptyProgramFolderNameReadsTheProductTitlesFile)
{
    // With an empty program folder name, both reads use the file named by kRZ608ProductTitle.
    ASSERT_TRUE(m_temp.WriteInstall(kRZ608ProductTitle, "[Version]\nMajor=2\n[Lumbra/Version]\nRom=6\n"));
    CRZ608_ConstParams installed;
    installed.ReadRegistry("");
    installed.ReadRomVersion("", "Lumbra");
    EXPECT_EQ(installed.m_nMajor, 2);
    EXPECT_EQ(installed.m_nRom, 6);
}

TEST_F(ParamsTest, RomComesFromTheModelsGroupOrStaysOne)
{
    struct Case {
        const char* file;
        const char* model;
        int32_t expected;
    };
    // Rom is read from the Version group under the model name. Writing Version\Rom under [Lumbra]
    // reaches the same key. Another model, another key, a non-numeric value, a top-level Version
    // group, Rom directly under the model or an empty model name all leave 1.
    const Case cases[] = {
        {"[Lumbra/Version]\nRom=3\n", "Lumbra", 3},   {"[Lumbra]\nVersion\\Rom=4\n", "Lumbra", 4},
        {"[Lumbra/Version]\nRom=-1\n", "Lumbra", -1}, {"[Lumbra/Version]\nRom=3\n", "Other", 1},
        {"[Lumbra/Version]\nOther=3\n", "Lumbra", 1}, {"[Lumbra/Version]\nRom=x3\n", "Lumbra", 1},
        {"[Version]\nRom=3\n", "Lumbra", 1},          {"[Version]\nRom=3\n", "", 1},
        {"[Lumbra]\nRom=3\n", "Lumbra", 1},
    };
    for (const Case& c : cases) {
        WriteInstall(c.file);
        CRZ608_ConstParams installed;
        installed.ReadRomVersion("Tavrin", c.model);
        EXPECT_EQ(installed.m_nRom, c.expected) << c.file << " model " << c.model;
        // ReadRomVersion reads no version, so Major keeps its -1.
        EXPECT_EQ(installed.m_nMajor, -1);
    }
}

TEST(VersionText, FormsTwoDigitVersionAndZeros)
{
    struct Case {
        int32_t major;
        int32_t minor;
        const char* expected;
    };
    // Major and minor are zero-padded to at least two digits. Longer numbers and negatives are
    // written as they are, followed by ".0000.0000".
    for (const Case& c : {Case{3, 10, "03.10.0000.0000"}, Case{-1, -1, "-1.-1.0000.0000"},
                          Case{12, 345, "12.345.0000.0000"}, Case{0, 5, "00.05.0000.0000"}}) {
        CRZ608_ConstParams installed;
        installed.m_nMajor = c.major;
        installed.m_nMinor = c.minor;
        QString text = "old";
        EXPECT_TRUE(installed.GetVersionText(text));
        EXPECT_EQ(text, c.expected);
    }
}

TEST(RomUpdate, ComparesUnsigned)
{
    struct Case {
        int32_t used;
        int32_t installed;
        bool needed;
    };
    // The comparison is unsigned, so -1 is the largest value. Used -1 never needs an update, and
    // installed -1 needs one for any other used value; -2 against -1 does as well.
    const Case cases[] = {
        {0, 1, true},  {1, 1, false},   {2, 1, false},  {519, 520, true}, {-1, 5, false},
        {5, -1, true}, {-1, -1, false}, {-2, -1, true}, {0, -1, true},    {-1, 0, false},
    };
    for (const Case& c : cases) {
        CRZ608_Params params;
        params.m_SaveParams.m_nUseRomVer = c.used;
        params.m_ConstParams.m_nRom = c.installed;
        EXPECT_EQ(params.IsRomUpdateNeeded(), c.needed) << c.used << " < " << c.installed;
        // Copies the installed ROM into the used value, after which no update is needed.
        params.SetRomVersionUsed();
        EXPECT_EQ(params.m_SaveParams.m_nUseRomVer, c.installed);
        EXPECT_FALSE(params.IsRomUpdateNeeded());
    }
}

} // namespace
