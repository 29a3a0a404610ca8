// File names from outside are the system's: a leading colon is part of a name.
#include "LocalPath.h"

#include <QDir>
#include <gtest/gtest.h>

// Each case checks two things: Absolute against a folder, compared after cleanPath, and
// IsAbsolute, which holds only for names starting with a slash. A leading colon or backslash
// leaves a name relative.
TEST(LocalPath, ANameIsAbsoluteOnlyFromTheRoot)
{
    struct Case {
        const char* name;
        bool absolute;
        const char* folder;
        const char* full; // '@' stands for the current folder
    };
    const Case cases[] = {
        {"/a/b.v1k", true, "/x", "/a/b.v1k"},   {"/a/../b//c.v1k", true, "/x", "/b/c.v1k"},
        {"b.v1k", false, "/x", "/x/b.v1k"},     {":b.v1k", false, "/x", "/x/:b.v1k"},
        {":/b.v1k", false, "/x", "/x/:/b.v1k"}, {":y/../../b.v1k", false, "/x/z", "/x/b.v1k"},
        {"b.v1k", false, "/", "/b.v1k"},        {"b.v1k", false, ":x", "@/:x/b.v1k"},
        {"\\b.v1k", false, "/x", "/x/\\b.v1k"}, {"", false, "/x", ""},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        QString expected = QString::fromUtf8(c.full);
        // Replacing '@' with the working folder lets the relative ":x" folder case expect
        // currentPath plus "/:x/b.v1k". The empty name expects an empty result.
        expected.replace(QLatin1Char('@'), QDir::currentPath());
        EXPECT_EQ(LocalPath::Absolute(name, QString::fromUtf8(c.folder)), QDir::cleanPath(expected))
            << c.name;
        EXPECT_EQ(LocalPath::IsAbsolute(name), c.absolute) << c.name;
    }
    // With no folder given, the current folder is the base, and the colon stays part of the file
    // name.
    EXPECT_EQ(LocalPath::Absolute(QStringLiteral(":b.v1k")), QDir::currentPath() + QStringLiteral("/:b.v1k"));
}

TEST(LocalPath, ANameStaysInsideUnlessAbsoluteOrClimbing)
{
    struct Case {
        const char* name;
        bool inside;
    };
    // Any ".." component makes a name outside, even "a/../b.so", which would end inside once
    // cleaned. "..b" and "b..so" are plain names.
    const Case cases[] = {
        {"", true},           {"b.so", true},     {"a/b.so", true},
        {":b.so", true},      {":/b.so", true},   {"..b/b..so", true},
        {"a/./b.so", true},   {"..\\b.so", true}, // a backslash is part of a name here
        {"/b.so", false},     {"..", false},      {"../b.so", false},
        {"a/../b.so", false}, {"a/..", false},    {":a/../../b.so", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalPath::StaysInside(QString::fromUtf8(c.name)), c.inside) << c.name;
}

TEST(LocalPath, ANameJoinsItsFolderAsWritten)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // Join keeps the name as written: "a/../b" is not cleaned and a folder's trailing slash is not
    // doubled. An absolute name replaces the folder, and an empty side yields the other.
    const Case cases[] = {
        {"/x", "b.v2m", "/x/b.v2m"},
        {"/x/", "b.v2m", "/x/b.v2m"},
        {"/x", ":b.v2m", "/x/:b.v2m"},
        {"/x", "a/../b", "/x/a/../b"},
        {"/x", "/a/b", "/a/b"},
        {"", "b", "b"},
        {"/x", "", "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalPath::Join(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.joined))
            << c.folder << " " << c.name;
}
