/*
 * Maps Qt languages to primary language ids through one table and keeps two process-wide overrides
 * as atomics: one for the default id, which UserLanguageCode also follows, and one for the
 * interface id. Each getter returns its override when bit 16 marks it set. Otherwise the default
 * id comes from the system locale, the interface id from the POSIX message-locale variables, and
 * the code from the Qt language.
 */
#include "UserLocale.h"

#include <atomic>
#include <cstdlib>
#include <utility>

namespace {

// The languages the model list's PCLang values are written for.
constexpr std::pair<QLocale::Language, uint16_t> kPrimaryLanguages[] = {
    {QLocale::Chinese, 0x04},    {QLocale::German, 0x07},  {QLocale::English, 0x09},
    {QLocale::Spanish, 0x0A},    {QLocale::French, 0x0C},  {QLocale::Italian, 0x10},
    {QLocale::Japanese, 0x11},   {QLocale::Korean, 0x12},  {QLocale::Dutch, 0x13},
    {QLocale::Portuguese, 0x16}, {QLocale::Russian, 0x19},
};

// Bit 16 marks an override, so that an override of 0 is still one.
constexpr uint32_t kOverrideSet = 0x10000;
// The id sits in the low 16 bits and the set mark in bit 16; a stored 0 means none, so an override
// of LANG_NEUTRAL is stored as 0x10000.
std::atomic<uint32_t> g_override{0};
std::atomic<uint32_t> g_interfaceOverride{0};

} // namespace

uint16_t PrimaryLanguageId(QLocale::Language language)
{
    for (const auto& [qtLanguage, id] : kPrimaryLanguages) {
        if (qtLanguage == language)
            return id;
    }
    return LANG_NEUTRAL;
}

uint16_t UserDefaultLangId()
{
    const uint32_t value = g_override.load();
    if (value & kOverrideSet)
        return uint16_t(value);
    const uint16_t primary = PrimaryLanguageId(QLocale::system().language());
    return primary == LANG_NEUTRAL ? LANG_NEUTRAL : MAKELANGID(primary, SUBLANG_DEFAULT);
}

void SetUserDefaultLangIdOverride(std::optional<uint16_t> langId)
{
    g_override.store(langId ? (kOverrideSet | *langId) : 0);
}

uint16_t LangIdOfLocaleName(QStringView localeName)
{
    qsizetype end = 0;
    // The comparison is case-sensitive: "fr_CA.UTF-8" stops at index 2 and gives French, while
    // "FR" gives English.
    while (end < localeName.size() && localeName[end] != u'_' && localeName[end] != u'.' &&
           localeName[end] != u'@')
        ++end;
    return localeName.first(end) == u"fr" ? kLangIdFrench : kLangIdEnglish;
}

uint16_t UserInterfaceLangId()
{
    const uint32_t value = g_interfaceOverride.load();
    if (value & kOverrideSet)
        return uint16_t(value);
    // The first non-empty variable decides even when it names neither language: LC_ALL=de_DE gives
    // English whatever LANG says.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name && *name)
            return LangIdOfLocaleName(QString::fromLocal8Bit(name));
    }
    return kLangIdEnglish;
}

void SetUserInterfaceLangIdOverride(std::optional<uint16_t> langId)
{
    g_interfaceOverride.store(langId ? (kOverrideSet | *langId) : 0);
}

QString UserLanguageCode()
{
    QLocale::Language language = QLocale::system().language();
    const uint32_t value = g_override.load();
    if (value & kOverrideSet) {
        language = QLocale::AnyLanguage;
        // Only the primary part is matched against the table, so an override of 0x0C0C still gives
        // "fr".
        const uint16_t primary = PRIMARYLANGID(uint16_t(value));
        for (const auto& [qtLanguage, id] : kPrimaryLanguages) {
            if (id == primary)
                language = qtLanguage;
        }
    }
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language, QLocale::ISO639Part1);
    return code.isEmpty() ? QLocale::languageToCode(language) : code;
}
