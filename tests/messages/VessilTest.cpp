#include "MessageTestFixture.h"

#include <QLibrary>
#include <map>
#include <utility>

namespace {

using Key = std::pair<uint32_t, uint32_t>;

std::map<Key, QString> TableOf(std::span<const ResourceText> texts)
{
    std::map<Key, QString> table;
    for (const ResourceText& text : texts)
        table.emplace(Key{text.resource, text.id}, QString::fromUtf8(text.utf8));
    return table;
}

TEST(VessilTest, CarriesEveryEnglishTextWithItsPlaceholders)
{
    QLibrary library(RZ_VESSIL_PATH);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto getTexts =
        reinterpret_cast<GetResourceTextsFunction>(library.resolve(kGetResourceTextsExport));
    ASSERT_NE(getTexts, nullptr);
    size_t count = 0;
    const ResourceText* texts = getTexts(&count);
    ASSERT_NE(texts, nullptr);

    const std::map<Key, QString> french = TableOf(std::span(texts, count));
    EXPECT_EQ(french.size(), count) << "an id appears twice";
    const std::map<Key, QString> english = TableOf(EnglishTexts());

    for (const auto& [key, text] : english) {
        const auto found = french.find(key);
        ASSERT_NE(found, french.end()) << "no French text for id " << key.second;
        EXPECT_EQ(PercentTokens(found->second), PercentTokens(text)) << "id " << key.second;
        EXPECT_EQ(found->second.isEmpty(), text.isEmpty()) << "id " << key.second;
        EXPECT_FALSE(found->second.contains(QChar::ReplacementCharacter)) << "id " << key.second;
    }
    for (const auto& [key, text] : french)
        EXPECT_TRUE(english.count(key)) << "French id " << key.second << " has no English text";
}

} // namespace
