// File names from outside are the system's: a leading colon is part of a name.
#include "LocalPath.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(LocalPath, ANameIsAbsoluteOnlyFromTheRoot)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* absolute;
    };
    const Case cases[] = {
        {"/a/b.v1k", "/x", "/a/b.v1k"},
        {"/a/../b//c.v1k", "/x", "/b/c.v1k"},
        {"b.v1k", "/x", "/x/b.v1k"},
        {":b.v1k", "/x", "/x/:b.v1k"},
        {":/b.v1k", "/x", "/x/:/b.v1k"},
        {":y/../../b.v1k", "/x/z", "/x/b.v1k"},
        {"b.v1k", "/", "/b.v1k"},
        {"b.v1k", ":x", "@/:x/b.v1k"},
        {"", "/x", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QString expected = QString::fromUtf8(c.absolute);
        expected.replace(QLatin1Char('@'), QDir::currentPath());
        EXPECT_EQ(LocalPath::Absolute(name, QString::fromUtf8(c.folder)), QDir::cleanPath(expected))
            << c.name;
        EXPECT_EQ(LocalPath::IsAbsolute(name), name.startsWith(QLatin1Char('/'))) << c.name;
    }
    EXPECT_EQ(LocalPath::Absolute(QStringLiteral(":b.v1k")), QDir::currentPath() + QStringLiteral("/:b.v1k"));
}
