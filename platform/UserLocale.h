#pragma once

// The user's language as the system's language ids express it: a primary language in
// the low 10 bits and a sub-language above (MAKELANGID). The production answer comes
// from the system locale; tests set an id of their own.
#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

inline constexpr uint16_t LANG_NEUTRAL = 0x00;
inline constexpr uint16_t SUBLANG_DEFAULT = 0x01;

constexpr uint16_t MAKELANGID(uint16_t primary, uint16_t sub)
{
    return uint16_t((sub << 10) | primary);
}
constexpr uint16_t PRIMARYLANGID(uint16_t langId)
{
    return uint16_t(langId & 0x3FF);
}

// The primary language id of a Qt language; LANG_NEUTRAL for a language the table does
// not know.
uint16_t PrimaryLanguageId(QLocale::Language language);

// The user's default language id: the override when one is set, else the system
// locale's language with the default sub-language (French gives 0x040C).
uint16_t UserDefaultLangId();

// Empty removes the override.
void SetUserDefaultLangIdOverride(std::optional<uint16_t> langId);

// The language of the user interface, which is English or French. It follows the
// message locale of POSIX: the first non-empty of LC_ALL, LC_MESSAGES and LANG (LANGUAGE
// is not read, and neither is the numeric locale that QLocale::system() follows).
inline constexpr uint16_t kLangIdEnglish = 0x0409;
inline constexpr uint16_t kLangIdFrench = 0x040C;

// French (0x040C) when the name's language, the part before "_", "." or "@", is "fr";
// English (0x0409) for every other name, "C", "POSIX" and the empty one.
uint16_t LangIdOfLocaleName(QStringView localeName);

// The override when one is set, else the environment's message locale.
uint16_t UserInterfaceLangId();

// Empty removes the override.
void SetUserInterfaceLangIdOverride(std::optional<uint16_t> langId);
// The user's language as an ISO 639-1 code: that of the override while one is set (a
// neutral or unknown id gives "en"), else that of the system locale (the "C" locale
// gives "en").
QString UserLanguageCode();
