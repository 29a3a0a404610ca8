/*
 * Tests the Windows-1252 and CP932 conversions between byte strings and QString. Every single byte
 * must round trip. Characters without a mapping, and broken surrogates, become one question mark
 * each with the lossy flag set. Bad CP932 input becomes U+FFFD without swallowing the ASCII after
 * it, and conversions must give the same results on several threads at once.
 */
#include "Encodings.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

TEST(Encodings, EveryWindows1252ByteRoundTrips)
{
    // All 256 byte values, so the round trip covers every entry of the mapping.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1252ToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    // Preset to true so the call must clear it.
    bool lossy = true;
    EXPECT_EQ(UnicodeToCp1252(text, &lossy), all);
    EXPECT_FALSE(lossy);

    struct Case {
        uint8_t byte;
        char16_t expected;
    };
    // Bytes with no mapping, such as 0x81, come back as the same code unit, which is what lets the
    // round trip above hold.
    const Case cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(text[c.byte].unicode(), c.expected);
        EXPECT_EQ(Cp1252CharToUnicode(c.byte), c.expected);
    }
}

TEST(Encodings, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    struct Case {
        QString text;
        QByteArray expected;
        bool lossy;
    };
    const Case cases[] = {
        {QStringLiteral("caf\u00E9 \u20AC"), "caf\xE9 \x80", false},
        {QStringLiteral("a\u2192b"), "a?b", true},
        {QStringLiteral("\u0080\u009F"), "??", true}, // C1 controls the table does not give
        {QStringLiteral("x\U0001F600y"), "x?y", true},
        {QString(QChar(0xD800)) + QChar(u'z'), "?z", true},
        {QString(QChar(0xDC00)), "?", true},
        {QString(), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Preset to the opposite of the expected flag so the call must set it either way.
        bool lossy = !c.lossy;
        // A supplementary character and each unpaired surrogate give one question mark, not one
        // per code unit.
        EXPECT_EQ(UnicodeToCp1252(c.text, &lossy), c.expected);
        EXPECT_EQ(lossy, c.lossy);
    }
}

TEST(Encodings, Cp932ToUnicode)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const Case cases[] = {
        {"arrow", "\x81\xA8", QStringLiteral("\u2192")},
        {"theta", "\x83\xC6", QStringLiteral("\u03B8")},
        {"mixed",
         "A\x82\xA0"
         "B\xB1",
         QStringLiteral("A\u3042B\uFF71")},
        {"cut lead byte", "A\x81", QStringLiteral("A\uFFFD")},
        {"lone lead byte only", "\x83", QStringLiteral("\uFFFD")},
        // A lead byte before ASCII does not swallow it.
        {"lead byte before ASCII",
         "\x81\x0A"
         "B",
         QStringLiteral("\uFFFD\nB")},
        {"byte never defined",
         "a\xFF"
         "b",
         QStringLiteral("a\uFFFDb")},
        {"embedded zero", QByteArray("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp932ToUnicode(c.bytes), c.expected);
    }
}

TEST(Encodings, UnicodeToCp932)
{
    bool lossy = true;
    EXPECT_EQ(UnicodeToCp932(QStringLiteral("\u2192\u03B8\u3042A"), &lossy),
              QByteArray("\x81\xA8\x83\xC6\x82\xA0"
                         "A"));
    EXPECT_FALSE(lossy);

    // A character outside the BMP gives one question mark rather than two, and an unmapped BMP
    // character gives one too.
    EXPECT_EQ(UnicodeToCp932(QStringLiteral("a\U0001F600b\u0E01"), &lossy), QByteArray("a?b?"));
    EXPECT_TRUE(lossy);
    // The lossy argument is optional; unpaired surrogates at either end still give one question
    // mark each.
    EXPECT_EQ(UnicodeToCp932(QString(QChar(0xDC00)) + QChar(u'x') + QChar(0xD800)), QByteArray("?x?"));
}

TEST(Encodings, Cp932ConvertsOnManyThreadsAtOnce)
{
    // Two hundred seven-byte blocks and a trailing byte that converts to the single U+FFFD
    // asserted below.
    const QByteArray bytes = QByteArray("\x81\xA8\x83\xC6"
                                        "abc")
                                 .repeated(200) +
                             "\x82";
    const QString expected = Cp932ToUnicode(bytes);
    ASSERT_EQ(expected.count(QChar(0xFFFD)), 1);
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element.
    std::vector<int> failures(4, 0);
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // The first five characters are the arrow, theta and abc of one block, which
                // encode to its first 7 bytes.
                if (Cp932ToUnicode(bytes) != expected || UnicodeToCp932(expected.left(5)) != bytes.left(7))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
