/*
 * Loads the French module with QLibrary, reads its table through the exported GetResourceTexts,
 * and compares it with the English table, keyed by resource and id. The checks cover coverage in
 * both directions and placeholders: "%" tokens as a sorted set and printf conversions in order.
 * They also cover line breaks, tabs, access marks, French spacing before punctuation, and whether
 * the default font can display each character. Further checks cover texts that must stay identical
 * to English and one consistent French name for the key log.
 */
#include "MessageTestFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLibrary>
#include <QRegularExpression>
#include <map>
#include <utility>

namespace {

using Key = std::pair<uint32_t, uint32_t>;

// emplace keeps the first text on a repeated key, so a duplicate shows up as a map smaller than
// the source (checked at 598).
std::map<Key, QString> TableOf(std::span<const ResourceText> texts)
{
    std::map<Key, QString> table;
    for (const ResourceText& text : texts)
        table.emplace(Key{text.resource, text.id}, QString::fromUtf8(text.utf8));
    return table;
}

// The printf conversions of a text, in order: a translation may not move them.
QStringList PrintfConversions(const QString& text)
{
    // Matches flags, width, precision, length and conversion letter, for example "%-5.2ld" or
    // "%s". "%1" does not match, since no conversion letter follows the digit.
    static const QRegularExpression conversion(
        QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]+)?[hlLqjzt]*[diouxXcsp]"));
    QStringList found;
    for (const QRegularExpressionMatch& match : conversion.globalMatch(text))
        found << match.captured();
    return found;
}

// Access-key marks: "&" not doubled.
int AccessMarks(const QString& text)
{
    // "&&" is a literal ampersand and is skipped as a pair, so "Save && &Close" counts 1.
    int marks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&')
            ++i;
        else
            ++marks;
    }
    return marks;
}

class VessilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library path is fixed by the field initializer. A failed load or a missing export
        // stops the test in SetUp.
        ASSERT_TRUE(m_library.load()) << m_library.errorString().toStdString();
        const auto getTexts =
            reinterpret_cast<GetResourceTextsFunction>(m_library.resolve(kGetResourceTextsExport));
        ASSERT_NE(getTexts, nullptr);
        size_t count = 0;
        const ResourceText* texts = getTexts(&count);
        ASSERT_NE(texts, nullptr);
        m_french = TableOf(std::span(texts, count));
        // Equal sizes mean each (resource, id) pair appears in the module exactly once.
        EXPECT_EQ(m_french.size(), count) << "an id appears twice";
        m_english = TableOf(EnglishTexts());
    }

    QLibrary m_library{QStringLiteral(RZ_VESSIL_PATH)};
    std::map<Key, QString> m_french;
    std::map<Key, QString> m_english;
};

TEST_F(VessilTest, CarriesEveryEnglishTextWithItsPlaceholders)
{
    const QFontMetrics metrics(QApplication::font());
    for (const auto& [key, text] : m_english) {
        const auto found = m_french.find(key);
        ASSERT_NE(found, m_french.end()) << "no French text for " << key.first << "/" << key.second;
        const QString& french = found->second;
        const std::string where = std::to_string(key.first) + "/" + std::to_string(key.second) + " \"" +
                                  french.toStdString() + "\"";
        EXPECT_EQ(PercentTokens(french), PercentTokens(text)) << where;
        EXPECT_EQ(PrintfConversions(french), PrintfConversions(text)) << where;
        EXPECT_EQ(french.isEmpty(), text.isEmpty()) << where;
        EXPECT_FALSE(french.contains(QChar::ReplacementCharacter)) << where;
        EXPECT_EQ(french.count(u'\n'), text.count(u'\n')) << where;
        EXPECT_EQ(french.contains(u'\t'), text.contains(u'\t')) << where;
        // A single access mark must stay single. Texts with none or several are not checked.
        if (AccessMarks(text) == 1)
            EXPECT_EQ(AccessMarks(french), 1) << where;
        // French puts a no-break space before these marks, never a plain one.
        for (const char* mark : {" :", " ?", " !", " ;"})
            EXPECT_FALSE(french.contains(QLatin1String(mark))) << where;
        // Characters from U+0020 up must exist in the application's default font, while control
        // characters below it are skipped.
        for (char32_t c : french.toUcs4()) {
            if (c >= 0x20)
                EXPECT_TRUE(metrics.inFontUcs4(uint(c))) << where << " U+" << std::hex << uint32_t(c);
        }
    }
    for (const auto& [key, text] : m_french)
        EXPECT_TRUE(m_english.count(key))
            << "French " << key.first << "/" << key.second << " has no English text";
}

TEST_F(VessilTest, KeepsFileNamesAddressesAndFixedTextsAsTheyAre)
{
    // These string-table ids must read exactly as in English.
    for (uint32_t id : {45006u, 45009u, 45019u, 45020u, 45024u, 57344u, 133u, 134u, 154u})
        EXPECT_EQ(m_french.at({kStringTable, id}), m_english.at({kStringTable, id})) << id;
    // The document strings' file type, its registry name and document name.
    for (uint32_t id : {129u, 130u}) {
        const QStringList french = m_french.at({kStringTable, id}).split(u'\n');
        const QStringList english = m_english.at({kStringTable, id}).split(u'\n');
        // Ids 129 and 130 each split into seven lines. From the fifth line on (index 4), the
        // French and English lines must be identical.
        ASSERT_EQ(french.size(), 7) << id;
        EXPECT_EQ(french.mid(4), english.mid(4)) << id;
    }
}

// The key log has one French name wherever the interface names it: its documents, its
// menu, its bar and its options page.
TEST_F(VessilTest, NamesTheKeyLogOneWay)
{
    const QStringList document = m_french.at({kStringTable, 129}).split(u'\n');
    QStringList names = {document.at(1),
                         document.at(2),
                         m_french.at({kStringTable, 45102}),
                         m_french.at({MenuResource(128), 4}),
                         m_french.at({MenuResource(128), 35064}),
                         m_french.at({DialogResource(130), 0})};
    // Access marks are removed before comparing, so "&Journal de touches" in a menu still matches.
    names.replaceInStrings(QStringLiteral("&"), QString());
    for (const QString& name : names)
        EXPECT_EQ(name, QStringLiteral("Journal de touches"));
    // No French text may use "frappe" in any letter case.
    for (const auto& [key, text] : m_french)
        EXPECT_FALSE(text.contains(QStringLiteral("frappe"), Qt::CaseInsensitive)) << text.toStdString();
}

} // namespace
