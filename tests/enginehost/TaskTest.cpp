// The task objects against the stand-in engine: data waits, the key-log output and input
// tasks, requests, the key-log and SD-card readers, liveness and aborts.
#include "EngineHostSupport.h"

#include "FakeMessageBoxes.h"

#include <cstring>

namespace {

using namespace enginehost;

// Empty subclass that gives these tests their own suite name while reusing every member of
// EngineHostTest.
class enginehost_Tasks : public EngineHostTest {};

// What the receiver saw while a callback waited.
struct DuringWait {
    // Set only by Observe, so a script that never ran leaves it false and makes the combined check
    // after the wait fail.
    bool seen = false;
    // True only when the info-RAM lock is held and its owner is the engine's worker thread, which
    // shows that the engine side still holds the lock while the receiver handles the message.
    bool lockedByEngine = false;
    bool callbackInFlight = false;
};

// Takes a snapshot from inside a receiver script, while the engine callback is blocked waiting for
// the message to be handled.
DuringWait Observe()
{
    // One read of the lock state, so the held flag and the owner come from the same moment.
    const auto probe = jorn::control::InfoRamLock();
    return {true, probe.held && probe.owner == jorn::control::WorkerThread(),
            jorn::control::CallbackInFlight()};
}

// Each case runs the clipboard and spreadsheet paste waits once each through a DATA_REQUEST
// notice. Sizes 1 to 0xFFFF succeed, while 0, -1 and 0x10000 are answered OUT_OF_MEMORY and leave
// 0 in the size slot.
TEST_F(enginehost_Tasks, PasteWaitsAnswerNineWithoutValidDataAndCheckTheSizeOtherwise)
{
    struct Case {
        bool valid;
        // Handed over through SetDataSize when valid, or written straight into info RAM when not,
        // which does not mark the data valid.
        int32_t size;
        uint32_t answer;
        // The size read back from info RAM after the answer. For the invalid case it stays 5
        // because the raw write is left in place.
        int32_t sizeAfter;
    };
    const Case cases[] = {
        {false, 5, JRAI_RESULT_CANCEL, 5}, // a stale size does not make an unanswered paste succeed
        {true, 0, JRAI_RESULT_OUT_OF_MEMORY, 0},     {true, 1, JRAI_RESULT_SUCCESS, 1},
        {true, 0xFFFF, JRAI_RESULT_SUCCESS, 0xFFFF}, {true, 0x10000, JRAI_RESULT_OUT_OF_MEMORY, 0},
        {true, -1, JRAI_RESULT_OUT_OF_MEMORY, 0},
    };
    // Both tasks are created and requested once before the loop, so each later callback is the
    // next round of the same task.
    auto* data = MakeTask<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA);
    auto* cells = MakeTask<CJRAI_Task_GETSPREADSDATA>(WM_APP_TASK_GETSPREADSDATA);
    ASSERT_TRUE(data->Request(false));
    ASSERT_TRUE(cells->Request(false));
    uint8_t* ram = InfoRam();
    // Counts rounds, where each case produces exactly one callback per task. WaitForAnswer uses it
    // to pick the nth answer, and the request counts at the end are checked against it.
    size_t round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "valid " << c.valid << " size " << c.size);
        ++round;
        // Reset every case so an observation left from the previous case cannot satisfy this one's
        // check.
        DuringWait during;
        // The script captures c and during by reference, so it always acts on the current case. It
        // runs on the receiver while the engine waits.
        m_receiver->SetScript(WM_APP_TASK_GETCOPYDATA, [&](CJRAI_Task* task, uint32_t) {
            during = Observe();
            if (c.valid)
                static_cast<CJRAI_Task_GETCOPYDATA*>(task)->SetDataSize(c.size);
            else
                InfoRamWriteInt32(ram, INFORAM_ClipBoardSize_GetSize_value, c.size);
        });
        // The spreadsheet script mirrors the clipboard one but also supplies the grid size, 3 by
        // 4.
        m_receiver->SetScript(WM_APP_TASK_GETSPREADSDATA, [&](CJRAI_Task* task, uint32_t) {
            if (c.valid) {
                // Sets the size and the X and Y values together, which are read back as 3 and 4
                // unless the size is refused.
                static_cast<CJRAI_Task_GETSPREADSDATA*>(task)->SetDataSize(c.size, 3, 4);
            } else {
                InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetSize_value, c.size);
                InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetX_value, 3);
                InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetY_value, 4);
            }
        });

        // The notice alone starts the callback. The answer only comes after the receiver has run
        // the script.
        ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
        EXPECT_EQ(WaitForAnswer(JRAI_TASK_GETCOPYDATA, round), c.answer);
        EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_ClipBoardSize_GetSize_value), c.sizeAfter);
        // All three must hold together: the script ran, the engine thread held the lock, and the
        // callback was still in flight.
        EXPECT_TRUE(during.seen && during.lockedByEngine && during.callbackInFlight);

        ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETSPREADSDATA, JRAI_NOTICE_DATA_REQUEST));
        EXPECT_EQ(WaitForAnswer(JRAI_TASK_GETSPREADSDATA, round), c.answer);
        // A refused size also zeroes X and Y. For example, size 0x10000 reads back 0, 0, 0 instead
        // of 0x10000, 3, 4.
        const bool refused = c.answer == JRAI_RESULT_OUT_OF_MEMORY;
        EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetSize_value), c.sizeAfter);
        EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetX_value), refused ? 0 : 3);
        EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SpreadSheetSize_GetY_value), refused ? 0 : 4);
    }
    // Every callback asks for the next request; the first came from the test.
    EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_GETCOPYDATA).size(), round + 1);
    // The spreadsheet task follows the same rule, one initial request plus one per callback.
    EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_GETSPREADSDATA).size(), round + 1);
    // Every wait released the lock, including the refused ones.
    EXPECT_FALSE(jorn::control::InfoRamLock().held);
}

// The copy-out tasks and the SD-card task answer by the valid flag the receiver sets. Only their
// DONE notices post a message and wait. A DATA_REQUEST to SETCOPYDATA, or a DONE to the paste
// task, is answered SUCCESS without any message.
TEST_F(enginehost_Tasks, CopyAndSdCardWaitsAnswerByTheValidFlagAndOnlyTheirNoticesWait)
{
    auto* copy = MakeTask<CJRAI_Task_SETCOPYDATA>(WM_APP_TASK_SETCOPYDATA);
    auto* cells = MakeTask<CJRAI_Task_SETSPREADSDATA>(WM_APP_TASK_SETSPREADSDATA);
    auto* sd = MakeTask<CJRAI_Task_GETSDCARDPATH>(WM_APP_TASK_GETSDCARDPATH);
    auto* paste = MakeTask<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA);
    // All four are requested before any notice is injected, so each has a pending request for the
    // engine to call back on.
    for (CJRAI_Task* task : std::initializer_list<CJRAI_Task*>{copy, cells, sd, paste})
        ASSERT_TRUE(task->Request(false));
    // Changed before each injection. The shared script reads it while the wait is running.
    bool markValid = false;
    // The script treats all three scripted tasks as CJRAI_Task_Copy and only marks data valid when
    // the case asks for it.
    auto script = [&](CJRAI_Task* task, uint32_t) {
        if (markValid)
            static_cast<CJRAI_Task_Copy*>(task)->SetValidData(true);
    };
    // The paste task gets no script, because its case must not post a message at all.
    for (uint32_t id : {WM_APP_TASK_SETCOPYDATA, WM_APP_TASK_SETSPREADSDATA, WM_APP_TASK_GETSDCARDPATH})
        m_receiver->SetScript(id, script);

    struct Case {
        int32_t taskId;
        uint32_t notice;
        bool valid;
        uint32_t answer;
        // Whether exactly one message reached the receiver for this case.
        bool posted;
    };
    // A SETCOPYDATA or SETSPREADSDATA wait without valid data answers CANCEL. The SD-card task
    // without valid data answers BAD_PARAMETER for the notice value 4, and that notice still
    // posts.
    const Case cases[] = {
        {JRAI_TASK_SETCOPYDATA, JRAI_NOTICE_DONE, true, JRAI_RESULT_SUCCESS, true},
        {JRAI_TASK_SETCOPYDATA, JRAI_NOTICE_DONE, false, JRAI_RESULT_CANCEL, true},
        {JRAI_TASK_SETCOPYDATA, JRAI_NOTICE_DATA_REQUEST, false, JRAI_RESULT_SUCCESS, false},
        {JRAI_TASK_SETSPREADSDATA, JRAI_NOTICE_DONE, true, JRAI_RESULT_SUCCESS, true},
        {JRAI_TASK_SETSPREADSDATA, JRAI_NOTICE_DONE, false, JRAI_RESULT_CANCEL, true},
        {JRAI_TASK_GETSDCARDPATH, JRAI_NOTICE_DONE, true, JRAI_RESULT_SUCCESS, true},
        {JRAI_TASK_GETSDCARDPATH, 4, false, JRAI_RESULT_BAD_PARAMETER, true},
        {JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DONE, false, JRAI_RESULT_SUCCESS, false},
    };
    // Per-task round counter. operator[] starts an unseen task at 0, so the first ++ gives round
    // 1.
    std::map<int32_t, size_t> rounds;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.taskId << " notice " << c.notice);
        markValid = c.valid;
        // Snapshot of the record count, so the difference shows how many messages this case
        // posted.
        const size_t received = m_receiver->Records().size();
        ASSERT_TRUE(jorn::control::InjectTaskNotice(uint32_t(c.taskId), c.notice));
        EXPECT_EQ(WaitForAnswer(c.taskId, ++rounds[c.taskId]), c.answer);
        EXPECT_EQ(m_receiver->Records().size() - received, c.posted ? 1u : 0u);
        // Every callback requests the task again, including those that did not post. So the count
        // is the rounds so far plus the initial request.
        EXPECT_EQ(CallsOf(Operation::RequestResidentTask, c.taskId).size(), rounds[c.taskId] + 1);
    }
    EXPECT_EQ(LogCount("CJRAI_Task_GETSDCARDPATH -> JRAI_RESULT_SUCCESS\n"), 1u);
    EXPECT_EQ(LogCount("CJRAI_Task_GETSDCARDPATH -> JRAI_RESULT_BAD_PARAMETER\n"), 1u);
    // Six cases post a message, and each logs one wait line. The two non-posting cases log none.
    EXPECT_EQ(LogCount("CallbackWait->\n"), 6u);
}

// The output task shows the recorded key code 0x35 only while its callback waits, and 0 otherwise.
// A signal left set before a notice must not end the next wait early.
TEST_F(enginehost_Tasks, RecordedKeyIsLatchedDuringTheWaitAndALeftOverSignalDoesNotEndIt)
{
    auto* output = MakeTask<CJRAI_Task_KEYLOGDATAOUT>(WM_APP_TASK_KEYLOGDATAOUT);
    ASSERT_TRUE(output->Request(false));
    // Put in info RAM before any notice, so the callback has a code to latch.
    InfoRam()[INFORAM_Keylog_OUT_code] = 0x35;
    std::vector<uint8_t> seen;
    // Records what the task reports from inside each handled message.
    m_receiver->SetScript(WM_APP_TASK_KEYLOGDATAOUT,
                          [&](CJRAI_Task*, uint32_t) { seen.push_back(output->GetOutCode()); });

    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE));
    EXPECT_EQ(WaitForAnswer(JRAI_TASK_KEYLOGDATAOUT, 1), 0u);
    // After the answer the latched code is back to 0, even though info RAM still holds 0x35.
    EXPECT_EQ(output->GetOutCode(), 0);

    // A signal left over from an earlier message, then the next recorded key.
    output->SetEvent();
    // The receiver holds the next message without handling it. If the left-over signal ended the
    // wait, the callback would no longer be in flight below.
    m_receiver->SetHold(true);
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE));
    // Pumps the event loop until the posted message has reached the receiver and is being held.
    ASSERT_TRUE(PumpUntil([&] { return m_receiver->HeldCount() == 1; }));
    EXPECT_TRUE(jorn::control::CallbackInFlight());
    EXPECT_EQ(output->GetOutCode(), 0x35);
    // Handling the held message runs the script, which pushes the second 0x35, and then lets the
    // wait end.
    m_receiver->ReleaseHeld();
    EXPECT_EQ(WaitForAnswer(JRAI_TASK_KEYLOGDATAOUT, 2), 0u);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x35, 0x35}));
    EXPECT_EQ(output->GetOutCode(), 0);
    // The output task is requested once; its callback does not ask again.
    EXPECT_EQ(CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGDATAOUT).size(), 1u);
    // One callback log line per notice, two in all.
    EXPECT_EQ(LogCount("CJRAI_Task_KEYLOGDATAOUT::Callback Notice = 0x00000000\n"), 2u);
}

// Creation and requests of the key-log setup, key-log input and direct-key tasks, including a
// retry after a failed creation and a failed request.
TEST_F(enginehost_Tasks, RequestsWriteTheirBytesAndAFailedRegistrationIsRetried)
{
    auto* setup = MakeTask<CJRAI_Task_KEYLOGSETUP>(WM_APP_TASK_KEYLOGSETUP);
    auto* input = MakeTask<CJRAI_Task_KEYLOGDATAIN>(WM_APP_TASK_KEYLOGDATAIN);
    auto* direct = MakeTask<CJRAI_Task_DIRECTKEY>(WM_APP_TASK_DIRECTKEY);

    // Only the next CreateResidentTask for this task fails, so the second RequestMode creates the
    // task again and succeeds.
    jorn::control::FailNext(Operation::CreateResidentTask, JRAI_TASK_KEYLOGSETUP, JRAI_RESULT_TASK_RUNNING);
    EXPECT_FALSE(setup->RequestMode(JRAI_KEYLOG_RECORD));
    EXPECT_FALSE(setup->IsCreated());
    EXPECT_TRUE(setup->RequestMode(JRAI_KEYLOG_PLAY));
    EXPECT_TRUE(setup->IsCreated());
    // Two creation attempts but one request, because the failed creation stops RequestMode before
    // any request is sent.
    EXPECT_EQ(CallsOf(Operation::CreateResidentTask, JRAI_TASK_KEYLOGSETUP).size(), 2u);
    const auto setupCalls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGSETUP);
    ASSERT_EQ(setupCalls.size(), 1u);
    // The mode is the first byte of the request block, and the flag is 0.
    EXPECT_EQ(setupCalls[0].block[0], JRAI_KEYLOG_PLAY);
    EXPECT_EQ(setupCalls[0].flag, 0u);

    // The key byte goes into block[0] with flag 0, and the task is not marked active.
    EXPECT_TRUE(input->RequestKey(0x64));
    const auto inputCalls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_KEYLOGDATAIN);
    ASSERT_EQ(inputCalls.size(), 1u);
    EXPECT_EQ(inputCalls[0].block[0], 0x64);
    EXPECT_EQ(inputCalls[0].flag, 0u);
    EXPECT_FALSE(input->IsActive());

    // A refused request leaves the task inactive, as checked next.
    jorn::control::FailNext(Operation::RequestResidentTask, JRAI_TASK_DIRECTKEY, JRAI_RESULT_BUSY);
    EXPECT_FALSE(direct->RequestChar(0x1234));
    EXPECT_FALSE(direct->IsActive());
    // Holds back the next notice, so the callback cannot clear the active flag before it is
    // checked.
    jorn::control::WithholdNotices(JRAI_TASK_DIRECTKEY, 1);
    EXPECT_TRUE(direct->RequestChar(0x1234));
    EXPECT_TRUE(direct->IsActive());
    const auto directCalls = CallsOf(Operation::RequestResidentTask, JRAI_TASK_DIRECTKEY);
    ASSERT_EQ(directCalls.size(), 2u);
    // The character is stored low byte first: 0x1234 becomes 0x34, 0x12. Unlike the other
    // requests, the flag is 1.
    EXPECT_EQ(directCalls[1].block[0], 0x34);
    EXPECT_EQ(directCalls[1].block[1], 0x12);
    EXPECT_EQ(directCalls[1].flag, 1u);
    // Its callback clears the active flag.
    EXPECT_TRUE(direct->RequestChar('5'));
    EXPECT_EQ(WaitForAnswer(JRAI_TASK_DIRECTKEY, 1), 0u);
    EXPECT_FALSE(direct->IsActive());
    // No engine work or messages are left pending after the test.
    EXPECT_TRUE(Settle());
}

TEST_F(enginehost_Tasks, KeylogReadersKeepToTheirFields)
{
    auto* input = MakeTask<CJRAI_Task_KEYLOGDATAIN>(WM_APP_TASK_KEYLOGDATAIN);
    uint8_t* ram = InfoRam();

    struct TypeCase {
        uint8_t stored;
        int type;
    };
    // Stored values 0 to 3 come back unchanged. Both 4 and 0xFF come back as 8000000.
    const TypeCase types[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 8000000}, {0xFF, 8000000}};
    for (const TypeCase& c : types) {
        ram[INFORAM_Keylog_TYPE_code] = c.stored;
        EXPECT_EQ(input->GetKeylogType(), c.type) << int(c.stored);
    }

    // Both answer texts fill their fields without an end; the bytes after them must not
    // be read.
    std::memset(ram + INFORAM_KeylogAns_R_code, 'r', INFORAM_KeylogAns_R_code_WIDTH);
    std::memset(ram + INFORAM_KeylogAns_C_code, 'c', INFORAM_KeylogAns_C_code_WIDTH);
    // A marker in another info-RAM slot. The expected texts are exactly 32 bytes of 'c' or 'r',
    // with no 'x'.
    std::memset(ram + INFORAM_ClipBoardSize_GetSize_value, 'x', 4);
    struct AnsCase {
        uint8_t type;
        char code;
        bool result;
        QByteArray codeText;
        QByteArray cText;
        QByteArray rText;
    };
    // Only type 1 with code 'C' or 'R' succeeds and returns both texts. Code 'X' fails but still
    // returns its code text, code 0 gives an empty code, and type 2 fails with everything empty.
    const AnsCase answers[] = {
        {1, 'C', true, "C", QByteArray(32, 'c'), QByteArray(32, 'r')},
        {1, 'R', true, "R", QByteArray(32, 'c'), QByteArray(32, 'r')},
        {1, 'X', false, "X", "", ""},
        {1, 0, false, "", "", ""},
        {2, 'C', false, "", "", ""},
    };
    for (const AnsCase& c : answers) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << int(c.code));
        ram[INFORAM_Keylog_TYPE_code] = c.type;
        ram[INFORAM_KeylogAns_CODE_code] = uint8_t(c.code);
        // Starting from "stale" shows that each output is overwritten, even when the call fails.
        QByteArray code("stale"), cText("stale"), rText("stale");
        EXPECT_EQ(input->GetKeylogAns(code, cText, rText), c.result);
        EXPECT_EQ(code, c.codeText);
        EXPECT_EQ(cText, c.cText);
        EXPECT_EQ(rText, c.rText);
    }
    // A zero byte at offset 3 ends the R text there, giving "rrr".
    ram[INFORAM_KeylogAns_R_code + 3] = 0;
    ram[INFORAM_Keylog_TYPE_code] = 1;
    QByteArray code, cText, rText;
    EXPECT_TRUE(input->GetKeylogAns(code, cText, rText));
    EXPECT_EQ(rText, "rrr");

    // The pattern i*7 wraps modulo 256, so the memcmp below can catch a shifted or partial copy.
    for (int i = 0; i < 1024; ++i)
        ram[INFORAM_Display_KEYLOG_raw + uint32_t(i)] = uint8_t(i * 7);
    // The display key-log is read only for type 2. Type 3 is tried below.
    ram[INFORAM_Keylog_TYPE_code] = 2;
    std::vector<uint8_t> buffer(1024, 0);
    int needed = -1;
    // A 1023-byte buffer is too small: nothing is copied, and needed reports the full 1024.
    EXPECT_EQ(input->GetDisplayKeylog(&needed, 1023, buffer.data()), 0);
    EXPECT_EQ(needed, 1024);
    needed = -1;
    // A null buffer works as a size query and copies nothing.
    EXPECT_EQ(input->GetDisplayKeylog(&needed, 1024, nullptr), 0);
    EXPECT_EQ(needed, 1024);
    EXPECT_EQ(input->GetDisplayKeylog(&needed, 1024, buffer.data()), 1024);
    EXPECT_EQ(std::memcmp(buffer.data(), ram + INFORAM_Display_KEYLOG_raw, 1024), 0);
    ram[INFORAM_Keylog_TYPE_code] = 3;
    needed = -1;
    // For type 3 the call returns 0 and leaves needed untouched at -1.
    EXPECT_EQ(input->GetDisplayKeylog(&needed, 1024, buffer.data()), 0);
    EXPECT_EQ(needed, -1);
    // The readers release the info-RAM lock after each read.
    EXPECT_FALSE(jorn::control::InfoRamLock().held);

    // Without an emulator nothing is read.
    CJRAIWrapper none;
    // Bound to a wrapper with no emulator and to window 0. Each reader then returns its empty
    // result instead of touching info RAM.
    CJRAI_Task_KEYLOGDATAIN orphan(&none, 0, WM_APP_TASK_KEYLOGDATAIN);
    EXPECT_EQ(orphan.GetKeylogType(), 0);
    EXPECT_FALSE(orphan.GetKeylogAns(code, cText, rText));
    EXPECT_EQ(orphan.GetDisplayKeylog(&needed, 1024, buffer.data()), 0);
}

TEST_F(enginehost_Tasks, SdCardRequestKindAndFileList)
{
    auto* sd = MakeTask<CJRAI_Task_GETSDCARDPATH>(WM_APP_TASK_GETSDCARDPATH);
    uint8_t* ram = InfoRam();
    struct KindCase {
        uint8_t stored;
        int kind;
    };
    // Stored values 0 to 4 map to kinds 1 to 5, and every other value maps to 0.
    const KindCase kinds[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0xFF, 0}};
    for (const KindCase& c : kinds) {
        ram[INFORAM_SDCardPath_kind] = c.stored;
        EXPECT_EQ(sd->GetRequestKind(), c.kind) << int(c.stored);
    }

    // Reads list slot i, which is 16 raw bytes at offset i*16 from the start of the list.
    auto entry = [&](int i) {
        return QByteArray(reinterpret_cast<const char*>(ram + INFORAM_SDCardPath_list + uint32_t(i) * 16),
                          16);
    };
    const QByteArray fifteen(15, 'F');
    // A 15-character name still leaves room for its terminating zero. "A.TXT" is zero-padded to 16
    // bytes.
    EXPECT_EQ(sd->SetFileList({"A.TXT", QString::fromLatin1(fifteen)}), 2);
    EXPECT_TRUE(sd->IsValidData());
    EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SDCardPath_count), 2);
    EXPECT_EQ(entry(0), QByteArray("A.TXT").leftJustified(16, '\0'));
    EXPECT_EQ(entry(1), fifteen + QByteArray(1, '\0'));

    sd->SetValidData(false);
    // An empty list is accepted: the count becomes 0 and the data is marked valid.
    EXPECT_EQ(sd->SetFileList({}), 0);
    EXPECT_TRUE(sd->IsValidData());
    EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SDCardPath_count), 0);

    // A cut name would name another file: nothing is written and the data stays invalid.
    QStringList many;
    for (int i = 0; i < 101; ++i)
        many << QString::number(i);
    // Refused lists: a 16-character name with no room for a terminator, 101 names, and a name with
    // an embedded NUL.
    const QStringList refused[] = {{"A.TXT", QString(16, 'L')}, many, {QString("A") + QChar(0) + "B"}};
    for (const QStringList& names : refused) {
        sd->SetValidData(false);
        // Sentinels written before each call, so an unchanged 77 and unchanged '#' bytes show that
        // nothing was written.
        InfoRamWriteInt32(ram, INFORAM_SDCardPath_count, 77);
        std::memset(ram + INFORAM_SDCardPath_list, '#', 16);
        EXPECT_EQ(sd->SetFileList(names), 0);
        EXPECT_FALSE(sd->IsValidData());
        EXPECT_EQ(InfoRamReadInt32(ram, INFORAM_SDCardPath_count), 77);
        EXPECT_EQ(entry(0), QByteArray(16, '#'));
    }
    QStringList hundred = many.mid(0, 100);
    // Exactly 100 names are accepted, so the limit sits between 100 and 101.
    EXPECT_EQ(sd->SetFileList(hundred), 100);
}

TEST_F(enginehost_Tasks, CellMessageNamesTheCellOnlyForFlagOne)
{
    // Captures message-box requests, so they can be checked instead of shown.
    FakeMessageBoxes boxes;
    CJRAIWrapper none;
    CJRAI_Task_SETSPREADSDATA cells(&none, 0, WM_APP_TASK_SETSPREADSDATA);
    // Flag 1, column 2 and row 15 give message 73 with the cell name "B15".
    cells.ShowCellMessage(1, 2, 15);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Last().code, 73);
    EXPECT_EQ(boxes.Last().insert1, "B15");
    // 0x101 is treated as flag 1. Column 26 gives Z, and "Z1234567" is cut to seven characters,
    // "Z123456".
    cells.ShowCellMessage(0x101, 26, 1234567); // only the low byte counts; seven characters at most
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Last().insert1, "Z123456");
    // Flag 0 shows nothing, and ShowMessage(0) shows nothing either, so the count stays at 2.
    cells.ShowCellMessage(0, 2, 15);
    cells.ShowMessage(0);
    EXPECT_EQ(boxes.Requests().size(), 2u);
    cells.ShowMessage(39);
    EXPECT_EQ(boxes.Last().code, 39);
}

TEST_F(enginehost_Tasks, AbortedTasksAnswerAsUnansweredAtOnce)
{
    struct Case {
        int32_t taskId;
        uint32_t messageId;
        uint32_t notice;
        uint32_t answer;
        // Builds the task bound to the given wrapper and receiver window. Keep then owns it.
        std::function<std::unique_ptr<CJRAI_Task>(CJRAIWrapper*, uint32_t)> make;
    };
    // The unanswered result per task: CANCEL for the copy and paste tasks, BAD_PARAMETER for the
    // SD card, and 0 for both key-log tasks.
    const Case cases[] = {
        {JRAI_TASK_GETCOPYDATA, WM_APP_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST, JRAI_RESULT_CANCEL,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_GETCOPYDATA>(w, window, WM_APP_TASK_GETCOPYDATA);
         }},
        {JRAI_TASK_SETCOPYDATA, WM_APP_TASK_SETCOPYDATA, JRAI_NOTICE_DONE, JRAI_RESULT_CANCEL,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_SETCOPYDATA>(w, window, WM_APP_TASK_SETCOPYDATA);
         }},
        {JRAI_TASK_GETSPREADSDATA, WM_APP_TASK_GETSPREADSDATA, JRAI_NOTICE_DATA_REQUEST, JRAI_RESULT_CANCEL,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_GETSPREADSDATA>(w, window, WM_APP_TASK_GETSPREADSDATA);
         }},
        {JRAI_TASK_SETSPREADSDATA, WM_APP_TASK_SETSPREADSDATA, JRAI_NOTICE_DONE, JRAI_RESULT_CANCEL,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_SETSPREADSDATA>(w, window, WM_APP_TASK_SETSPREADSDATA);
         }},
        {JRAI_TASK_GETSDCARDPATH, WM_APP_TASK_GETSDCARDPATH, JRAI_NOTICE_DONE, JRAI_RESULT_BAD_PARAMETER,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_GETSDCARDPATH>(w, window, WM_APP_TASK_GETSDCARDPATH);
         }},
        {JRAI_TASK_KEYLOGDATAOUT, WM_APP_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE, 0,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_KEYLOGDATAOUT>(w, window, WM_APP_TASK_KEYLOGDATAOUT);
         }},
        {JRAI_TASK_KEYLOGDATAIN, WM_APP_TASK_KEYLOGDATAIN, JRAI_NOTICE_DONE, 0,
         [](CJRAIWrapper* w, uint32_t window) -> std::unique_ptr<CJRAI_Task> {
             return std::make_unique<CJRAI_Task_KEYLOGDATAIN>(w, window, WM_APP_TASK_KEYLOGDATAIN);
         }},
    };
    // Set so the aborted output task can be shown to report 0 afterwards, instead of the latched
    // 0x35.
    InfoRam()[INFORAM_Keylog_OUT_code] = 0x35;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskId);
        CJRAI_Task* task = Keep(c.make(&Wrapper(), m_receiver->Id()));
        // The input task's Request may return false, but the task is created anyway, so its
        // notices still reach it.
        ASSERT_TRUE(task->Request(false) || c.taskId == JRAI_TASK_KEYLOGDATAIN); // input: created anyway
        m_receiver->SetScript(c.messageId, [](CJRAI_Task* t, uint32_t) {
            if (auto* copy = dynamic_cast<CJRAI_Task_Copy*>(t))
                copy->SetValidData(true); // too late: the wait was aborted
        });
        // The message is held, so the callback is still waiting when Abort is called.
        m_receiver->SetHold(true);
        ASSERT_TRUE(jorn::control::InjectTaskNotice(uint32_t(c.taskId), c.notice));
        ASSERT_TRUE(PumpUntil([&] { return m_receiver->HeldCount() == 1; }));
        ASSERT_TRUE(jorn::control::CallbackInFlight());

        // Abort ends the blocked wait at once with the unanswered result, without the receiver
        // handling the message.
        task->Abort();
        EXPECT_EQ(WaitForAnswer(c.taskId, 1), c.answer);
        if (auto* output = dynamic_cast<CJRAI_Task_KEYLOGDATAOUT*>(task))
            EXPECT_EQ(output->GetOutCode(), 0);

        // A later callback answers at once, without a message.
        ASSERT_TRUE(jorn::control::InjectTaskNotice(uint32_t(c.taskId), c.notice));
        EXPECT_EQ(WaitForAnswer(c.taskId, 2), c.answer);
        EXPECT_EQ(m_receiver->HeldCount(), 1u);
        // Releasing the held message runs the script on the aborted task, and the answer already
        // given does not change.
        m_receiver->ReleaseHeld();
    }
}

TEST_F(enginehost_Tasks, AMessageThatCannotBePostedIsAnsweredWithoutWaiting)
{
    // A window id the receiver does not have, so posting the task message fails.
    constexpr uint32_t kNoSuchWindow = 0x7FFFFFF0;
    auto* paste = static_cast<CJRAI_Task_GETCOPYDATA*>(
        Keep(std::make_unique<CJRAI_Task_GETCOPYDATA>(&Wrapper(), kNoSuchWindow, WM_APP_TASK_GETCOPYDATA)));
    auto* sd = static_cast<CJRAI_Task_GETSDCARDPATH*>(Keep(
        std::make_unique<CJRAI_Task_GETSDCARDPATH>(&Wrapper(), kNoSuchWindow, WM_APP_TASK_GETSDCARDPATH)));
    auto* output = static_cast<CJRAI_Task_KEYLOGDATAOUT*>(Keep(
        std::make_unique<CJRAI_Task_KEYLOGDATAOUT>(&Wrapper(), kNoSuchWindow, WM_APP_TASK_KEYLOGDATAOUT)));
    for (CJRAI_Task* task : std::initializer_list<CJRAI_Task*>{paste, sd, output})
        ASSERT_TRUE(task->Request(false));
    // The valid flag is set before the notice, but the wait clears it, so the paste still answers
    // CANCEL.
    paste->SetValidData(true); // cleared by the wait itself
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETSDCARDPATH, JRAI_NOTICE_DONE));
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_KEYLOGDATAOUT, JRAI_NOTICE_DONE));
    // No event loop runs: nothing could answer a wait.
    ASSERT_TRUE(jorn::control::WaitIdle(5000));
    EXPECT_EQ(CallbacksOf(JRAI_TASK_GETCOPYDATA).at(0).answer, uint32_t(JRAI_RESULT_CANCEL));
    EXPECT_EQ(CallbacksOf(JRAI_TASK_GETSDCARDPATH).at(0).answer, uint32_t(JRAI_RESULT_BAD_PARAMETER));
    EXPECT_EQ(CallbacksOf(JRAI_TASK_KEYLOGDATAOUT).at(0).answer, 0u);
}

TEST_F(enginehost_Tasks, HandlersFindOnlyLiveTasksOfTheirMessageAndAlwaysSignal)
{
    auto* paste = MakeTask<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA);
    // The task pointer passed as lParam, the same way a handler receives it.
    const auto lParam = reinterpret_cast<LPARAM>(paste);
    EXPECT_EQ(CJRAI_Task::FromMessage(WM_APP_TASK_GETCOPYDATA, lParam), paste);
    EXPECT_EQ(CJRAI_Task::FromMessageAs<CJRAI_Task_GETCOPYDATA>(WM_APP_TASK_GETCOPYDATA, lParam), paste);
    // The lookup needs both the matching message id and the exact pointer of a live task. A wrong
    // message, a shifted pointer or 0 all give null.
    EXPECT_EQ(CJRAI_Task::FromMessage(WM_APP_TASK_SETCOPYDATA, lParam), nullptr);
    EXPECT_EQ(CJRAI_Task::FromMessage(WM_APP_TASK_GETCOPYDATA, lParam + 8), nullptr);
    EXPECT_EQ(CJRAI_Task::FromMessage(WM_APP_TASK_GETCOPYDATA, 0), nullptr);
    // Each lookup writes a log line that starts with its message id.
    EXPECT_GE(LogCount("CJRAI_Task::FromMessage( 0x000080cd ,"), 1u);

    // A handler that throws still signals: the engine thread is not left waiting.
    ASSERT_TRUE(paste->Request(false));
    // The handler throws, but the engine thread must still be signalled.
    m_receiver->SetScript(WM_APP_TASK_GETCOPYDATA,
                          [](CJRAI_Task*, uint32_t) { throw std::runtime_error("x"); });
    ASSERT_TRUE(jorn::control::InjectTaskNotice(JRAI_TASK_GETCOPYDATA, JRAI_NOTICE_DATA_REQUEST));
    // The wait ends with the unanswered result instead of hanging.
    EXPECT_EQ(WaitForAnswer(JRAI_TASK_GETCOPYDATA, 1), uint32_t(JRAI_RESULT_CANCEL));
    ASSERT_EQ(m_receiver->Records().size(), 1u);
    EXPECT_TRUE(m_receiver->Records()[0].threw);

    // Once retired, the task is no longer live, so the same lParam no longer finds it.
    paste->Retire();
    EXPECT_EQ(CJRAI_Task::FromMessage(WM_APP_TASK_GETCOPYDATA, lParam), nullptr);
}

} // namespace
