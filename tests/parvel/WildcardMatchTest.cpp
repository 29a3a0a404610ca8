/*
 * Table check of WildcardMatch(pattern, name) as a file search matches names. '*' takes any run,
 * even an empty one, and '?' takes exactly one character however many bytes it spans. Letters
 * match without regard to case, non-ASCII ones too, while bytes that form no character compare as
 * they are. The whole name must match, so "a.mem.bak" fails "*.mem", yet "*.*" takes names with no
 * dot and "TM214.*" takes the bare name.
 */
#include "WildcardMatch.h"

#include <gtest/gtest.h>

TEST(WildcardMatch, FollowsTheFileSearchRules)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "TM214.dlp", true},
        {"*.*", "INIT", true}, // no dot at all
        {"*.*", ".hidden", true},
        {"*.*", "", true},
        {"*", "anything.at.all", true},
        {"*.mem", "Qelvo2ROMInit.mem", true},
        {"*.mem", "QELVO2RAM.MEM", true}, // letter case does not matter
        {"*.mem", "INIT", false},
        {"*.mem", "a.mem.bak", false},
        {"*.so", "libLUMBRA.so", true},
        {"*.so", "libLUMBRA.so.1", false},
        {"lib?.so", "libA.so", true},
        {"lib?.so", "lib.so", false},
        {"lib?.so", "libAB.so", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"TM214.*", "TM214", true}, // "name.*" also takes the name alone
        {"TM214.*", "TM2145", false},
        {"", "", true},
        {"", "a", false},
        {"ÄRGER.TXT", "ärger.txt", true},
        {"?", "é", true},        // one character, however many bytes
        {"\xFF", "\xFE", false}, // stray bytes stay distinct
        {"\xFF", "\xFF", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches)
            << '"' << c.pattern << "\" vs \"" << c.name << '"';
}
