// The main window's texts: none of them takes an id the program's other texts use, and
// the French module carries every one of them.
#include "EnglishTexts.h"
#include "ResourceModule.h"
#include "mainframe/ShellTexts.h"

#include <QLibrary>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(shell_Texts, IdsAreTheirOwnAndTheFrenchModuleHasThemAll)
{
    std::set<std::pair<uint32_t, uint32_t>> english;
    for (const ResourceText& text : EnglishTexts())
        english.insert({text.resource, text.id});
    std::set<std::pair<uint32_t, uint32_t>> shell;
    for (const ResourceText& text : ShellTexts()) {
        EXPECT_EQ(english.count({text.resource, text.id}), 0u) << text.resource << "/" << text.id;
        EXPECT_TRUE(shell.insert({text.resource, text.id}).second)
            << "twice: " << text.resource << "/" << text.id;
    }

    QLibrary french(QStringLiteral(RZ_VESSIL_PATH));
    ASSERT_TRUE(french.load()) << french.errorString().toStdString();
    const auto get = reinterpret_cast<GetResourceTextsFunction>(french.resolve(kGetResourceTextsExport));
    ASSERT_NE(get, nullptr);
    size_t count = 0;
    const ResourceText* table = get(&count);
    std::set<std::pair<uint32_t, uint32_t>> translated;
    for (size_t i = 0; i < count; ++i)
        translated.insert({table[i].resource, table[i].id});
    for (const auto& key : shell)
        EXPECT_EQ(translated.count(key), 1u) << "no French text for " << key.first << "/" << key.second;
}

} // namespace
