// Every refusal the host can meet, with its result code and, for a failed create, the
// error notice that comes first.
#include "EngineTestSupport.h"

#include "RomImage.h"

namespace {

using namespace enginetest;

// Fixture with nothing added, used for result-code tests.
class engine_Results : public EngineFixture {};

// Each case breaks one input of create. Create answers PROJECT_NOT_OPENED (3) after a single
// EMULATOR_ERROR notice on task 0 that names the broken item.
TEST_F(engine_Results, CreateFailuresNoticeTheCauseThenAnswerThree)
{
    // cause and error are the numbers the notice must carry, and infoPart is text the notice's
    // info must contain.
    struct Case {
        const char* name;
        std::function<void(engine_Results&)> damage;
        int32_t cause;
        int32_t error;
        const char* infoPart;
    };
    const Case cases[] = {
        {"project missing", [](engine_Results& t) { QFile::remove(t.ProjectFile()); }, 1, 20, "TM214.dlp"},
        {"project unreadable",
         [](engine_Results& t) {
             // A folder with the project's name: the path exists but cannot be read as a file,
             // giving error 25 instead of 20 for a missing file.
             QFile::remove(t.ProjectFile());
             QDir().mkpath(t.ProjectFile());
         },
         1, 25, "TM214.dlp"},
        {"bad format",
         [](engine_Results& t) {
             // A wrong Format value and, below, a BootMs that is not a number both give error 40,
             // with the key's name in the info.
             t.WriteProject({{"Format", "Other 2"}});
         },
         1, 40, "Format"},
        {"bad value",
         [](engine_Results& t) {
             t.WriteProject({{"BootMs", "soon"}});
         },
         1, 40, "BootMs"},
        {"model missing", [](engine_Results& t) { QFile::remove(t.m_data + "/TM214.dlm"); }, 2, 20,
         "TM214.dlm"},
        {"model without ROM",
         [](engine_Results& t) {
             QFile f(t.m_data + "/TM214.dlm");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The model file keeps the ROM section but has no DefaultFile entry, giving cause 3,
             // error 12.
             f.write("[_MemoryROM]\nOther=1\n");
         },
         3, 12, "DefaultFile"},
        {"ROM missing", [](engine_Results& t) { QFile::remove(t.m_data + "/INIT/Qelvo2ROMInit.mem"); }, 2, 20,
         "Qelvo2ROMInit.mem"},
        {"ROM malformed",
         [](engine_Results& t) {
             QFile f(t.m_data + "/INIT/Qelvo2ROMInit.mem");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Seven bytes at offset 200 are overwritten, so the ROM keeps its length but not its
             // contents.
             f.seek(200);
             f.write("garbage");
         },
         2, 40, "Qelvo2ROMInit.mem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Notices from setup are cleared, so exactly one notice must come from this create.
        m_recorder.Clear();
        c.damage(*this);
        EXPECT_EQ(Create(), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED));
        const auto notices = m_recorder.Notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].taskId, 0);
        EXPECT_EQ(notices[0].notice, uint32_t(JRAI_NOTICE_EMULATOR_ERROR));
        EXPECT_EQ(notices[0].cause, c.cause);
        EXPECT_EQ(notices[0].error, c.error);
        EXPECT_NE(notices[0].info.find(c.infoPart), std::string::npos) << notices[0].info;
        // Even a failed create sends its notice from a thread other than the caller's.
        EXPECT_NE(notices[0].thread, std::this_thread::get_id());
    }
}

TEST_F(engine_Results, OperationsRefuseWithTheirCodes)
{
    // Before create, requests, task creation and the INFORAM lock all answer PROJECT_NOT_OPENED.
    EXPECT_EQ(Request(JRAI_TASK_CHECK), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED)) << "no emulator";
    EXPECT_EQ(CreateTask(5), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED));
    EXPECT_EQ(JRAI_LockInfoRamAccess(1), uint32_t(JRAI_RESULT_PROJECT_NOT_OPENED));

    const QByteArray project = ProjectFile().toUtf8();
    JRAI_HANDLE handle = nullptr;
    // A wrong constant in the last-but-one argument is refused with BAD_PARAMETER.
    EXPECT_EQ(JRAI_CreateEmulator("", project.constData(), &Recorder::Callback, m_recorder.ContextFor(0),
                                  &handle, 0x12345678, 0),
              uint32_t(JRAI_RESULT_BAD_PARAMETER));
    ASSERT_EQ(Create(), 0u);
    // With the right constant, a second create while one emulator exists answers TASK_RUNNING.
    EXPECT_EQ(JRAI_CreateEmulator("", project.constData(), &Recorder::Callback, m_recorder.ContextFor(0),
                                  &handle, JRAI_ENGINE_CONSTANT, 0),
              uint32_t(JRAI_RESULT_TASK_RUNNING));
    // DISPLAY is created here so the "create twice" case below finds it already running.
    ASSERT_EQ(CreateTask(2), 0u);

    // A zeroed buffer serves as a request block and, in the last cases, as a handle that is not
    // the emulator's.
    uint8_t block[256] = {};
    struct Case {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t expected;
    };
    const QByteArray missing = (m_dir.path() + "/nowhere").toUtf8();
    const QByteArray sd = m_sd.toUtf8();
    // Task ids 1 to 15 are the known range; of these, 0, terminate (4) and capture (10) cannot be
    // requested. Key rows stop at 15, the press byte must be 0 or 1, and row 15 with column 15 is
    // taken as no key.
    const Case cases[] = {
        {"task not created", [] { return Request(JRAI_TASK_CHECK); }, JRAI_RESULT_TASK_NOT_ACTIVE},
        {"unknown id 16", [] { return Request(16); }, JRAI_RESULT_BAD_PARAMETER},
        {"id 0", [] { return Request(0); }, JRAI_RESULT_BAD_PARAMETER},
        {"terminate task id", [] { return Request(JRAI_TASK_JORNTERMINATE); }, JRAI_RESULT_BAD_PARAMETER},
        {"capture task", [] { return Request(JRAI_TASK_DISPLAYCAPTURE); }, JRAI_RESULT_BAD_PARAMETER},
        {"null block", [] { return JRAI_RequestResidentTask(JRAI_TASK_KEY, nullptr, 0); },
         JRAI_RESULT_BAD_PARAMETER},
        {"flag 2", [&] { return JRAI_RequestResidentTask(JRAI_TASK_KEY, block, 2); },
         JRAI_RESULT_BAD_PARAMETER},
        {"key command 7", [] { return KeyRequest(7); }, JRAI_RESULT_BAD_PARAMETER},
        {"key row 16", [] { return KeyRequest(JRAI_KEY_PRESS, 16, 1, 1); }, JRAI_RESULT_BAD_PARAMETER},
        {"key press byte 2", [] { return KeyRequest(JRAI_KEY_PRESS, 1, 1, 2); }, JRAI_RESULT_BAD_PARAMETER},
        {"key without key is taken", [] { return KeyRequest(JRAI_KEY_PRESS, 0xF, 0xF, 1); },
         JRAI_RESULT_SUCCESS},
        {"non-resident request", [&] { return JRAI_RequestTask(JRAI_TASK_KEY, block, nullptr, nullptr, 0); },
         JRAI_RESULT_BAD_PARAMETER},
        {"create with null callback", [] { return JRAI_CreateResidentTask(5, nullptr, nullptr); },
         JRAI_RESULT_BAD_PARAMETER},
        {"create key task", [this] { return CreateTask(JRAI_TASK_KEY); }, JRAI_RESULT_BAD_PARAMETER},
        {"create twice", [this] { return CreateTask(JRAI_TASK_DISPLAY); }, JRAI_RESULT_TASK_RUNNING},
        {"terminate uncreated", [] { return JRAI_TerminateResidentTask(JRAI_TASK_CHECK); },
         JRAI_RESULT_TASK_NOT_ACTIVE},
        {"RUN without window", [] { return Request(JRAI_TASK_DISPLAY, {JRAI_DISPLAY_RUN}); },
         JRAI_RESULT_NO_WINDOW},
        {"geometry of size 0",
         [] {
             JRAI_DISPLAY_REQUEST r{};
             r.command = JRAI_DISPLAY_GEOMETRY;
             r.width = 0;
             r.height = 64;
             return JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &r, 0);
         },
         JRAI_RESULT_BAD_PARAMETER},
        {"PAINT with unknown DC",
         [] {
             JRAI_DISPLAY_REQUEST r{};
             r.command = JRAI_DISPLAY_PAINT;
             r.width = 128;
             r.height = 64;
             r.dc = 0x7FFFFFF0;
             return JRAI_RequestResidentTask(JRAI_TASK_DISPLAY, &r, 0);
         },
         JRAI_RESULT_BAD_PARAMETER},
        {"foreign lock release", [] { return JRAI_LockInfoRamAccess(0); }, JRAI_RESULT_BAD_PARAMETER},
        {"missing SD folder", [&] { return JRAI_SetSDCardPath(missing.constData()); }, JRAI_RESULT_NOT_FOUND},
        {"empty SD folder", [] { return JRAI_SetSDCardPath(""); }, JRAI_RESULT_NOT_FOUND},
        {"null SD folder", [] { return JRAI_SetSDCardPath(nullptr); }, JRAI_RESULT_BAD_PARAMETER},
        {"SD folder with backslashes",
         [&] { return JRAI_SetSDCardPath(QString::fromUtf8(sd).replace('/', '\\').toUtf8().constData()); },
         JRAI_RESULT_SUCCESS},
        {"wrong handle", [&] { return JRAI_TerminateEmulatorEx(block, JRAI_TERMINATE_SAVE); },
         JRAI_RESULT_BAD_PARAMETER},
        {"wrong handle, no save", [&] { return JRAI_TerminateEmulator(block); }, JRAI_RESULT_BAD_PARAMETER},
    };
    // The cases run in order against one emulator, so they rely on the tasks created above.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;

    // Key-log modes and input outside play.
    ASSERT_EQ(CreateTask(JRAI_TASK_KEYLOGSETUP), 0u);
    ASSERT_EQ(CreateTask(JRAI_TASK_KEYLOGDATAIN), 0u);
    // Mode 3 is not a key-log mode.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {3}), uint32_t(JRAI_RESULT_BAD_PARAMETER));
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), uint32_t(JRAI_RESULT_TASK_NOT_ACTIVE));
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_PLAY}), 0u);
    // Play mode takes effect as soon as the setup request returns, with no wait for idle.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), 0u) << "the logical mode changes at once";
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGSETUP, {JRAI_KEYLOG_RECORD}), 0u);
    // Switching to RECORD ends play, so input is refused again.
    EXPECT_EQ(Request(JRAI_TASK_KEYLOGDATAIN, {k::D1}), uint32_t(JRAI_RESULT_TASK_NOT_ACTIVE));

    // The INFORAM lock is recursive for its owner only.
    EXPECT_EQ(JRAI_LockInfoRamAccess(1), 0u);
    // A second lock by the owner nests, giving depth 2.
    EXPECT_EQ(JRAI_LockInfoRamAccess(1), 0u);
    EXPECT_EQ(jorn::control::InfoRamLock().depth, 2);
    uint32_t foreign = 0;
    // A release from another thread is refused while the test thread holds the lock.
    std::thread([&] { foreign = JRAI_LockInfoRamAccess(0); }).join();
    EXPECT_EQ(foreign, uint32_t(JRAI_RESULT_BAD_PARAMETER));
    EXPECT_EQ(JRAI_LockInfoRamAccess(0), 0u);
    // Two locks need two releases before the lock is free.
    EXPECT_EQ(JRAI_LockInfoRamAccess(0), 0u);
    EXPECT_FALSE(jorn::control::InfoRamLock().held);

    // A terminate with an unknown mode is refused and leaves the emulator running, so the next
    // terminate succeeds and a third finds nothing.
    EXPECT_EQ(Terminate(5), uint32_t(JRAI_RESULT_BAD_PARAMETER)) << "unknown mode";
    EXPECT_EQ(Terminate(), 0u);
    EXPECT_EQ(Terminate(), uint32_t(JRAI_RESULT_BAD_PARAMETER)) << "already gone";
}

TEST_F(engine_Results, OsVersionIsWrittenAtCreate)
{
    ASSERT_EQ(Create(), 0u);
    // With no OSVersion in the project, the default version string is written.
    EXPECT_STREQ(reinterpret_cast<const char*>(InfoRam() + INFORAM_QxOsVersion_raw),
                 jorn::rom::kDefaultOsVersion);
    // Terminated first, so the next create reads the rewritten project.
    ASSERT_EQ(Terminate(), 0u);
    WriteProject({{"OSVersion", std::string(255, '7')}});
    ASSERT_EQ(Create(), 0u);
    // 255 characters plus the terminating NUL fill the 0x100-byte field exactly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(InfoRam() + INFORAM_QxOsVersion_raw)),
              std::string(255, '7'));
}

TEST_F(engine_Results, InjectedFaultsAnswerWithTheirCode)
{
    // The second argument sets injected faults: create fails once with 3, and requests for task 14
    // fail twice with 11.
    WriteProject({}, "Create=3\nRequest.14=11x2\n");
    EXPECT_EQ(Create(), 3u);
    ASSERT_EQ(Create(), 0u) << "the fault had a count of one; the retry succeeds";
    ASSERT_EQ(CreateTask(JRAI_TASK_CHECK), 0u);
    EXPECT_EQ(Request(JRAI_TASK_CHECK), 11u);
    EXPECT_EQ(Request(JRAI_TASK_CHECK), 11u);
    // The third CHECK request succeeds: the count of two is used up.
    EXPECT_EQ(Request(JRAI_TASK_CHECK), 0u);
    // Three terminates will fail with code 11.
    jorn::control::FailNext(jorn::control::Operation::TerminateEmulatorEx, -1, 11, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Terminate(), 11u);
    // The fourth terminate is not faulted and succeeds.
    EXPECT_EQ(Terminate(), 0u);
}

} // namespace
