// The command line as start-up reads it.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row per command line, with the expected restart process id, the name from the n switch and
// the files.
struct Case {
    const char* name;
    QStringList arguments;
    uint32_t restart;
    QString appName;
    QStringList files;
};

// The n switch, lowercase after a dash or slash, takes the rest of its argument as the name, up to
// 255 UTF-8 bytes; a longer name is dropped. waitterminate ignores case and consumes the next
// argument, which gives 0 when it is not a number or exceeds 32 bits. The other switches shown are
// dropped, files keep their order, and the last n wins.
TEST(shell_CommandLine, SwitchesAndFiles)
{
    const QString name255(255, QLatin1Char('x'));
    const QString name256(256, QLatin1Char('x'));
    // "é" is two bytes: 128 of them are 256 bytes though only 128 characters.
    const QString wide128(128, QChar(0xE9));
    const Case cases[] = {
        {"no n", {"a.v1k"}, 0, "", {"a.v1k"}},
        {"slash n without text", {"/n"}, 0, "", {}},
        {"dash n", {"-nX"}, 0, "X", {}},
        {"capital N is no n switch", {"/NX"}, 0, "", {}},
        {"255 bytes kept", {"-n" + name255}, 0, name255, {}},
        {"256 bytes ignored", {"-n" + name256}, 0, "", {}},
        {"256 bytes of UTF-8 ignored", {"-n" + wide128}, 0, "", {}},
        {"restart with a file", {"/WAITTERMINATE", "123", "a.v1k"}, 123, "", {"a.v1k"}},
        {"waitterminate 0", {"-waitterminate", "0", "a.v1k"}, 0, "", {"a.v1k"}},
        {"waitterminate abc is consumed", {"-waitterminate", "abc", "a.v1k"}, 0, "", {"a.v1k"}},
        {"waitterminate last", {"-nT", "-waitterminate"}, 0, "T", {}},
        {"other switches ignored", {"-x", "/q", "-nT", "b.v1k"}, 0, "T", {"b.v1k"}},
        {"several files in order", {"-nT", "a.v1k", "b.v1k", "c.v1k"}, 0, "T", {"a.v1k", "b.v1k", "c.v1k"}},
        {"an absolute path is a file", {"-nT", "/home/user/a.v1k"}, 0, "T", {"/home/user/a.v1k"}},
        {"the last n text wins", {"-nA", "-nB"}, 0, "B", {}},
        {"restart form of the update", {"/waitterminate", "4242", "/nLumbra"}, 4242, "Lumbra", {}},
        {"id beyond 32 bits", {"-waitterminate", "99999999999"}, 0, "", {}},
        {"restart form of the update's second run",
         {"/waitterminate", "4242", "-nLumbra", "-hiddenrun=1"},
         4242,
         "Lumbra",
         {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.restartProcessId, c.restart) << c.name;
        // IsRestarted must agree with a nonzero restart id.
        EXPECT_EQ(line.IsRestarted(), c.restart != 0) << c.name;
        EXPECT_EQ(line.appName, c.appName) << c.name;
        EXPECT_EQ(line.files, c.files) << c.name;
    }
}

// The hiddenrun count must follow = in lowercase and be all digits. 12 is read, but 1234, an empty
// count, trailing letters or a separate argument give 0. The text HiddenRunSwitch builds must read
// back as its number.
TEST(shell_CommandLine, HiddenRunNumber)
{
    const std::pair<QStringList, int> cases[] = {
        {{"-nT"}, 0},
        {{"-hiddenrun=2"}, 2},
        {{"/hiddenrun=1", "-nT"}, 1},
        {{"-hiddenrun=12"}, 12},
        {{"-hiddenrun="}, 0},
        {{"-hiddenrun=x"}, 0},
        {{"-hiddenrun=1x"}, 0},
        {{"-hiddenrun=1234"}, 0},
        {{"-HIDDENRUN=2"}, 0},
        {{"-hiddenrun", "2"}, 0},
    };
    for (const auto& [arguments, number] : cases)
        EXPECT_EQ(ParseCommandLine(arguments).hiddenRunsBefore, number) << arguments.join(' ').toStdString();
    EXPECT_EQ(ParseCommandLine({HiddenRunSwitch(2)}).hiddenRunsBefore, 2);
}

} // namespace
