/*
 * Tests the program-wide log instance that AppDebugLog() returns. While an AppDebugLogOwner is in
 * scope, AppDebugLog() gives a fresh instance built with the start-up values: read mask 0, write
 * bits 0, the debugger as the only target, and a file named CRZ608App.log in the program folder.
 * Owners nest like a stack, and ending one brings back the instance that was current before it.
 * AppLog(category, ...) is checked against a Writer scope around one Log call. The fixture's
 * temporary program folder and captured debugger lines carry every result.
 */
#include "base/AppDebugLog.h"
#include "DebugLogFixture.h"

namespace {

using AppDebugLogTest = DebugLogFixture;

TEST_F(AppDebugLogTest, TheOwnerBuildsTheProgramsInstanceSilentUntilConfigured)
{
    AppDebugLogOwner owner;
    CpxDebugLog& log = AppDebugLog();
    EXPECT_EQ(log.LogFilePath(), PathOf("CRZ608App.log"));

    // Setting the write bits admits nothing yet, because the read mask is still the start-up 0 and
    // no category can pass it.
    log.SetWriteFlag(LOGFLAG_FRAME);
    log.Log("mask still 0\n");
    EXPECT_TRUE(TakeDebuggerLines().empty());

    // The line passes once the mask holds FRAME, because the FRAME bit set above now falls inside
    // it.
    log.SetReadFlag(LOGFLAG_FRAME);
    log.Log("QuerySDCardPath1\n");
    EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{"QuerySDCardPath1\n"});
    EXPECT_FALSE(FileExists()) << "the debugger is the only target until start-up sets one";

    // The debugger line above created no file. Once the file target is set, the line reaches the
    // file with its "\n" written as "\r\n".
    log.SetTarget(LOGTARGET_FILE);
    log.Log("appended\n");
    EXPECT_EQ(FileText(), "appended\r\n");
}

TEST_F(AppDebugLogTest, OwnersNestAndTheOuterInstanceComesBack)
{
    // Outside any owner, AppDebugLog() still returns one stable instance. Its mask is 0, so the
    // line written just below is dropped.
    CpxDebugLog& outside = AppDebugLog();
    EXPECT_EQ(&AppDebugLog(), &outside);
    outside.SetWriteFlag(LOGFLAG_FRAME);
    outside.Log("outside every owner\n");
    EXPECT_TRUE(TakeDebuggerLines().empty());
    {
        AppDebugLogOwner outer;
        CpxDebugLog& outerLog = AppDebugLog();
        EXPECT_NE(&outerLog, &outside);
        outerLog.SetReadFlag(LOGFLAG_FRAME);
        outerLog.SetWriteFlag(LOGFLAG_FRAME);
        {
            AppDebugLogOwner inner;
            EXPECT_NE(&AppDebugLog(), &outerLog);
            // The outer instance has FRAME in its write bits, yet the nested owner's instance
            // starts at 0.
            EXPECT_EQ(AppDebugLog().GetWriteFlag(), 0u) << "each owner starts from the start-up values";
        }
        // Ending the inner owner restores the outer instance with its mask and bits unchanged, so
        // its next line passes.
        EXPECT_EQ(&AppDebugLog(), &outerLog);
        AppDebugLog().Log("outer again\n");
        EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{"outer again\n"});
    }
    EXPECT_EQ(&AppDebugLog(), &outside);
}

// One call writes what a Writer scope around one Log writes, and leaves the current bits
// as that scope's end does.
TEST_F(AppDebugLogTest, AppLogWritesWhatAWriterScopeAroundOneLineWritesAndKeepsTheBits)
{
    // mask is the read mask, bits the write bits before the line, category the one given to Writer
    // and AppLog, and written whether one line is expected.
    struct Case {
        const char* name;
        uint32_t mask;
        uint32_t bits;
        uint32_t category;
        bool written;
    };
    // Example, "a category in force admits the line": the Writer ORs FRAME into bits DEVICE, and
    // DEVICE still meets mask DEVICE, so the line passes even though FRAME is not in the mask.
    const Case cases[] = {
        {"the category alone is in the mask", LOGFLAG_FRAME, 0, LOGFLAG_FRAME, true},
        {"the bits already hold the category", LOGFLAG_FRAME, LOGFLAG_FRAME, LOGFLAG_FRAME, true},
        {"a category in force admits the line", LOGFLAG_DEVICE, LOGFLAG_DEVICE, LOGFLAG_FRAME, true},
        {"neither is in the mask", LOGFLAG_DEVICE, LOGFLAG_ENGINECALL, LOGFLAG_FRAME, false},
        {"one of two categories is in the mask", LOGFLAG_KEYREQUEST, 0,
         LOGFLAG_ENGINECALL | LOGFLAG_KEYREQUEST, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each case keeps an earlier case's mask and bits from leaking into the
        // next.
        AppDebugLogOwner owner;
        CpxDebugLog& log = AppDebugLog();
        log.SetReadFlag(c.mask);
        log.SetWriteFlag(c.bits);
        {
            CpxDebugLog::Writer writer(log, c.category);
            log.Log("Skin dll [%s] %d\n", "lib%s.so", 7);
        }
        const std::vector<std::string> scoped = TakeDebuggerLines();
        EXPECT_EQ(scoped.size(), c.written ? 1u : 0u);

        // The same category and arguments go through AppLog. It must give exactly the Writer
        // scope's lines and leave the write bits as they were before.
        AppLog(c.category, "Skin dll [%s] %d\n", "lib%s.so", 7);
        EXPECT_EQ(TakeDebuggerLines(), scoped);
        EXPECT_EQ(log.GetWriteFlag(), c.bits);
    }
}

} // namespace
