/*
 * Loads and saves the installation values and user settings from two tables, so each value's name,
 * group, default and range appear once. The constructors fill every member from the table
 * defaults. ReadRegistry and ReadRomVersion then overwrite whatever the install store holds, and
 * Load and LoadAppProfile each read one profile's user settings, with numbers checked against
 * their range. Save and SaveAppProfile write nothing until the matching load has run.
 * CRZ608_Params joins both parts for the ROM version check and the default language.
 */
#include "settings/RZ608_Params.h"

#include "SettingsStores.h"

#include <variant>

namespace {

// ---------------------------------------------------------------------------------------
// The settings table: one row per value, the one place for its name, section, type,
// default and the rule applied when it is read. Rows are in member order.
// ---------------------------------------------------------------------------------------

// Installation values. They have no rules: whatever the installer wrote is taken.
enum class InstallGroup {
    Version,      // "Version"
    ForDebug,     // "ForDebug", read only when "Version" opens
    ModelVersion, // "<model folder>/Version"
};

// One installation row. The member pointer lets the loops assign through params.*member for any
// row.
struct InstallValue {
    InstallGroup group;
    const char* name;
    int32_t CRZ608_ConstParams::*member;
    int32_t defaultValue;
};

// ForDebug rows are read only when both the Version and ForDebug groups exist, and ModelVersion
// rows only for a non-empty model folder.
const InstallValue kInstallValues[] = {
    {InstallGroup::Version, "Major", &CRZ608_ConstParams::m_nMajor, -1},
    {InstallGroup::Version, "Minor", &CRZ608_ConstParams::m_nMinor, -1},
    {InstallGroup::ModelVersion, "Rom", &CRZ608_ConstParams::m_nRom, 1},
    {InstallGroup::ForDebug, "LogFlagRead", &CRZ608_ConstParams::m_nLogFlagRead, 0},
    {InstallGroup::ForDebug, "LogFlagWrite", &CRZ608_ConstParams::m_nLogFlagWrite, 0},
    {InstallGroup::ForDebug, "LogFlagTarget", &CRZ608_ConstParams::m_nLogFlagTarget, 0},
    {InstallGroup::Version, "ExpressionConversionLanguage",
     &CRZ608_ConstParams::m_nExpressionConversionLanguage, 0},
    {InstallGroup::ForDebug, "ModeFlag", &CRZ608_ConstParams::m_nModeFlag, 0},
};

// User settings.
enum class Profile {
    Model,         // the application's profile, read by Load
    ProgramFolder, // the profile named after the program folder, read by LoadAppProfile
};

using IntMember = int32_t CRZ608_SaveParams::*;
using ColorMember = COLORREF CRZ608_SaveParams::*;
using TextMember = QString CRZ608_SaveParams::*;

// The read rule: a stored number outside [low, high], compared unsigned, becomes the
// default.
struct ValidRange {
    uint32_t low;
    uint32_t high;
    // Inclusive at both ends. kAnyValue admits every value, so rows using it are never reset.
    bool Contains(uint32_t value) const { return value >= low && value <= high; }
};
constexpr ValidRange kAnyValue{0, UINT32_MAX};
// Colours hold 24 bits, so a stored value with any higher bit set falls back to the default.
constexpr ValidRange kColour{0, 0xFFFFFF};

// One user-setting row. The variant's member type decides how the row is read, written and given
// its default. Numbers keep their default as unsigned bits in defaultNumber, and texts keep theirs
// in defaultText.
struct UserSetting {
    Profile profile;
    const char* section;
    const char* name;
    std::variant<IntMember, ColorMember, TextMember> member;
    uint32_t defaultNumber;
    const char* defaultText;
    ValidRange valid;
};

// Int rows go to the Params section. A negative default is kept as its unsigned bits and comes
// back through the int32 cast.
constexpr UserSetting Int(const char* name, IntMember member, int32_t defaultValue,
                          ValidRange valid = kAnyValue, Profile profile = Profile::Model)
{
    return {profile, "Params", name, member, uint32_t(defaultValue), nullptr, valid};
}

// Colour rows use the ColorSetup section and always the 24-bit range.
constexpr UserSetting Colour(const char* name, ColorMember member, COLORREF defaultValue)
{
    return {Profile::Model, "ColorSetup", name, member, defaultValue, nullptr, kColour};
}

// Text rows have no range, so any stored string is taken.
constexpr UserSetting Text(const char* name, TextMember member, const char* defaultValue,
                           Profile profile = Profile::Model)
{
    return {profile, "Params", name, member, 0, defaultValue, kAnyValue};
}

using P = CRZ608_SaveParams;

// For example, a stored PauseAutoReleaseTime of 10 is below 20 and reads as 20. A stored -1
// compares as 4294967295, also fails {20, 1200}, and reads as 20 too.
const UserSetting kUserSettings[] = {
    Int("CaptureLCDOutsideLine", &P::m_nCaptureLCDOutsideLine, 1),
    Int("CaptureLCDBitmapSize", &P::m_nCaptureLCDBitmapSize, 1, {1, 10}),
    Int("DisplayCurrentKey", &P::m_nDisplayCurrentKey, 1),
    Int("DisplayNextKey", &P::m_nDisplayNextKey, 0),
    Int("PauseAutoRelease", &P::m_nPauseAutoRelease, 0),
    Int("PauseAutoReleaseTime", &P::m_nPauseAutoReleaseTime, 20, {20, 1200}),
    Int("PlayingInterval", &P::m_nPlayingInterval, 4, {0, 10}),
    // The main window may store a free screen width here; it is out of range on the
    // next start and reads as the default size.
    Int("LCDSkinSize", &P::m_nLCDSkinSize, 1, {0, 4}),
    Int("KeySkinSize", &P::m_nKeySkinSize, 1, {0, 1}),
    Int("PasteSpecial", &P::m_nPasteSpecial, 0, {0, 1}),
    // Then 0 becomes the installed default: CRZ608_Params::ApplyDefaultLanguage.
    Int("ExpressionConversionLanguage", &P::m_nExpressionConversionLanguage, 0, {0, 100}),
    Int("JpegCompressPercentage", &P::m_nJpegCompressPercentage, 81, {1, 100}),
    Int("UseRomVer", &P::m_nUseRomVer, 0),
    Int("Major", &P::m_nMajor, 0, kAnyValue, Profile::ProgramFolder),
    Int("Minor", &P::m_nMinor, 0, kAnyValue, Profile::ProgramFolder),
    Colour("NormalKey", &P::m_crNormalKey, 0x000000),
    Colour("CurrentKey", &P::m_crCurrentKey, 0xFF00FF),
    Colour("NextKey", &P::m_crNextKey, 0x00FF00),
    Colour("EditBackStop", &P::m_crEditBackStop, 0xFFFFFF),
    Colour("EditBackPlay", &P::m_crEditBackPlay, 0xFFFFFF),
    Colour("EditBackRecord", &P::m_crEditBackRecord, 0xFFFFFF),
    Colour("EditBackStep", &P::m_crEditBackStep, 0xFFFFFF),
    Colour("EditBackPause", &P::m_crEditBackPause, 0xFFFFFF),
    Colour("EditBackReleaseWait", &P::m_crEditBackReleaseWait, 0xFFFFFF),
    Colour("EditBackPauseStep", &P::m_crEditBackPauseStep, 0xFFFFFF),
    Colour("OprtBackStop", &P::m_crOprtBackStop, 0xC8D0D4),
    Colour("OprtBackPlay", &P::m_crOprtBackPlay, 0xFFFFFF),
    Colour("OprtBackRecord", &P::m_crOprtBackRecord, 0xC8D0D4),
    Colour("OprtBackStep", &P::m_crOprtBackStep, 0xFFFFFF),
    Colour("OprtBackPause", &P::m_crOprtBackPause, 0xFFFFFF),
    Colour("OprtBackReleaseWait", &P::m_crOprtBackReleaseWait, 0xFFFFFF),
    Colour("OprtBackPauseStep", &P::m_crOprtBackPauseStep, 0xFFFFFF),
    Text("KeyTopNamePrefix", &P::m_strKeyTopNamePrefix, "["),
    Text("KeyTopNameSuffix", &P::m_strKeyTopNameSuffix, "]"),
    Text("ProjectFileName", &P::m_strProjectFileName, "TM214.dlp"),
    // This default marks a first run for the model choice.
    Text("ModelName", &P::m_strModelName, kRZ608ProductTitle, Profile::ProgramFolder),
    Int("UpdateCheck", &P::m_nUpdateCheck, 1, kAnyValue, Profile::ProgramFolder),
};

// ---------------------------------------------------------------------------------------

QString InstallStoreName(const QString& programFolder)
{
    // An empty program folder falls back to the product title as the store name.
    return programFolder.isEmpty() ? QString::fromLatin1(kRZ608ProductTitle) : programFolder;
}

void ReadInstallGroup(CRZ608_ConstParams& params, const InstallStore& store, InstallGroup group,
                      const QString& groupName)
{
    for (const InstallValue& row : kInstallValues) {
        if (row.group != group)
            continue;
        // A missing value leaves its member as it is.
        if (const auto value = store.ReadDword(groupName, QString::fromLatin1(row.name)))
            params.*row.member = int32_t(*value);
    }
}

// Splits the rows into ForEachSetting's two passes.
bool IsText(const UserSetting& row)
{
    return std::holds_alternative<TextMember>(row.member);
}

// Called only by the constructor; on a read the default comes in through ReadSetting's fallback
// instead.
void ApplyDefault(CRZ608_SaveParams& params, const UserSetting& row)
{
    if (const auto* m = std::get_if<IntMember>(&row.member))
        params.*(*m) = int32_t(row.defaultNumber);
    else if (const auto* c = std::get_if<ColorMember>(&row.member))
        params.*(*c) = row.defaultNumber;
    else
        params.*std::get<TextMember>(row.member) = QString::fromUtf8(row.defaultText);
}

// Texts come back as stored, or as the default when missing. Numbers pass their default to
// GetProfileInt as an int and are then compared unsigned. A stored negative number therefore fails
// every range except kAnyValue.
void ReadSetting(CRZ608_SaveParams& params, const UserSetting& row, const ProfileStore& store)
{
    const QString section = QString::fromLatin1(row.section);
    const QString name = QString::fromLatin1(row.name);
    if (const auto* t = std::get_if<TextMember>(&row.member)) {
        params.*(*t) = store.GetProfileString(section, name, QString::fromUtf8(row.defaultText));
        return;
    }
    uint32_t value = store.GetProfileInt(section, name, int(row.defaultNumber));
    if (!row.valid.Contains(value))
        value = row.defaultNumber;
    if (const auto* m = std::get_if<IntMember>(&row.member))
        params.*(*m) = int32_t(value);
    else
        params.*std::get<ColorMember>(row.member) = value;
}

// Returns the result of this one write, which SaveProfile folds into its overall result.
bool WriteSetting(const CRZ608_SaveParams& params, const UserSetting& row, ProfileStore& store)
{
    const QString section = QString::fromLatin1(row.section);
    const QString name = QString::fromLatin1(row.name);
    if (const auto* t = std::get_if<TextMember>(&row.member))
        return store.WriteProfileString(section, name, params.*(*t));
    if (const auto* m = std::get_if<IntMember>(&row.member))
        return store.WriteProfileInt(section, name, params.*(*m));
    // A colour is written through an int32 cast of its COLORREF value.
    return store.WriteProfileInt(section, name, int32_t(params.*std::get<ColorMember>(row.member)));
}

// Numbers first, then texts: the order in which the values are read and written.
template <class Action> void ForEachSetting(Profile profile, Action&& action)
{
    // Two passes over the table: the first takes the number rows and the second the text rows,
    // each filtered by profile.
    for (bool texts : {false, true}) {
        for (const UserSetting& row : kUserSettings) {
            if (row.profile == profile && IsText(row) == texts)
                action(row);
        }
    }
}

void LoadProfile(CRZ608_SaveParams& params, Profile profile, const QString& name)
{
    // One store per load; every read of the profile goes through it.
    const ProfileStore store(name);
    ForEachSetting(profile, [&](const UserSetting& row) { ReadSetting(params, row, store); });
}

bool SaveProfile(const CRZ608_SaveParams& params, Profile profile, const QString& name)
{
    ProfileStore store(name);
    bool allWritten = true;
    // Every write is attempted even after one failed.
    ForEachSetting(profile, [&](const UserSetting& row) { allWritten &= WriteSetting(params, row, store); });
    // Sync is called before allWritten is checked, so the store is flushed even after a failed
    // write.
    return store.Sync() && allWritten;
}

} // namespace

// --- CRZ608_ConstParams -------------------------------------------------------------------

CRZ608_ConstParams::CRZ608_ConstParams()
{
    // Every installation member starts at its table default (Major and Minor -1, Rom 1), and these
    // values stay when the store lacks them.
    for (const InstallValue& row : kInstallValues)
        this->*row.member = row.defaultValue;
}

void CRZ608_ConstParams::ReadRegistry(const QString& programFolder)
{
    // The update host is read before the Version check, so it is taken even without a Version
    // group.
    const InstallStore store(InstallStoreName(programFolder));
    if (const auto host = store.ReadString(QStringLiteral("Update"), QStringLiteral("Host")))
        m_strUpdateHost = *host;
    // Without the version group the debug group is not tried either.
    if (!store.HasGroup(QStringLiteral("Version")))
        return;
    ReadInstallGroup(*this, store, InstallGroup::Version, QStringLiteral("Version"));
    if (store.HasGroup(QStringLiteral("ForDebug")))
        ReadInstallGroup(*this, store, InstallGroup::ForDebug, QStringLiteral("ForDebug"));
}

void CRZ608_ConstParams::ReadRomVersion(const QString& programFolder, const QString& modelFolder)
{
    // An empty model folder names no key of its own.
    if (modelFolder.isEmpty())
        return;
    const InstallStore store(InstallStoreName(programFolder));
    // A model folder X reads its Rom value from the group X/Version.
    ReadInstallGroup(*this, store, InstallGroup::ModelVersion, modelFolder + QStringLiteral("/Version"));
}

bool CRZ608_ConstParams::GetVersionText(QString& text) const
{
    // Only Major and Minor vary and the other fields are fixed zeros, so 1 and 5 give
    // 01.05.0000.0000.
    text = QString::asprintf("%02d.%02d.%1d%1d00.0%1d%1d0", m_nMajor, m_nMinor, 0, 0, 0, 0);
    return true;
}

// --- CRZ608_SaveParams --------------------------------------------------------------------

CRZ608_SaveParams::CRZ608_SaveParams()
{
    // Defaults come first, so a member the profile lacks keeps its default. Load later overwrites
    // only the Model rows, and LoadAppProfile only the ProgramFolder rows.
    for (const UserSetting& row : kUserSettings)
        ApplyDefault(*this, row);
}

void CRZ608_SaveParams::Load()
{
    LoadProfile(*this, Profile::Model, CurrentProfileName());
    // Marks the profile as read, which Save checks.
    m_bLoaded = true;
}

bool CRZ608_SaveParams::Save()
{
    // Before Load, Save writes nothing and reports failure, so defaults cannot overwrite a profile
    // that was never read.
    if (!m_bLoaded)
        return false;
    return SaveProfile(*this, Profile::Model, CurrentProfileName());
}

void CRZ608_SaveParams::LoadAppProfile(const QString& programFolder)
{
    LoadProfile(*this, Profile::ProgramFolder, programFolder);
    m_bAppProfileLoaded = true;
}

bool CRZ608_SaveParams::SaveAppProfile(const QString& programFolder)
{
    // Like Save, nothing is written until LoadAppProfile has run.
    if (!m_bAppProfileLoaded)
        return false;
    return SaveProfile(*this, Profile::ProgramFolder, programFolder);
}

// --- CRZ608_Params ------------------------------------------------------------------------

bool CRZ608_Params::IsRomUpdateNeeded() const
{
    // Compared unsigned: an installed Rom 3 against a used 1 needs an update. A negative used
    // value counts as very large and never needs one.
    return uint32_t(m_SaveParams.m_nUseRomVer) < uint32_t(m_ConstParams.m_nRom);
}

void CRZ608_Params::SetRomVersionUsed()
{
    // Records the installed ROM as used, so IsRomUpdateNeeded is false until a newer one is
    // installed.
    m_SaveParams.m_nUseRomVer = m_ConstParams.m_nRom;
}

void CRZ608_Params::ApplyDefaultLanguage()
{
    // A stored 0 takes the installed language, which may itself be 0.
    if (m_SaveParams.m_nExpressionConversionLanguage == 0)
        m_SaveParams.m_nExpressionConversionLanguage = m_ConstParams.m_nExpressionConversionLanguage;
}
