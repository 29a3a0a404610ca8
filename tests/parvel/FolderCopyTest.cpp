/*
 * Drives CheckAndCopyFile through a table of cases. Each case builds its own source and
 * destination trees in a fresh temporary folder, then calls the copy with a file pattern and the
 * recurse and fail-if-exists flags. It compares the boolean result and runs a check on the
 * destination. Write, Read and Listing are the shared file helpers; Listing turns a tree into
 * sorted relative names so trees compare as plain vectors. After every case the whole temporary
 * root is scanned for leftover ".rzcopy-" names. Two further tests cover the kept mode and
 * modification time, and bad arguments.
 */
#include "Parvel.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Parent folders are made first, so a case can write a deep path in one call; an existing file is
// overwritten.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The open is checked after reading, so a file that cannot be opened compares as "<missing>"
// rather than as empty text.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("<missing>");
}

// Every name below root, "/" after folders, "@" after symbolic links; sorted.
std::vector<std::string> Listing(const fs::path& root)
{
    std::vector<std::string> names;
    // With an error code, a missing root gives an empty list instead of throwing, and
    // increment(ec) ends the loop on any error.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = fs::relative(it->path(), root).string();
        // The link test comes first because is_directory follows a link. Linked folders are not
        // entered by the iterator, so they show only as "name@".
        if (it->is_symlink())
            name += "@";
        else if (it->is_directory())
            name += "/";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// prepare builds the trees, and pattern, recurse and failIfExists go straight to the copy.
// expected is compared with its result, check inspects the trees afterwards, and what labels the
// trace.
struct Case {
    const char* what;
    std::function<void(const fs::path& src, const fs::path& dst)> prepare;
    const char* pattern;
    bool recurse;
    bool failIfExists;
    bool expected;
    std::function<void(const fs::path& src, const fs::path& dst)> check;
};

// The installed tree of the emulator data, with an older user copy beside it.
void InstalledAndUser(const fs::path& src, const fs::path& dst)
{
    // Both trees hold TM214.dlp, so keep and overwrite modes differ on it; Qelvo2RAM.mem exists
    // only in the destination and must survive either mode.
    Write(src / "TM214.dlp", "new project");
    Write(src / "TM214.dlm", "new model");
    Write(src / "INIT" / "Qelvo2ROMInit.mem", "new rom");
    Write(dst / "TM214.dlp", "user project");
    Write(dst / "Qelvo2RAM.mem", "user ram");
}

} // namespace

TEST(CheckAndCopyFile, CopiesTreesAsTheCasesSay)
{
    const Case cases[] = {
        {"an empty source makes the destination with its parents",
         [](auto& src, auto&) { fs::create_directories(src); }, "*.*", true, false, true,
         [](auto&, auto& dst) { EXPECT_EQ(Listing(dst), Names{}); }},
        {"a missing source is no match", [](auto&, auto&) {}, "*.*", true, false, true,
         [](auto&, auto& dst) { EXPECT_TRUE(fs::is_directory(dst)); }},
        {"keep mode leaves existing files and adds new ones", InstalledAndUser, "*.*", true, true, true,
         [](auto&, auto& dst) {
             // Keep mode leaves the user's file as it was but still adds the files and the INIT
             // folder it lacks.
             EXPECT_EQ(Read(dst / "TM214.dlp"), "user project");
             EXPECT_EQ(Read(dst / "TM214.dlm"), "new model");
             EXPECT_EQ(Read(dst / "INIT" / "Qelvo2ROMInit.mem"), "new rom");
             EXPECT_EQ(Read(dst / "Qelvo2RAM.mem"), "user ram");
         }},
        {"overwrite mode replaces existing files", InstalledAndUser, "*.*", true, false, true,
         [](auto&, auto& dst) {
             EXPECT_EQ(Read(dst / "TM214.dlp"), "new project");
             EXPECT_EQ(Read(dst / "Qelvo2RAM.mem"), "user ram");
         }},
        {"*.mem does not enter INIT",
         [](auto& src, auto&) {
             // NODOT has no dot and stays out under "*.mem", and INIT/b.mem is not copied with
             // this pattern either.
             Write(src / "a.mem", "a");
             Write(src / "INIT" / "b.mem", "b");
             Write(src / "NODOT", "c");
         },
         "*.mem", true, false, true, [](auto&, auto& dst) { EXPECT_EQ(Listing(dst), Names{"a.mem"}); }},
        {"*.* enters folders and takes names without a dot",
         [](auto& src, auto&) {
             Write(src / "a.mem", "a");
             Write(src / "INIT" / "b.mem", "b");
             Write(src / "NODOT", "c");
         },
         "*.*", true, false, true,
         [](auto&, auto& dst) {
             EXPECT_EQ(Listing(dst), (Names{"INIT/", "INIT/b.mem", "NODOT", "a.mem"}));
         }},
        {"without recursion folders stay out",
         [](auto& src, auto&) {
             Write(src / "a.mem", "a");
             Write(src / "INIT" / "b.mem", "b");
         },
         "*.*", false, false, true, [](auto&, auto& dst) { EXPECT_EQ(Listing(dst), Names{"a.mem"}); }},
        {"a nested failure ends the copy at once",
         [](auto& src, auto& dst) {
             // Because dst/a/sub is a plain file, copying src/a/sub/file must fail, and the check
             // that dst/b was never made shows the copy went no further.
             Write(src / "a" / "sub" / "file", "1");
             Write(src / "b" / "file", "2");
             Write(dst / "a" / "sub", "a plain file where a folder belongs");
         },
         "*.*", true, false, false, [](auto&, auto& dst) { EXPECT_FALSE(fs::exists(dst / "b")); }},
        {"a folder in a target file's place fails an overwrite",
         [](auto& src, auto& dst) {
             Write(src / "TM214.dlp", "new");
             fs::create_directories(dst / "TM214.dlp");
         },
         "*.*", true, false, false,
         [](auto&, auto& dst) { EXPECT_TRUE(fs::is_directory(dst / "TM214.dlp")); }},
        {"a folder in a target file's place is kept in keep mode",
         [](auto& src, auto& dst) {
             Write(src / "TM214.dlp", "new");
             fs::create_directories(dst / "TM214.dlp");
         },
         "*.*", true, true, true, [](auto&, auto& dst) { EXPECT_TRUE(fs::is_directory(dst / "TM214.dlp")); }},
        {"a destination that is a plain file fails",
         [](auto& src, auto& dst) {
             Write(src / "a", "a");
             // The destination itself is a plain file, and its text must be untouched after the
             // failed call.
             Write(dst, "plain");
         },
         "*.*", true, false, false, [](auto&, auto& dst) { EXPECT_EQ(Read(dst), "plain"); }},
        {"a symbolic link loop ends; linked folders are not followed, linked files are copied",
         [](auto& src, auto&) {
             // The loop link points back at the source itself and out points at a folder beside
             // it. linked-file points at f and must arrive as a copy of f's text.
             Write(src / "f", "f");
             Write(src.parent_path() / "outside" / "secret", "s");
             fs::create_directory_symlink(src, src / "loop");
             fs::create_directory_symlink(src.parent_path() / "outside", src / "out");
             fs::create_symlink(src / "f", src / "linked-file");
         },
         "*.*", true, false, true,
         [](auto&, auto& dst) {
             EXPECT_EQ(Listing(dst), (Names{"f", "linked-file"}));
             EXPECT_EQ(Read(dst / "linked-file"), "f");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own temporary root, removed when dir goes at the end of the
        // iteration.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const fs::path root(dir.path().toStdString());
        const fs::path src = root / "installed" / "EmulatorData";
        // The destination lies several missing folders deep, so the empty-source case shows those
        // parents being made.
        const fs::path dst = root / "user" / "QELVO" / "Lumbra" / "EmulatorData";
        c.prepare(src, dst);
        // The destination comes first and the source second.
        EXPECT_EQ(CheckAndCopyFile(dst.c_str(), src.c_str(), c.pattern, c.recurse, c.failIfExists),
                  c.expected);
        c.check(src, dst);
        // Listing the root covers source, destination and anything beside them, so a leftover
        // temporary copy anywhere under root fails the case.
        for (const std::string& name : Listing(root))
            EXPECT_EQ(name.find(".rzcopy-"), std::string::npos) << "temporary file left: " << name;
    }
}

TEST(CheckAndCopyFile, KeepsModeAndModificationTime)
{
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    Write(root / "src" / "tool", "#!/bin/sh\n");
    // Both a non-default mode and a time 48 hours back are set, so a copy that took fresh values
    // would differ in each.
    fs::permissions(root / "src" / "tool", fs::perms(0750));
    const auto time = fs::last_write_time(root / "src" / "tool") - std::chrono::hours(48);
    fs::last_write_time(root / "src" / "tool", time);

    ASSERT_TRUE(CheckAndCopyFile((root / "dst").c_str(), (root / "src").c_str(), "*.*", true, false));
    EXPECT_EQ(fs::status(root / "dst" / "tool").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::last_write_time(root / "dst" / "tool"), time);
}

TEST(CheckAndCopyFile, BadArgumentsGiveFalse)
{
    // A null or empty destination, a null source and a null pattern each give false.
    EXPECT_FALSE(CheckAndCopyFile(nullptr, "/", "*.*", true, true));
    EXPECT_FALSE(CheckAndCopyFile("", "/", "*.*", true, true));
    EXPECT_FALSE(CheckAndCopyFile("/tmp/x", nullptr, "*.*", true, true));
    EXPECT_FALSE(CheckAndCopyFile("/tmp/x", "/", nullptr, true, true));
}
