// The interface language from the message locale of the environment.
#include "UserLocale.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace {

TEST(UserLocale, LocaleNamesGiveFrenchOnlyForTheFrenchLanguage)
{
    // French only when the language part is exactly a lowercase fr, bare or followed by a
    // territory, an encoding or a modifier; fra, an upper-case FR, C.UTF-8 and the empty name all
    // give English.
    const struct {
        const char* name;
        uint16_t langId;
    } cases[] = {
        {"fr_FR.UTF-8", kLangIdFrench}, {"fr_CA", kLangIdFrench},    {"fr@euro", kLangIdFrench},
        {"fr", kLangIdFrench},          {"fr.UTF-8", kLangIdFrench}, {"en_US.UTF-8", kLangIdEnglish},
        {"de_DE", kLangIdEnglish},      {"C", kLangIdEnglish},       {"POSIX", kLangIdEnglish},
        {"", kLangIdEnglish},           {"fra_FR", kLangIdEnglish},  {"FR_fr", kLangIdEnglish},
        {"C.UTF-8", kLangIdEnglish},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangIdOfLocaleName(QString::fromUtf8(c.name)), c.langId) << c.name;
}

// Sets the three variables for one case and puts the old values back.
class EnvironmentCase {
public:
    // Saves the current value of each of the three variables, then sets those the case gives and
    // unsets the rest, including any name missing from the map.
    explicit EnvironmentCase(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // nullopt records that the variable was unset, so the destructor unsets it again
            // rather than leaving it empty.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            const auto found = values.find(name);
            Set(name, found == values.end() ? std::nullopt : found->second);
        }
    }
    ~EnvironmentCase()
    {
        for (const auto& [name, value] : m_saved)
            Set(name.c_str(), value);
    }

private:
    static void Set(const char* name, const std::optional<std::string>& value)
    {
        // Overwrite 1 replaces an existing value; an empty string is set, not unset, which is how
        // the cases test that empty values are skipped.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(UserLocale, TheFirstNonEmptyMessageVariableDecides)
{
    // Cleared so the environment alone decides in the cases below.
    SetUserInterfaceLangIdOverride(std::nullopt);
    const struct {
        std::optional<std::string> all, messages, lang;
        uint16_t langId;
    } cases[] = {
        {std::nullopt, std::nullopt, "fr_FR.UTF-8", kLangIdFrench},
        {"C", std::nullopt, "fr_FR.UTF-8", kLangIdEnglish},
        {std::nullopt, "fr_CA", "en_US", kLangIdFrench},
        {"", "", "fr_FR", kLangIdFrench}, // empty values are skipped
        {"", std::nullopt, "POSIX", kLangIdEnglish},
        {std::nullopt, std::nullopt, std::nullopt, kLangIdEnglish},
    };
    // LC_ALL comes first, then LC_MESSAGES, then LANG: a C in LC_ALL hides a French LANG, and with
    // all three unset the result is English.
    for (const auto& c : cases) {
        const EnvironmentCase environment({{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}});
        EXPECT_EQ(UserInterfaceLangId(), c.langId)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
    }
    // The override wins over the environment.
    const EnvironmentCase french({{"LANG", std::string("fr_FR.UTF-8")}});
    // Set while LANG names French, so English can only come from the override.
    SetUserInterfaceLangIdOverride(kLangIdEnglish);
    EXPECT_EQ(UserInterfaceLangId(), kLangIdEnglish);
}

} // namespace
