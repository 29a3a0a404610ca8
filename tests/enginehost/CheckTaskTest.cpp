// The CHECK task: start-up values at the first busy notice, the busy flag, and the stop
// question with its answer from the engine thread.
#include "EngineHostSupport.h"

#include "messages/CpxMessageBox.h"
#include "FakeMessageBoxes.h"

#include <cstring>

namespace {

using namespace enginehost;

class enginehost_Check : public EngineHostTest {
protected:
    // The task is owned by the fixture through Keep, so TearDown aborts it; its messages go to the
    // receiver's id as WM_APP_TASK_CHECK.
    CJRAI_Task_CHECK* MakeCheck(CJRAIWrapper* wrapper, uint32_t firstStart = 0, uint8_t absMark = 0,
                                bool addinLoad = false, const QStringList& names = {})
    {
        return static_cast<CJRAI_Task_CHECK*>(Keep(std::make_unique<CJRAI_Task_CHECK>(
            wrapper, m_receiver->Id(), WM_APP_TASK_CHECK, firstStart, absMark, addinLoad, names)));
    }

    // Calls the task's callback directly on the test thread, with jncVal1 naming the CHECK task,
    // without the engine taking part.
    static uint32_t Notice(CJRAI_Task* task, uint32_t notice)
    {
        JRAI_NOTICE_BLOCK block{};
        block.jnbCommon.jncVal1 = JRAI_TASK_CHECK;
        return task->Callback(notice, &block);
    }
};

// Start of the add-in names area in the info RAM.
constexpr uint32_t kNames = INFORAM_AddinLoad_names;
// Fill value that marks bytes the task must leave alone.
constexpr uint8_t kSentinel = 0xA5;

// Copies the half-open range from..to; to must not be below from.
QByteArray Bytes(const uint8_t* ram, uint32_t from, uint32_t to)
{
    return QByteArray(reinterpret_cast<const char*>(ram + from), qsizetype(to - from));
}

// One 12-byte name field: "ABCDEFGHIJKLMN" is cut to "ABCDEFGHIJKL", "SHORT" is padded with 7
// NULs.
QByteArray Entry(const char* name)
{
    return QByteArray(name).leftJustified(12, '\0', true);
}

TEST_F(enginehost_Check, FirstBusyNoticeWritesTheStartUpValuesOnce)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QString("ADDIN%1.v1a").arg(i);
    struct Case {
        const char* what;
        uint32_t firstStart;
        bool addinLoad;
        QStringList names;
        QByteArray namesArea; // 0x274 up to ExecuteFlag; empty: untouched
    };
    // Ten entries plus one zero entry make 132 bytes, the whole compared area, so ten names fill
    // it and an eleventh name is dropped.
    QByteArray tenEntries;
    for (const QString& name : ten)
        tenEntries += Entry(name.toLatin1().constData());
    tenEntries += QByteArray(12, '\0');
    const Case cases[] = {
        {"two names",
         0x105,
         true,
         {"ABCDEFGHIJKLMN", "SHORT"},
         Entry("ABCDEFGHIJKL") + Entry("SHORT") + QByteArray(12, '\0') +
             QByteArray(132 - 36, char(kSentinel))},
        {"ten names", 0, true, ten, tenEntries},
        {"eleven names", 0, true, ten + QStringList{"ELEVENTH.v1a"}, tenEntries},
        {"no add-ins", 7, false, {"IGNORED"}, {}},
    };
    uint8_t* ram = InfoRam();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The boot flag is cleared so the test sees the busy notice set it.
        std::memset(ram + INFORAM_bootinfo_BootFlag, 0, 4);
        // Everything from the names area up to 0x300 gets the fill value, so any byte the task
        // writes shows up.
        std::memset(ram + kNames, kSentinel, 0x300 - kNames);
        CJRAI_Task_CHECK* check = MakeCheck(&Wrapper(), c.firstStart, 0x42, c.addinLoad, c.names);

        Notice(check, JRAI_NOTICE_BUSY);

        EXPECT_EQ(Bytes(ram, kNames, INFORAM_AddinLoad_ExecuteFlag),
                  c.namesArea.isEmpty() ? QByteArray(132, char(kSentinel)) : c.namesArea);
        EXPECT_EQ(ram[INFORAM_AddinLoad_ExecuteFlag], c.addinLoad ? 1 : kSentinel);
        // The engine's result flag and the bytes up to FirstStart.flag stay the engine's.
        EXPECT_EQ(Bytes(ram, INFORAM_AddinLoad_ResultFlag, INFORAM_FirstStart_flag),
                  QByteArray(5, char(kSentinel)));
        // The flag is written only when firstStart is nonzero, as its low byte: 0x105 stores 5.
        EXPECT_EQ(ram[INFORAM_FirstStart_flag], c.firstStart ? uint8_t(c.firstStart) : kSentinel);
        // The mark is written in every case, add-ins or not.
        EXPECT_EQ(ram[INFORAM_ABSMark_value], 0x42);
        EXPECT_EQ(Bytes(ram, INFORAM_bootinfo_BootFlag, INFORAM_bootinfo_BootFlag + 4),
                  QByteArray("\1\0\0\0", 4));
        EXPECT_TRUE(check->IsFirstBusyHandled());

        // Later busy notices leave the values alone.
        std::memset(ram + kNames, 0x11, 0x300 - kNames);
        Notice(check, JRAI_NOTICE_BUSY);
        // The whole range up to 0x300 keeps the new fill, so the second notice wrote nothing.
        EXPECT_EQ(Bytes(ram, kNames, 0x300), QByteArray(0x300 - kNames, 0x11));
    }
}

TEST_F(enginehost_Check, WithoutAnEmulatorTheValuesWaitForTheNextBusyNotice)
{
    CJRAIWrapper wrapper;
    CJRAI_Task_CHECK* check = MakeCheck(&wrapper, 1, 3);
    // A new task counts as active; an idle notice clears that and a busy notice sets it again.
    EXPECT_TRUE(check->IsActive());
    Notice(check, JRAI_NOTICE_IDLE);
    EXPECT_FALSE(check->IsActive());
    Notice(check, JRAI_NOTICE_BUSY);
    EXPECT_TRUE(check->IsActive());
    // Without an emulator the start-up values cannot be written, so the first busy notice stays
    // pending.
    EXPECT_FALSE(check->IsFirstBusyHandled());

    ASSERT_TRUE(wrapper.CreateEmulator(0, m_settings.ProgramFolderPath(), ProjectFile()));
    // Now that an emulator exists, the next busy notice writes the values.
    Notice(check, JRAI_NOTICE_BUSY);
    EXPECT_TRUE(check->IsFirstBusyHandled());
    EXPECT_EQ(wrapper.GetInfoRam()[INFORAM_FirstStart_flag], 1);
    EXPECT_EQ(wrapper.GetInfoRam()[INFORAM_ABSMark_value], 3);
    check->Abort();
    EXPECT_TRUE(wrapper.Terminate(1));
}

TEST_F(enginehost_Check, ConfirmStopAsksOnlyWhileComputing)
{
    CJRAIWrapper wrapper;
    CJRAI_Task_CHECK* check = MakeCheck(&wrapper);
    FakeMessageBoxes boxes;

    Notice(check, JRAI_NOTICE_IDLE);
    // While idle, ConfirmStop agrees without showing a box.
    EXPECT_TRUE(check->ConfirmStop());
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_FALSE(check->IsForcedStop());

    Notice(check, JRAI_NOTICE_BUSY);
    boxes.QueueAnswer(IDNO);
    // While busy it asks; the queued NO refuses the stop and one box with code 39 was shown.
    EXPECT_FALSE(check->ConfirmStop());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().code, 39);
    // An exit path that skips the question must not end without saving.
    EXPECT_FALSE(check->IsForcedStop());

    boxes.QueueAnswer(IDYES);
    // YES allows the stop and sets the forced stop, with a second box shown.
    EXPECT_TRUE(check->ConfirmStop());
    EXPECT_TRUE(check->IsForcedStop());
    EXPECT_EQ(boxes.Requests().size(), 2u);
}

TEST_F(enginehost_Check, ConfirmStopMayBeEnteredAgainFromItsOwnBox)
{
    CJRAIWrapper wrapper;
    CJRAI_Task_CHECK* check = MakeCheck(&wrapper);
    HeldBoxes boxes;
    bool nested = false;
    bool nestedResult = false;
    // poll runs on each turn of the box's loop; on the first box it enters ConfirmStop once more,
    // and both boxes are answered YES.
    boxes.poll = [&](const MessageBoxRequest&) {
        if (boxes.shown.size() == 1 && !nested) {
            nested = true;
            nestedResult = check->ConfirmStop(); // the box's loop runs the close again
        }
        return IDYES;
    };
    EXPECT_TRUE(check->ConfirmStop());
    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(check->IsForcedStop());
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(enginehost_Check, AReportDuringTheStopQuestionAnswersOnlyThatBox)
{
    CJRAI_Task_CHECK* check = MakeCheck(&Wrapper());
    // The short busy-track timeout makes the lock attempts give up quickly, which the two failure
    // lines at 610 count.
    ASSERT_TRUE(check->RequestCheck());
    check->SetBusyTrackTimeout(50);
    HeldBoxes boxes;
    bool injected39 = false, injected40 = false;
    int turnsAfter = 0;
    size_t answeredDuring40 = 0;
    // When box 39 shows, an idle notice is injected and answers it from outside; box 40 follows, a
    // busy notice is injected, and after the report's callbacks plus 20 more turns the poll
    // answers box 40 itself.
    boxes.poll = [&](const MessageBoxRequest& request) -> int {
        if (request.code == 39 && !injected39) {
            injected39 = true;
            EXPECT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_IDLE));
        }
        if (request.code == 40) {
            if (!injected40) {
                injected40 = true;
                EXPECT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_BUSY));
            }
            // Once the report has been handled and anything it queued has run, the box
            // is still open: nothing answered it.
            if (CallbacksOf(JRAI_TASK_CHECK).size() >= 2 && ++turnsAfter > 20) {
                answeredDuring40 = boxes.answeredFromOutside.size();
                return IDYES;
            }
        }
        return 0;
    };

    EXPECT_TRUE(check->ConfirmStop());

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].code, 39);
    EXPECT_EQ(boxes.shown[1].code, 40);
    // Only box 39 was answered from outside; box 40 got its answer from the poll.
    EXPECT_EQ(boxes.answeredFromOutside, (std::vector<std::pair<int, int>>{{39, IDYES}}));
    EXPECT_EQ(answeredDuring40, 1u);
    // The stop is confirmed, yet no forced stop is set.
    EXPECT_FALSE(check->IsForcedStop());
    EXPECT_EQ(LogCount("m_BusyTrack Locking Faile\n"), 2u);
    EXPECT_EQ(LogCount("EnumWindows <- (1)\n"), 1u);
    EXPECT_EQ(LogCount("EnumWindows <- (0)\n"), 1u);
    // The injected busy notice left the task active.
    EXPECT_TRUE(check->IsActive());
}

TEST_F(enginehost_Check, AnotherBoxOverTheStopQuestionIsNeverAnswered)
{
    CJRAI_Task_CHECK* check = MakeCheck(&Wrapper());
    ASSERT_TRUE(check->RequestCheck());
    check->SetBusyTrackTimeout(50);
    HeldBoxes boxes;
    bool opened = false, injected = false;
    int turnsAfter = 0;
    boxes.poll = [&](const MessageBoxRequest& request) -> int {
        // While box 39 is open the poll opens box 73 on top of it, and answers 39 with NO only
        // once 73 has been closed.
        if (request.code == 39 && !opened) {
            opened = true;
            CpxMessageBox::ShowMessage(73, "A1"); // a box over the question, held below
            return IDNO;
        }
        if (request.code == 73) {
            if (!injected) {
                injected = true;
                EXPECT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_CHECK, JRAI_NOTICE_IDLE));
            }
            // Box 73 is closed with OK once the idle notice's callback has arrived and 20 more
            // turns have passed.
            if (CallbacksOf(JRAI_TASK_CHECK).size() >= 1 && ++turnsAfter > 20)
                return IDOK;
        }
        return 0;
    };

    // 39 got NO, so the stop is refused; the idle notice tried to answer 39 but found 73 topmost,
    // and nothing was answered from outside.
    EXPECT_FALSE(check->ConfirmStop());
    EXPECT_TRUE(boxes.answeredFromOutside.empty());
    EXPECT_EQ(LogCount("EnumWindows <- (1)\n"), 1u);
    EXPECT_EQ(LogCount("CMessageBoxAnswerer::AnswerTopmost( 39 , 6 ) topmost 73 <- 0\n"), 1u);
}

TEST_F(enginehost_Check, TheAnswererPressesTheButtonOfARealBox)
{
    // The real boxes, answered from the queue: no person is asked.
    MessageBoxPresenter* guard = SetMessageBoxPresenter(nullptr);
    int first = 0, second = 0;
    {
        // Answers are queued and applied only while this tracking object exists.
        CMessageBoxAnswerer::Tracking tracking;
        EXPECT_TRUE(CMessageBoxAnswerer::QueueAnswer(39, IDYES));
        first = CpxMessageBox::ShowMessage(39);
        EXPECT_TRUE(CMessageBoxAnswerer::QueueAnswer(40, IDYES)); // not the open box: ignored
        EXPECT_TRUE(CMessageBoxAnswerer::QueueAnswer(39, IDNO));
        second = CpxMessageBox::ShowMessage(39);
        EXPECT_EQ(CMessageBoxAnswerer::TopmostCode(), -2);
    }
    SetMessageBoxPresenter(guard);
    EXPECT_EQ(first, IDYES);
    EXPECT_EQ(second, IDNO);
    // With tracking over, no open box is answered.
    EXPECT_FALSE(CMessageBoxAnswerer::AnswerTopmost(39, IDYES));
}

} // namespace
