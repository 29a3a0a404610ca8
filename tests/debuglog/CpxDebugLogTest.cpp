/*
 * Tests CpxDebugLog on its own. A line is written only when a target bit is set and the write bits
 * meet the read mask. The constructor takes targets, file name, read mask, write bits and an
 * append flag, in that order. Writer scopes OR a category into the write bits and restore the
 * saved value on exit, and those bits are shared by every thread. Further cases cover the
 * 1023-byte cut, formatting failures, "\r\n" in the file, the append flag, a directory blocking
 * the file, and two instances writing one file from four threads.
 */
#include "CpxDebugLog.h"
#include "DebugLogFixture.h"
#include "SyncEvent.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

namespace {

// With every bit set, this value as the mask or the bits lets any category pass.
constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint32_t kBothTargets = LOGTARGET_DEBUGGER | LOGTARGET_FILE;
// Upper bound, in milliseconds, for each SyncEvent wait in these tests.
constexpr uint32_t kWaitMs = 10000;

using DebugLogTest = DebugLogFixture;

TEST_F(DebugLogTest, WritesOnlyWhenATargetIsSetAndTheCategoryIsInTheMask)
{
    struct Case {
        const char* fileName;
        uint32_t targets;
        uint32_t mask;
        uint32_t bits;
        bool toDebugger;
        bool toFile;
    };
    // Example, "unknowntarget": 0x4 is neither target bit, so nothing is written despite kAll. In
    // "othercategory" the bits ENGINECALL miss mask FRAME. In "both" they share ENGINECALL.
    const Case cases[] = {
        {"defaults.log", LOGTARGET_DEBUGGER, 0, 0, false, false},
        {"mask0.log", kBothTargets, 0, kAll, false, false},
        {"targets0.log", 0, LOGFLAG_FRAME, LOGFLAG_FRAME, false, false},
        {"othercategory.log", kBothTargets, LOGFLAG_FRAME, LOGFLAG_ENGINECALL, false, false},
        {"unknowntarget.log", 0x4, kAll, kAll, false, false},
        {"debugger.log", LOGTARGET_DEBUGGER, LOGFLAG_FRAME, LOGFLAG_FRAME, true, false},
        {"file.log", LOGTARGET_FILE, LOGFLAG_FRAME, LOGFLAG_FRAME | LOGFLAG_DEVICE, false, true},
        {"both.log", kBothTargets, LOGFLAG_KEYREQUEST | LOGFLAG_ENGINECALL, LOGFLAG_ENGINECALL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Built with the start-up values, then configured as start-up does it.
        CpxDebugLog log(LOGTARGET_DEBUGGER, c.fileName, 0, 0, true);
        log.SetWriteFlag(c.bits);
        log.SetReadFlag(c.mask);
        log.SetTarget(c.targets);

        // %08x pads each value to eight hex digits: 0x41 becomes 00000041 and 0x1e0001 becomes
        // 001e0001.
        log.Log("CMainFrame::OnKeyInput( 0x%08x, 0x%08x )\n", 0x41u, 0x1e0001u);

        const auto debugger = TakeDebuggerLines();
        EXPECT_EQ(debugger.size(), c.toDebugger ? 1u : 0u);
        if (c.toDebugger && !debugger.empty())
            EXPECT_EQ(debugger[0], "CMainFrame::OnKeyInput( 0x00000041, 0x001e0001 )\n");
        EXPECT_EQ(FileText(c.fileName),
                  c.toFile ? "CMainFrame::OnKeyInput( 0x00000041, 0x001e0001 )\r\n" : "");
        // The file exists only when a line was written to it. A case that writes nothing leaves no
        // file behind.
        EXPECT_EQ(FileExists(c.fileName), c.toFile);
    }
}

TEST_F(DebugLogTest, WriterOpensItsCategoryForItsScopeAndRestoresTheSavedBits)
{
    // Mask FRAME|ENGINECALL with bits DEVICE means the "outside" line finds no shared bit and is
    // dropped.
    CpxDebugLog log(LOGTARGET_DEBUGGER, kDebugLogFileName, LOGFLAG_FRAME | LOGFLAG_ENGINECALL, LOGFLAG_DEVICE,
                    true);
    log.Log("outside\n");
    {
        CpxDebugLog::Writer frame(log, LOGFLAG_FRAME);
        EXPECT_EQ(log.GetWriteFlag(), LOGFLAG_DEVICE | LOGFLAG_FRAME);
        log.Log("frame\n");
        {
            CpxDebugLog::Writer call(log, LOGFLAG_ENGINECALL);
            EXPECT_EQ(log.GetWriteFlag(), LOGFLAG_DEVICE | LOGFLAG_FRAME | LOGFLAG_ENGINECALL);
            {
                // Re-opening a category already in force must not close it on the way out.
                CpxDebugLog::Writer frameAgain(log, LOGFLAG_FRAME);
                log.Log("frame again\n");
            }
            EXPECT_EQ(log.GetWriteFlag(), LOGFLAG_DEVICE | LOGFLAG_FRAME | LOGFLAG_ENGINECALL);
        }
        // Each Writer restores the bits it saved when it was made, innermost first. The outer
        // scopes' categories therefore stay in force until their own ends.
        EXPECT_EQ(log.GetWriteFlag(), LOGFLAG_DEVICE | LOGFLAG_FRAME);
    }
    EXPECT_EQ(log.GetWriteFlag(), LOGFLAG_DEVICE);
    // Only DEVICE is left, and it is outside the mask, so this line is dropped and just two lines
    // are captured.
    log.Log("outside again\n");

    EXPECT_EQ(TakeDebuggerLines(), (std::vector<std::string>{"frame\n", "frame again\n"}));
}

// The current bits are one value for all threads: an engine callback's line is admitted
// while the user-interface thread happens to have a frame scope open, and not after.
TEST_F(DebugLogTest, AFrameScopeOnOneThreadAdmitsAnotherThreadsCallbackLinesWhileItIsOpen)
{
    // The mask holds only FRAME, so ENGINECALLBACK lines pass only while the shared bits carry a
    // FRAME set by some thread.
    CpxDebugLog log(LOGTARGET_FILE, kDebugLogFileName, LOGFLAG_FRAME, 0, true);
    SyncEvent frameOpen(SyncEvent::Mode::ManualReset);
    SyncEvent callbackDone(SyncEvent::Mode::ManualReset);
    SyncEvent frameClosed(SyncEvent::Mode::ManualReset);

    auto engineCallback = [&log](const char* text) {
        CpxDebugLog::Writer scope(log, LOGFLAG_ENGINECALLBACK);
        log.Log("%s\n", text);
    };

    engineCallback("before the frame scope");
    // The frame thread keeps its Writer open until callbackDone is set. The middle callback
    // therefore runs while FRAME is in the shared bits.
    std::thread frameThread([&] {
        {
            CpxDebugLog::Writer frame(log, LOGFLAG_FRAME);
            frameOpen.Set();
            callbackDone.WaitFor(kWaitMs);
        }
        frameClosed.Set();
    });
    EXPECT_EQ(frameOpen.WaitFor(kWaitMs), SyncEvent::WaitResult::Signalled);
    engineCallback("while the frame scope is open");
    callbackDone.Set();
    // Waiting for frameClosed makes sure the frame Writer has restored the bits before the last
    // callback runs.
    EXPECT_EQ(frameClosed.WaitFor(kWaitMs), SyncEvent::WaitResult::Signalled);
    engineCallback("after the frame scope");
    frameThread.join();

    EXPECT_EQ(FileText(), "while the frame scope is open\r\n");
    // Both threads' scopes have ended, so the shared bits are back to the constructor's 0.
    EXPECT_EQ(log.GetWriteFlag(), 0u);
}

TEST_F(DebugLogTest, ALongLineIsCutAt1023Bytes)
{
    for (const size_t length : {size_t(1022), size_t(1023), size_t(1024), size_t(1500)}) {
        SCOPED_TRACE(length);
        // With append false, the first line empties the file, so FileText holds only this
        // iteration's line.
        CpxDebugLog log(kBothTargets, kDebugLogFileName, kAll, kAll, false);
        // Lengths 1022 and 1023 are kept whole, while 1024 and 1500 are cut to 1023. No "\n" is
        // involved, so both targets get the same bytes.
        const std::string expected(std::min<size_t>(length, 1023), 'x');
        log.Log("%s", std::string(length, 'x').c_str());
        EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{expected});
        EXPECT_EQ(FileText(), expected);
    }
}

TEST_F(DebugLogTest, AFormattingErrorWritesNothing)
{
    // A lone surrogate cannot be converted to a multibyte string in any locale.
    const wchar_t badText[] = {wchar_t(0xD800), 0};
    // This guard checks that snprintf really fails on this input on this platform. Without that
    // failure the test would prove nothing.
    ASSERT_LT(std::snprintf(nullptr, 0, "%ls", badText), 0);

    CpxDebugLog log(kBothTargets, kDebugLogFileName, kAll, kAll, true);
    log.Log("Skin dll [%ls]\n", badText);
    EXPECT_TRUE(TakeDebuggerLines().empty());
    // The failed line reaches neither target and does not even create the file.
    EXPECT_FALSE(FileExists());

    // A formatting failure leaves the instance able to write the next line.
    log.Log("next\n");
    EXPECT_EQ(FileText(), "next\r\n");
}

TEST_F(DebugLogTest, TheFileGetsTheDebuggersTextWithCrLfAndPercentSignsAsData)
{
    CpxDebugLog log(kBothTargets, kDebugLogFileName, kAll, kAll, true);
    // The % signs inside the argument are data once formatted. The file copy is not formatted a
    // second time.
    log.Log("Skin dll [%s]\n", "C:\\100%s%n%d%%.dll");
    log.Log("two\nlines\n");

    EXPECT_EQ(TakeDebuggerLines(),
              (std::vector<std::string>{"Skin dll [C:\\100%s%n%d%%.dll]\n", "two\nlines\n"}));
    EXPECT_EQ(FileText(), "Skin dll [C:\\100%s%n%d%%.dll]\r\ntwo\r\nlines\r\n");

    // WriteToFile takes finished text, not a format, so %n%s%x land literally and only "\n"
    // becomes "\r\n".
    log.WriteToFile("%n%s%x\n");
    EXPECT_EQ(FileText(), "Skin dll [C:\\100%s%n%d%%.dll]\r\ntwo\r\nlines\r\n%n%s%x\r\n");
}

TEST_F(DebugLogTest, TheAppendFlagDecidesWhetherTheFirstLineEmptiesTheFile)
{
    struct Case {
        bool append;
        const char* expected;
    };
    // Each case first rewrites the file with "old\r\n". With append false only the first line
    // empties it, and the second line appends.
    for (const Case c : {Case{true, "old\r\nfirst\r\nsecond\r\n"}, Case{false, "first\r\nsecond\r\n"}}) {
        SCOPED_TRACE(c.append);
        QFile old(m_folder.filePath(kDebugLogFileName));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old\r\n");
        old.close();

        CpxDebugLog log(LOGTARGET_FILE, kDebugLogFileName, kAll, kAll, c.append);
        log.Log("first\n");
        log.Log("second\n");
        EXPECT_EQ(FileText(), c.expected);
    }
}

TEST_F(DebugLogTest, TheLogFileIsBesideTheProgram)
{
    CpxDebugLog log(LOGTARGET_DEBUGGER, kDebugLogFileName, 0, 0, true);
    // The path is the program folder set by the fixture, joined with the file name.
    EXPECT_EQ(log.LogFilePath(), PathOf("CRZ608App.log"));
}

TEST_F(DebugLogTest, AFolderAtTheLogPathIsSilentAndTheFileIsWrittenOnceItIsGone)
{
    // A directory at the log's path makes the file unopenable. The debugger still gets the line,
    // and nothing is written into the directory.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(kDebugLogFileName));
    CpxDebugLog log(kBothTargets, kDebugLogFileName, kAll, kAll, true);

    log.Log("while blocked\n");
    EXPECT_EQ(TakeDebuggerLines(), std::vector<std::string>{"while blocked\n"});
    EXPECT_TRUE(QFileInfo(m_folder.filePath(kDebugLogFileName)).isDir());
    EXPECT_TRUE(QDir(m_folder.filePath(kDebugLogFileName)).isEmpty());

    // The file is opened per line, so the log recovers without a restart.
    ASSERT_TRUE(QDir(m_folder.path()).rmdir(kDebugLogFileName));
    log.Log("after\n");
    EXPECT_EQ(FileText(), "after\r\n");
}

// The program's and the plug-in's instances share no lock; each line must still land
// whole, in one piece, however the threads interleave.
TEST_F(DebugLogTest, TwoInstancesOnOneFileFromSeveralThreadsLeaveEveryLineWhole)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    // These are two instances on the same file name with no lock shared between them.
    CpxDebugLog program(LOGTARGET_FILE, kDebugLogFileName, kAll, kAll, true);
    CpxDebugLog plugIn(LOGTARGET_FILE, kDebugLogFileName, kAll, kAll, true);
    // Each line carries its thread and index plus 200 filler characters, so a split, merged or
    // lost line shows up as a wrong count.
    auto lineOf = [](int thread, int index) {
        return "thread " + std::to_string(thread) + " line " + std::to_string(index) + " " +
               std::string(200, char('a' + thread));
    };

    SyncEvent start(SyncEvent::Mode::ManualReset);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CpxDebugLog& log = t % 2 ? plugIn : program;
            // Every thread waits on start so that all four begin writing together.
            start.WaitFor(kWaitMs);
            for (int i = 0; i < kLines; ++i)
                log.Log("%s\n", lineOf(t, i).c_str());
        });
    }
    start.Set();
    for (auto& thread : threads)
        thread.join();

    std::map<std::string, int> seen;
    const std::string text = FileText();
    size_t from = 0;
    // Splits the file on "\r\n" and counts each piece. Any fragment of a torn line would appear as
    // an extra key.
    for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        ++seen[text.substr(from, end - from)];
    // from equals the size only when the text ends with "\r\n", which leaves no partial line at
    // the end.
    EXPECT_EQ(from, text.size()) << "text after the last line end";

    // 4 threads times 300 lines gives 1200 distinct lines, each of which must appear exactly once.
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ(seen[lineOf(t, i)], 1) << lineOf(t, i);
}

} // namespace
