// The calculator's memory across runs: RAM images written on a saving terminate, read at
// create, and a cold start whenever they cannot be trusted.
#include "EngineTestSupport.h"

#include "MemoryImage.h"
#include "ProcessProbe.h"
#include "RomImage.h"
#include "SyncWatch.h"
#include "WithoutDacOverride.h"

namespace {

using namespace enginetest;

// Adds two helpers to EngineFixture: Run starts the engine, types keys and terminates in a given
// mode; AnsAfterStart starts again and reads Ans.
class engine_Memory : public EngineFixture {
public:
    void Run(std::initializer_list<uint8_t> keys, uint32_t mode)
    {
        Start();
        Keys(keys);
        // This ASSERT only leaves Run when it fails, so the calling test carries on past it.
        ASSERT_EQ(Terminate(mode), 0u);
        // The engine must record the mode it was actually terminated with.
        EXPECT_EQ(jorn::control::LastTerminateMode(), mode);
    }
    // Starts, reads Ans, then terminates in Terminate's default mode, so nothing this helper does
    // is meant to be kept.
    QString AnsAfterStart()
    {
        Start();
        const QString ans = jorn::control::AnsText();
        EXPECT_EQ(Terminate(), 0u);
        return ans;
    }
};

TEST_F(engine_Memory, OnlyASavingTerminateKeepsTheMemory)
{
    // 7 EXE sets Ans to 7, but a no-save terminate writes no image, so the next start shows Ans
    // "0".
    Run({k::D7, k::Exe}, JRAI_TERMINATE_DIRECT_NO_SAVE);
    EXPECT_FALSE(QFile::exists(m_data + "/Qelvo2RAM.mem"));
    EXPECT_EQ(AnsAfterStart(), "0");

    // The 1 and 2 typed after EXE stay on the input line. A saving terminate writes both images,
    // the RAM image and the CPU image.
    Run({k::D7, k::Exe, k::D1, k::D2}, JRAI_TERMINATE_SAVE);
    EXPECT_TRUE(QFile::exists(m_data + "/Qelvo2RAM.mem"));
    EXPECT_TRUE(QFile::exists(m_data + "/Qelvo2RAMCPU.mem"));
    Start();
    EXPECT_EQ(jorn::control::AnsText(), "7");
    // The images were read back, so this was not a cold start.
    EXPECT_FALSE(jorn::control::BootValuesRead().coldStart);
    // The typed "12" must appear at the start of a screen line below the first.
    EXPECT_TRUE(Screen().contains("\n12")) << "the input line came back too";
}

// Each case saves Ans 8, changes one thing before the next start, and that start must give a cold
// start with Ans "0".
TEST_F(engine_Memory, UntrustworthyImagesGiveAColdStart)
{
    struct Case {
        const char* name;
        std::function<void(engine_Memory&)> change;
    };
    const Case cases[] = {
        {"first start",
         [](engine_Memory& t) {
             // At notice 10, BUSY, the host's CHECK handler sets the first-start flag, which must
             // win over images that are otherwise whole.
             t.m_recorder.SetHandler(JRAI_TASK_CHECK, [&t](uint32_t notice, JRAI_NOTICE_BLOCK*) {
                 if (notice == 10)
                     t.InfoRam()[INFORAM_FirstStart_flag] = 1;
                 return 0u;
             });
         }},
        {"another ROM",
         [](engine_Memory& t) {
             // A ROM with another version replaces the one the images were saved with.
             const auto rom = jorn::rom::Encode({0x02000000, "02.00.0000"});
             QFile f(t.m_data + "/INIT/Qelvo2ROMInit.mem");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(reinterpret_cast<const char*>(rom.data()), qint64(rom.size()));
         }},
        {"corrupt RAM image",
         [](engine_Memory& t) {
             QFile f(t.m_data + "/Qelvo2RAM.mem");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // One byte near the end of the RAM image is overwritten with 0xFF; the file keeps its
             // size.
             f.seek(f.size() - 3);
             f.write("\xFF");
         }},
        {"truncated CPU image",
         [](engine_Memory& t) {
             QFile f(t.m_data + "/Qelvo2RAMCPU.mem");
             // Only the CPU image is cut, by one byte; the RAM image is left whole.
             ASSERT_TRUE(f.resize(f.size() - 1));
         }},
        {"CPU image missing", [](engine_Memory& t) { QFile::remove(t.m_data + "/Qelvo2RAMCPU.mem"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp reset the fixture between cases, so each case begins without the
        // previous case's engine.
        TearDown();
        SetUp();
        // The first case's handler captures the fixture. Clearing it here and after the case keeps
        // it out of the saving run and out of later cases.
        m_recorder.SetHandler(JRAI_TASK_CHECK, nullptr);
        Run({k::D8, k::Exe}, JRAI_TERMINATE_SAVE);
        // The change falls between the saving terminate and the start that reads the images.
        c.change(*this);
        Start();
        EXPECT_EQ(jorn::control::AnsText(), "0");
        EXPECT_TRUE(jorn::control::BootValuesRead().coldStart);
        ASSERT_EQ(Terminate(), 0u);
        m_recorder.SetHandler(JRAI_TASK_CHECK, nullptr);
    }
}

// A run killed while it saved its memory images leaves "<image>.tmp<pid>" beside them. The
// next start removes those of processes that have gone, never those of a live one (another
// instance may be saving), nor files that only look alike.
TEST_F(engine_Memory, AStartRemovesTheTemporaryFilesOfKilledSaves)
{
    // The probe reports only `alive` as a running process, so `gone` counts as a process that has
    // ended.
    const qint64 gone = 4100001, alive = 4100002;
    FunctionProcessProbe probe([&](int64_t pid) { return pid == alive; });
    ScopedProcessProbe scoped(probe);
    const auto name = [&](const char* image, const QString& suffix) {
        return m_data + "/" + image + ".tmp" + suffix;
    };
    // Leftovers of both image names from the ended process: the start must remove these.
    const QStringList left = {name("Qelvo2RAM.mem", QString::number(gone)),
                              name("Qelvo2RAMCPU.mem", QString::number(gone))};
    // These must stay: a live process's file, a non-numeric suffix, an empty suffix, and another
    // file's leftover even though its pid has ended.
    const QStringList kept = {name("Qelvo2RAM.mem", QString::number(alive)), name("Qelvo2RAM.mem", "x1"),
                              name("Qelvo2RAM.mem", ""), m_data + "/Other.mem.tmp" + QString::number(gone)};
    // Each file is created empty; only the names matter.
    for (const QString& file : left + kept)
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)) << file.toStdString();
    // The cleanup happens during this start.
    Start();
    for (const QString& file : left)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(Terminate(), 0u);
}

// Every save removes what earlier saves of the same file left, not only a start: the
// backup file, which no start looks after, included. Those of a live process stay, as do
// files that only look alike; a save that fails leaves nothing of its own.
TEST(engine_MemoryImage, ASaveRemovesWhatKilledSavesOfTheSameFileLeft)
{
    // Drives MemoryImage directly in its own temporary folder, with no engine running.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 gone = 4100001, alive = 4100002;
    FunctionProcessProbe probe([&](int64_t pid) { return pid == alive; });
    ScopedProcessProbe scoped(probe);
    const QString target = dir.filePath("BACKUP.v2m");
    // The same four kinds of leftovers as at start-up, but next to a backup file that no start
    // looks after.
    for (const QString& name : {QString("BACKUP.v2m.tmp%1").arg(gone), QString("BACKUP.v2m.tmp%1").arg(alive),
                                QString("BACKUP.v2m.tmpx"), QString("Other.v2m.tmp%1").arg(gone)})
        ASSERT_TRUE(QFile(dir.filePath(name)).open(QIODevice::WriteOnly)) << name.toStdString();
    // WriteAtomically returns 0 on success.
    EXPECT_EQ(jorn::MemoryImage::WriteAtomically(target, "backup"), 0);
    const auto files = [&] {
        // Hidden entries are listed too, so no leftover can hide; sorting by name fixes the order
        // the expected list must follow.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    // In name order: the new target, the live process's file, the non-numeric suffix and the other
    // file's leftover; only BACKUP.v2m.tmp4100001 is gone.
    const QStringList left = {"BACKUP.v2m", QString("BACKUP.v2m.tmp%1").arg(alive), "BACKUP.v2m.tmpx",
                              QString("Other.v2m.tmp%1").arg(gone)};
    EXPECT_EQ(files(), left);
    // A folder in the target's place: the rename fails, the temporary file goes.
    const QString blocked = dir.filePath("blocked.v2m");
    // A non-empty folder takes the target's name, so the final rename cannot replace it.
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    // A failed save returns a nonzero code.
    EXPECT_NE(jorn::MemoryImage::WriteAtomically(blocked, "backup"), 0);
    // Only the folder is new: the failed save left no temporary file behind.
    EXPECT_EQ(files(), QStringList(left) << "blocked.v2m");
}

TEST_F(engine_Memory, ASaveIntoAReadOnlyFolderIsReportedBeforeTerminateReturns)
{
    // The saved image of this run is the one that must survive.
    Run({k::D3, k::Exe}, JRAI_TERMINATE_SAVE);
    // A byte-for-byte copy of the good image, to compare against at the end.
    const QByteArray before = *jorn::MemoryImage::ReadWhole(m_data + "/Qelvo2RAM.mem");
    Start();
    Keys({k::D4, k::Exe});
    // Earlier notices are cleared, so only those from the failed save are counted below.
    m_recorder.Clear();
    {
        WithoutDacOverride guard;
        // The owner loses write permission on the data folder, so no temporary file can be made
        // there.
        ASSERT_TRUE(QFile::setPermissions(m_data, QFile::ReadOwner | QFile::ExeOwner));
        // The worker was started before the drop; a fresh emulator inherits it.
        ASSERT_EQ(Terminate(), 0u);
        Start();
        Keys({k::D4, k::Exe});
        m_recorder.Clear();
        // Terminate still answers 0; the failure reaches the host as notices before it returns.
        ASSERT_EQ(Terminate(JRAI_TERMINATE_SAVE), 0u);
        // Owner write permission comes back before the guard ends, so later file work in the
        // folder can go on.
        QFile::setPermissions(m_data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto notices = m_recorder.Notices();
    // Exactly two notices: cause 5 with error 23 naming the RAM image, then cause 6 with error 23.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].cause, 5);
    EXPECT_EQ(notices[0].error, 23);
    EXPECT_EQ(notices[0].info, "Qelvo2RAM.mem");
    EXPECT_EQ(notices[1].cause, 6);
    EXPECT_EQ(notices[1].error, 23);
    // The failed save did not touch the earlier image.
    EXPECT_EQ(*jorn::MemoryImage::ReadWhole(m_data + "/Qelvo2RAM.mem"), before) << "the old image is whole";
}

TEST_F(engine_Memory, AnInjectedModelSaveErrorIsAnsweredAndTheImagesStillWritten)
{
    Start();
    // Makes the save report a model error.
    jorn::control::FailSaveWithModelError(1);
    // The handler for task 0 answers SKIP to cause 258 and 0 to any other notice.
    m_recorder.SetHandler(0, [](uint32_t, JRAI_NOTICE_BLOCK* block) {
        return block->jnbEmulatorError.jneeCause == 258 ? uint32_t(JRAI_RESULT_SKIP) : 0u;
    });
    ASSERT_EQ(Terminate(JRAI_TERMINATE_SAVE), 0u);
    const auto notices = m_recorder.Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().cause, 258);
    const auto callbacks = jorn::control::Callbacks();
    // The engine recorded SKIP as the host's answer to its last callback.
    EXPECT_EQ(callbacks.back().answer, uint32_t(JRAI_RESULT_SKIP));
    // After the skipped error the save goes on, so the RAM image is still written.
    EXPECT_TRUE(QFile::exists(m_data + "/Qelvo2RAM.mem"));
}

// Encoding and decoding round trip for both record kinds; bytes of the wrong kind, or cut short,
// are refused.
TEST(engine_MemoryImage, RecordsSurviveARoundTripAndRefuseForeignBytes)
{
    jorn::MemoryRecord m;
    m.ans = -2.5;
    m.variables[3] = 4;
    m.history.push_back({{'1', jorn::code::Plus, '2'}, 3});
    m.cells[7] = {jorn::Sheet::Kind::Formula, 0, {'A', '1'}};
    m.cells[0] = {jorn::Sheet::Kind::Number, 9, {}};
    // The second argument is stored with the record: decoding succeeds with 5 and fails with 6.
    const QByteArray ram = jorn::MemoryImage::EncodeRam(m, 5);
    EXPECT_EQ(jorn::MemoryImage::DecodeRam(ram, 5), m);
    EXPECT_FALSE(jorn::MemoryImage::DecodeRam(ram, 6).has_value());
    // RAM image bytes are not accepted as a memory file.
    EXPECT_FALSE(jorn::MemoryImage::DecodeMemoryFile(ram).has_value());
    const QByteArray file = jorn::MemoryImage::EncodeMemoryFile(m);
    EXPECT_EQ(jorn::MemoryImage::DecodeMemoryFile(file), m);
    // Every cut length 0, 7, 14 and so on below the full size must be refused; the full length is
    // left out by the < test.
    for (qsizetype cut = 0; cut < file.size(); cut += 7)
        EXPECT_FALSE(jorn::MemoryImage::DecodeMemoryFile(file.left(cut)).has_value()) << cut;
    jorn::CpuRecord cpu;
    cpu.app = 2;
    cpu.input = {'4', '2'};
    cpu.cursor = 1;
    // The CPU record round-trips with the same value 5 on both sides.
    EXPECT_EQ(jorn::MemoryImage::DecodeCpu(jorn::MemoryImage::EncodeCpu(cpu, 5), 5), cpu);
}

// Counts this process's open descriptors, one entry per descriptor under Linux's /proc/self/fd.
int OpenDescriptors()
{
    // Every kind: a descriptor of a regular file, deleted or not, shows as that file.
    const auto all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(all).size());
}

// A written image reaches the disk, its folder after the rename included; a failed flush
// fails the write, keeps the old image and leaks no descriptor.
TEST(engine_MemoryImage, WritesAreFlushedAndAFailedFlushFailsTheWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("image.mem");
    // The folder's canonical path, which is what the second recorded flush is compared with.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    {
        SyncWatch watch;
        EXPECT_EQ(jorn::MemoryImage::WriteAtomically(target, "old"), 0);
        // A good write flushes twice: first the file, then its folder, index 1.
        ASSERT_EQ(watch.synced.size(), 2u);
        EXPECT_EQ(watch.synced[1], folder);
    }
    // failAt 1 fails the file's flush, failAt 2 the folder's flush.
    for (const size_t failing : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(failing == 1 ? "the file's flush" : "the folder's flush");
        const int descriptors = OpenDescriptors();
        SyncWatch watch;
        watch.failAt = failing;
        // Either failed flush makes the write return 24.
        EXPECT_EQ(jorn::MemoryImage::WriteAtomically(target, "new"), 24);
        // The descriptor count is back where it was, so the failing path closed what it opened.
        EXPECT_EQ(OpenDescriptors(), descriptors);
        // Only image.mem is left in the folder: no temporary file remains.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"image.mem"});
        // The old bytes are checked only when the file's own flush failed.
        if (failing == 1)
            EXPECT_EQ(*jorn::MemoryImage::ReadWhole(target), QByteArray("old"));
    }
}

} // namespace
