#include "base/AppDebugLog.h"
#include "DebugLogFixture.h"

namespace {

using AppDebugLogTest = DebugLogFixture;

TEST_F(AppDebugLogTest, TheOwnerBuildsTheProgramsInstanceSilentUntilConfigured)
{
    AppDebugLogOwner owner;
    CpxDebugLog& log = AppDebugLog();
    EXPECT_EQ(log.LogFilePath(), PathOf("CRZ608App.log"));

    log.SetWriteFlag(LOGFLAG_FRAME);
    log.Log("mask still 0\n");
    EXPECT_TRUE(TakeDebuggerLines().empty());

    log.SetReadFlag(LOGFLAG_FRAME);
    log.Log("QuerySDCardPath1\n");
    EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{"QuerySDCardPath1\n"});
    EXPECT_FALSE(FileExists()) << "the debugger is the only target until start-up sets one";

    log.SetTarget(LOGTARGET_FILE);
    log.Log("appended\n");
    EXPECT_EQ(FileText(), "appended\r\n");
}

TEST_F(AppDebugLogTest, OwnersNestAndTheOuterInstanceComesBack)
{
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
            EXPECT_EQ(AppDebugLog().GetWriteFlag(), 0u) << "each owner starts from the start-up values";
        }
        EXPECT_EQ(&AppDebugLog(), &outerLog);
        AppDebugLog().Log("outer again\n");
        EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{"outer again\n"});
    }
    EXPECT_EQ(&AppDebugLog(), &outside);
}

} // namespace
