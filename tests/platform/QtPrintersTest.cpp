// Failed comparisons of Qt's strings print as text in every suite, without an include.
#include <QStringList>
#include <gtest/gtest.h>

TEST(QtPrinters, StringsAndTheirListsPrintAsEscapedText)
{
    using ::testing::PrintToString;
    EXPECT_EQ(
        PrintToString(QStringLiteral("A\u00E9\"\\\r\n\t") + QChar(1) + QString::fromUtf8("\xF0\x9F\x98\x80")),
        "\"A\xC3\xA9\\\"\\\\\\r\\n\\t\\x01\xF0\x9F\x98\x80\"");
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("a"), QString()}), "{ \"a\", \"\" }");
    EXPECT_EQ(PrintToString(QChar(u'x')), "\"x\"");
}
