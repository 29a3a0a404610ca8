// The engine bridge: ending the emulator, error notices and their texts, key requests.
#include "EngineHostSupport.h"

#include <cstring>

namespace {

using namespace enginehost;

// Adds nothing to EngineHostTest; it only names this group of tests.
class enginehost_Bridge : public EngineHostTest {};

// Prefixes of the line the wrapper logs for each terminate attempt; the result in hex follows
// them, so counting these counts attempts.
constexpr char kNoSaveLine[] = "JRAI_TerminateEmulatorEx(JRAI_TERMINATE_DIRECT_NO_SAVE) <- 0x";
constexpr char kSaveLine[] = "JRAI_TerminateEmulatorEx(JRAI_TERMINATE_SAVE) <- 0x";

TEST_F(enginehost_Bridge, TerminateMakesThreeAttemptsAndKeepsTheHandleAfterThreeFailures)
{
    // type is what the wrapper's Terminate gets; mode is what the engine last recorded, nullopt
    // when no terminate call succeeded.
    struct Case {
        bool emulator;
        int failures;
        int type;
        bool result;
        bool handleGone;
        size_t attempts;
        std::optional<uint32_t> mode; // as the engine recorded it
    };
    // Type 2 maps to a save and types 1 and 7 to no save; two BUSY failures then a success make 3
    // attempts; three failures give up after 3 attempts and keep the handle.
    const Case cases[] = {
        {false, 0, 1, true, true, 0, std::nullopt},
        {true, 0, 1, true, true, 1, JRAI_TERMINATE_DIRECT_NO_SAVE},
        {true, 0, 2, true, true, 1, JRAI_TERMINATE_SAVE},
        {true, 0, 7, true, true, 1, JRAI_TERMINATE_DIRECT_NO_SAVE}, // only 2 saves
        {true, 2, 1, true, true, 3, JRAI_TERMINATE_DIRECT_NO_SAVE},
        {true, 3, 2, false, false, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "failures " << c.failures << " type " << c.type);
        // Reset per case so calls, log-free counters and pending failures from the previous case
        // do not count here.
        jorn::control::Reset();
        CJRAIWrapper wrapper;
        if (c.emulator)
            ASSERT_TRUE(wrapper.CreateEmulator(0, m_settings.ProgramFolderPath(), ProjectFile()));
        // Taken before terminating; 0 in the case without an emulator.
        const uintptr_t handle = wrapper.m_hEmulator.load();
        // Makes the next c.failures terminate calls fail with BUSY; with 0 nothing is made to
        // fail.
        jorn::control::FailNext(Operation::TerminateEmulatorEx, -1, JRAI_RESULT_BUSY, c.failures);
        const char* line = c.type == 2 ? kSaveLine : kNoSaveLine;
        // The log grows across cases, so each case compares against the count taken before its own
        // call.
        const size_t linesBefore = LogCount(line);

        EXPECT_EQ(wrapper.Terminate(c.type), c.result);

        EXPECT_EQ(wrapper.m_hEmulator.load(), c.handleGone ? 0 : handle);
        EXPECT_EQ(CallsOf(Operation::TerminateEmulatorEx).size(), c.attempts);
        EXPECT_EQ(LogCount(line) - linesBefore, c.attempts);
        EXPECT_EQ(jorn::control::LastTerminateMode(), c.mode);
        // When the handle was kept, a later terminate must still end the emulator, which also
        // leaves the next case without one.
        if (!c.handleGone)
            EXPECT_TRUE(wrapper.Terminate(1));
    }
}

TEST_F(enginehost_Bridge, ErrorNoticesMarkTheSaveErrorUntilTheNextStartRequest)
{
    CJRAIWrapper& wrapper = Wrapper();
    ASSERT_TRUE(wrapper.IsValid());
    ASSERT_TRUE(jorn::control::InjectEmulatorError(1, 20, "TM214.dlp"));
    // First callback on task 0, answered 0.
    EXPECT_EQ(WaitForAnswer(0, 1), 0u);
    EXPECT_FALSE(wrapper.IsValid());
    // Ended, but a save error was reported since the last start request.
    EXPECT_FALSE(wrapper.Terminate(1));
    EXPECT_EQ(wrapper.m_hEmulator.load(), 0u);

    ASSERT_TRUE(wrapper.CreateEmulator(0, m_settings.ProgramFolderPath(), ProjectFile()));
    ASSERT_TRUE(jorn::control::InjectEmulatorError(258, 24, "TM214.dlm"));
    // Cause 258 is answered with SKIP, as in the table of the next test.
    EXPECT_EQ(WaitForAnswer(0, 2), uint32_t(JRAI_RESULT_SKIP));
    EXPECT_FALSE(wrapper.IsValid());
    // A start request clears the save-error mark, so IsValid is true again and logs the cleared
    // flag.
    ASSERT_TRUE(wrapper.StartRequest());
    EXPECT_TRUE(wrapper.IsValid());
    EXPECT_NE(LogText().find("CJRAIWrapper::SetSaveError()<-> 1\n"), std::string::npos);
    EXPECT_NE(LogText().find("CJRAIWrapper::IsValid()<-> m_fSaveError = 0\n"), std::string::npos);
}

TEST_F(enginehost_Bridge, ErrorTextsComeFromBothTablesAndTheEngineTextIsReadWithinItsField)
{
    struct Case {
        int32_t cause;
        int32_t error;
        const char* causeText;
        const char* errorText;
        uint32_t answer;
    };
    // Causes 2 and 257 share a text, as do the unknown causes 7, 256 and -1; only cause 258 is
    // answered SKIP; the error codes 8, 54 and -1 all give the same fallback text.
    const Case cases[] = {
        {1, 0, "Error loading the project file!", "OK", 0},
        {2, 1, "Error loading the model file!", "This device driver file cannot be found!", 0},
        {257, 53, "Error loading the model file!", "Cannot assign a value to this type of variable!", 0},
        {6, 43, "Error saving the workspace file!", "This file is empty!", 0},
        {258, 26, "Error saving the model file!", "Other file error!", JRAI_RESULT_SKIP},
        {7, 8, "Error in emulator!", "Unknown error!", 0},
        {256, 54, "Error in emulator!", "Unknown error!", 0},
        {-1, -1, "Error in emulator!", "Unknown error!", 0},
    };
    CJRAIWrapper wrapper;
    // Exactly one block on the heap, so a read past its end is caught.
    auto block = std::make_unique<JRAI_NOTICE_BLOCK>();
    // The info field is filled to its end with no terminator, so the expected log line holds
    // exactly sizeof the field of 'i' characters.
    std::memset(block->jnbEmulatorError.jneeInfo, 'i', sizeof block->jnbEmulatorError.jneeInfo);
    const std::string info(sizeof block->jnbEmulatorError.jneeInfo, 'i');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        block->jnbEmulatorError.jneeCause = c.cause;
        block->jnbEmulatorError.jneeError = c.error;
        // Offset into the log before this case, so only this case's lines are searched.
        const size_t before = LogText().size();
        EXPECT_EQ(CJRAIWrapper::EmulCallback(JRAI_NOTICE_EMULATOR_ERROR, block.get(), &wrapper), c.answer);
        const std::string lines = LogText().substr(before);
        EXPECT_NE(lines.find(std::string("CJRAIWrapper::EmulErrorDispatch()->\n  ") + c.causeText + "\n  " +
                             c.errorText + "\n  " + info + "\n"),
                  std::string::npos)
            << lines;
        // Every error notice marks the wrapper invalid; the mark is cleared so the next case
        // starts valid.
        EXPECT_FALSE(wrapper.IsValid());
        wrapper.SetSaveError(false);
    }
    // Another notice, or no context: answered 0 and nothing marked.
    EXPECT_EQ(CJRAIWrapper::EmulCallback(4, block.get(), &wrapper), 0u);
    EXPECT_EQ(CJRAIWrapper::EmulCallback(JRAI_NOTICE_EMULATOR_ERROR, block.get(), nullptr), 0u);
    // Neither call at 345 or 346 marked the wrapper, so it is still valid after the loop's last
    // reset.
    EXPECT_TRUE(wrapper.IsValid());
}

TEST_F(enginehost_Bridge, KeyRequestsCarryRowColumnAndPressInTheirBlock)
{
    CJRAIWrapper& wrapper = Wrapper();
    ASSERT_TRUE(wrapper.Key(1, 3, 5));
    ASSERT_TRUE(wrapper.Key(0, 0, 0));
    const auto calls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEY);
    ASSERT_EQ(calls.size(), 2u);
    // In the block only bytes 4, 5 and 6 carry row, column and press; every other byte, the first
    // four included, stays zero.
    std::vector<uint8_t> press(256, 0);
    press[4] = 3;
    press[5] = 5;
    press[6] = 1;
    EXPECT_EQ(calls[0].block, press);
    // The release block is all zeros.
    EXPECT_EQ(calls[1].block, std::vector<uint8_t>(256, 0));
    EXPECT_EQ(calls[0].flag, 0u);
    EXPECT_NE(LogText().find("CJRAIWrapper::Key(1 , 0x03, 0x05)->(TRUE)\n"), std::string::npos);

    // Fails the next key request with BUSY; the log then shows FALSE followed by the result in
    // hex.
    jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_KEY, JRAI_RESULT_BUSY);
    EXPECT_FALSE(wrapper.Key(1, 6, 4));
    EXPECT_NE(LogText().find("CJRAIWrapper::Key(1 , 0x06, 0x04)->(FALSE)[0x0000000b]\n"), std::string::npos);
}

TEST_F(enginehost_Bridge, EachLineIsWrittenUnderItsCategory)
{
    CJRAIWrapper& wrapper = Wrapper();
    ASSERT_TRUE(jorn::control::WaitIdle(5000)); // no engine thread writes meanwhile
    struct Case {
        uint32_t mask;
        bool keyLine;
        bool validLine;
    };
    for (const Case& c : {Case{LOGFLAG_KEYREQUEST, true, false}, Case{LOGFLAG_ENGINECALL, true, false},
                          Case{LOGFLAG_WRAPPER, false, true}, Case{LOGFLAG_FRAME, false, false}}) {
        SCOPED_TRACE(c.mask);
        // Write flag 0 and a single read category: only lines under that category reach the log
        // file.
        AppDebugLog().SetWriteFlag(0);
        AppDebugLog().SetReadFlag(c.mask);
        const size_t before = LogText().size();
        wrapper.Key(0, 0, 0);
        wrapper.IsValid();
        const std::string lines = LogText().substr(before);
        // The key line appears under the key-request and engine-call categories, the IsValid line
        // only under the wrapper category, and neither under the frame category.
        EXPECT_EQ(lines.find("CJRAIWrapper::Key(0 , 0x00, 0x00)->(TRUE)\n") != std::string::npos, c.keyLine);
        EXPECT_EQ(lines.find("CJRAIWrapper::IsValid()<-> m_fSaveError = 0\n") != std::string::npos,
                  c.validLine);
    }
}

TEST_F(enginehost_Bridge, ASecondCreateEmulatorCallsNothingAndKeepsTheFirst)
{
    CJRAIWrapper& wrapper = Wrapper();
    const uintptr_t handle = wrapper.m_hEmulator.load();
    ASSERT_NE(handle, 0u);
    // A second create fails while a handle exists, makes no engine call, keeps the handle and adds
    // no second creation line.
    EXPECT_FALSE(wrapper.CreateEmulator(0, m_settings.ProgramFolderPath(), ProjectFile()));
    EXPECT_EQ(CallsOf(Operation::CreateEmulator).size(), 1u);
    EXPECT_EQ(wrapper.m_hEmulator.load(), handle);
    const std::string line = "JRAI_CreateEmulator( " + m_settings.ProgramFolderPath().toStdString() + " , " +
                             ProjectFile().toStdString() + " , ...)\n";
    EXPECT_EQ(LogCount(line), 1u);
}

} // namespace
