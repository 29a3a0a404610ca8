// The calculator's file-name rules, the model's texts and the small utilities.
#include "DeviceTestSupport.h"
#include "ProgramFolder.h"

#include <string>

using LumbraFileNames = DeviceFixture;

TEST_F(LumbraFileNames, Rules)
{
    // For each name: whether it is valid at all, whether it counts as a v1 name, and whether it
    // counts as a v1e or v2e name.
    struct Case {
        const char* name;
        bool valid;
        bool v1;
        bool v1eV2e;
    } cases[] = {
        {"ABCDEFGH.v1e", true, true, true},
        {"ABCDEFGHI.v1e", false, false, false}, // 9 before the dot
        {"ABCD.v1ee", false, false, false},     // 4-character extension
        {"ABCDEFGHI", false, false, false},     // 9 without a dot
        {"ABCDEFGH", true, false, false},
        {"A.V2E", true, false, true},
        {"A.v3e", true, false, false},
        {"A.v1", true, true, false},
        {"A.V1x", true, true, false},
        {"A.v", true, false, false},
        {"A.", true, false, false},
        {"A.B.v2e", true, false, true}, // the last dot decides
        {"AB\\C.v1e", false, false, false},
        {"AB/C.v1e", false, false, false},
        {"AB:C.v1e", false, false, false},
        {"AB*C.v1e", false, false, false},
        {"AB?C.v1e", false, false, false},
        {"AB<C.v1e", false, false, false},
        {"AB>C.v1e", false, false, false},
        {"AB|C.v1e", false, false, false},
        {"/", false, false, false},
        // Multi-byte characters count once in the length, but the part before the dot
        // is limited in bytes.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.v1e", true, true, true},            // 4 characters, 8 bytes
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.v1e", false, false, false}, // 10 bytes before the dot
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87\xE6\x9B\xB8", true, false,
         false}, // 5 characters, 15 bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87\xE6\x9B\xB8\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
         "\xE6\x96"
         "\x87",
         false, false, false},                                         // 9 characters
        {"A.\xC3\xA9\xC3\xA9\xC3\xA9", true, false, false},            // a 3-character extension of 6 bytes
        {"\x80\x80\x80\x80\x80\x80\x80\x80\x80", false, false, false}, // stray bytes count one each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device->IsValidFileName(c.name), c.valid) << c.name;
        EXPECT_EQ(device->IsV1FileName(c.name), c.v1) << c.name;
        EXPECT_EQ(device->IsV1eV2eFileName(c.name), c.v1eV2e) << c.name;
    }
    // All three checks return false for a null name instead of failing.
    EXPECT_FALSE(device->IsValidFileName(nullptr));
    EXPECT_FALSE(device->IsV1FileName(nullptr));
    EXPECT_FALSE(device->IsV1eV2eFileName(nullptr));
}

TEST_F(LumbraFileNames, ModelTexts)
{
    // The texts are read through the base CRZDevice interface.
    CRZDevice& d = *device;
    EXPECT_STREQ(d.GetModelName(), "Lumbra");
    // Filters are pairs of label and pattern separated by '|', and the list ends with '||'.
    EXPECT_STREQ(d.GetOpenFilter(),
                 "Lumbra files (*.v1*;*.v2*;*.py*)|*.v1*;*.v2*;*.py*|all files (*.*)|*.*||");
    EXPECT_STREQ(d.GetSaveFilter(), "Lumbra files (*.v1e;*.v2e;*.py)|*.v1e;*.v2e;*.py||");
    EXPECT_STREQ(d.GetDefaultExt(), "v1e");
    EXPECT_STREQ(d.GetNoticeText(), "Lumbra device library for Tavrin.");
    // Small-screen mode starts off and follows SetSmallScreen.
    EXPECT_FALSE(d.IsSmallScreen());
    d.SetSmallScreen(true);
    EXPECT_TRUE(d.IsSmallScreen());
}

TEST_F(LumbraFileNames, QuotedTextAndProgramFolderFile)
{
    // The buffer is filled first, so a stale or missing terminator would make the string checks
    // fail.
    char out[8] = "xxxxxxx";
    // The size counts the terminator: "abc" needs 4, so the size 3 below is refused.
    EXPECT_TRUE(device->CopyQuotedText("\"abc\"", out, 4));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(device->CopyQuotedText("\"a\"", out, 2));
    EXPECT_STREQ(out, "a");
    EXPECT_FALSE(device->CopyQuotedText("\"abc\"", out, 3)) << "no room for the terminator";
    // Empty quotes, a missing quote on either side, a null source or buffer, or a zero size all
    // return false.
    EXPECT_FALSE(device->CopyQuotedText("\"\"", out, 8));
    EXPECT_FALSE(device->CopyQuotedText("\"abc", out, 8));
    EXPECT_FALSE(device->CopyQuotedText("abc\"", out, 8));
    EXPECT_FALSE(device->CopyQuotedText(nullptr, out, 8));
    EXPECT_FALSE(device->CopyQuotedText("\"abc\"", nullptr, 8));
    EXPECT_FALSE(device->CopyQuotedText("\"abc\"", out, 0));

    SetProgramFolderOverride(QStringLiteral("/opt/tavrin/"));
    EXPECT_STREQ(device->GetProgramFolderFile("CRZ608App.log"), "/opt/tavrin/CRZ608App.log");
    // 520 characters with the terminator fit; one more does not, and gives no path.
    const std::string fits(520 - 1 - 12, 'f');
    EXPECT_EQ(std::string(device->GetProgramFolderFile(fits.c_str())), "/opt/tavrin/" + fits);
    // An over-long path gives an empty string, not a null pointer.
    EXPECT_STREQ(device->GetProgramFolderFile((fits + "g").c_str()), "");
    SetProgramFolderOverride(QString());
}
