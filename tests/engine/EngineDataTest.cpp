// Copy, paste, cells, SD-card requests and add-ins: what the engine writes before a notice
// and how it checks what the host wrote.
#include "EngineTestSupport.h"

#include "MemoryImage.h"

namespace {

using namespace enginetest;
using jorn::control::WaitIdle;

// Tests the data exchanged through the shared info RAM for paste, copy, spreadsheet cells, SD-card
// requests and add-in loading. The engine fills or zeroes fields before it raises a notice; a
// handler on the worker reads or writes the area and usually re-arms the task with a fresh
// request; the engine then checks sizes, counts and names before it uses them. Bytes and PutBytes
// read and write raw ranges of that RAM by offset. Handlers capture test state by reference, so
// each assertion after Keys sees what the last notice left behind.
class engine_Data : public EngineFixture {
public:
    // Reads n raw bytes from the info RAM at offset, zeros included; nothing checks that offset
    // plus n stays inside the RAM.
    std::string Bytes(uint32_t offset, size_t n) const
    {
        return std::string(reinterpret_cast<const char*>(InfoRam() + offset), n);
    }
    // Copies the bytes in without a terminator; a caller that needs a zero end must include it, as
    // the formula paste does.
    void PutBytes(uint32_t offset, const std::string& bytes)
    {
        std::memcpy(InfoRam() + offset, bytes.data(), bytes.size());
    }
};

TEST_F(engine_Data, PasteSizesAreCheckedAndTheDataGoesInAtTheCursor)
{
    Start();
    struct Case {
        int32_t size;
        bool accepted;
    };
    // Sizes from 1 to 0xFFFF are accepted; 0, 0x10000 and a negative size are refused.
    const Case cases[] = {{0, false}, {1, true}, {0xFFFF, true}, {0x10000, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // -7 tells a handler that never ran apart from one that saw the zeroed size.
        int32_t sizeAtRequest = -7;
        m_recorder.SetHandler(JRAI_TASK_GETCOPYDATA, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
            EXPECT_EQ(notice, uint32_t(JRAI_NOTICE_DATA_REQUEST));
            sizeAtRequest = InfoRamReadInt32(InfoRam(), INFORAM_ClipBoardSize_GetSize_value);
            // Fills the whole 0x10000-byte area with '7', so any accepted size puts a 7 first on
            // the line.
            std::memset(InfoRam() + INFORAM_ClipBoard_GET_raw, '7', 0x10000);
            InfoRamWriteInt32(InfoRam(), INFORAM_ClipBoardSize_GetSize_value, c.size);
            EXPECT_EQ(Request(JRAI_TASK_GETCOPYDATA), 0u); // the host re-arms inside
            return 0u;
        });
        Keys({k::AcOn, k::F2});
        EXPECT_EQ(sizeAtRequest, 0) << "zeroed before the request";
        const QString line = Screen().section('\n', 0, 0);
        EXPECT_EQ(line.startsWith("7"), c.accepted) << line.toStdString();
    }
    // Line ends and a lone trailing lead byte are dropped; the paste stops at a zero.
    m_recorder.SetHandler(JRAI_TASK_GETCOPYDATA, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        // Six bytes: once the CR LF and the trailing lead byte are dropped, "2*3" is left, and it
        // goes in after the typed "1+".
        PutBytes(INFORAM_ClipBoard_GET_raw, std::string("2\r\n*3\xE5", 6));
        InfoRamWriteInt32(InfoRam(), INFORAM_ClipBoardSize_GetSize_value, 6);
        Request(JRAI_TASK_GETCOPYDATA);
        return 0u;
    });
    Keys({k::AcOn, k::D1, k::Plus, k::F2, k::Exe});
    // 1+2*3 evaluates to 7.
    EXPECT_EQ(jorn::control::AnsText(), "7");
}

TEST_F(engine_Data, CopyFieldsAreSetBeforeTheNotice)
{
    Start();
    std::string copied;
    // While rearm is true, each copy notice requests the copy task again, so the next F1 finds it
    // armed.
    bool rearm = true;
    m_recorder.SetHandler(JRAI_TASK_SETCOPYDATA, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
        EXPECT_EQ(notice, 0u);
        if (rearm)
            Request(JRAI_TASK_SETCOPYDATA);
        // The size field is read inside the handler, so the engine must already have set it before
        // the notice.
        copied = Bytes(INFORAM_ClipBoard_SET_raw,
                       size_t(InfoRamReadInt32(InfoRam(), INFORAM_ClipBoardSize_SetSize_value)));
        return 0u;
    });
    Keys({k::Negative, k::D2, k::Power, k::D4, k::F1});
    EXPECT_EQ(copied, "\x87"
                      "2\xA8"
                      "4");
    Keys({k::Exe, k::F1}); // nothing typed: the last result
    EXPECT_EQ(copied, "\x87"
                      "16");
    rearm = false;
    // The first F1 uses the arming left by the last re-arming handler, which no longer re-arms;
    // the second F1 then finds the task disarmed.
    Keys({k::F1, k::F1});
    EXPECT_TRUE(Screen().contains("Link ERROR")) << "the copy task disarmed when it was raised";
}

TEST_F(engine_Data, CellCopyLayoutAndCellPasteWithShiftedOrigin)
{
    Start();
    Keys({k::Menu, k::D2, k::D1, k::Exe, k::D2, k::Exe});                                     // A1 1, A2 2
    Keys({k::F3, k::Alpha, k::XThetaT, k::D1, k::Plus, k::Alpha, k::XThetaT, k::D2, k::Exe}); // A3 =A1+A2
    Keys({k::Up, k::Up, k::Up, k::F5, k::Right, k::Down, k::Down});                           // A1:B3
    std::string values, formulas;
    int32_t size = 0, columns = 0, rows = 0, column = 0, row = 0;
    m_recorder.SetHandler(JRAI_TASK_SETSPREADSDATA, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        size = InfoRamReadInt32(InfoRam(), INFORAM_SpreadSheetSize_SetSize_value);
        columns = InfoRamReadInt32(InfoRam(), INFORAM_SpreadSheetSize_SetX_value);
        rows = InfoRamReadInt32(InfoRam(), INFORAM_SpreadSheetSize_SetY_value);
        column = InfoRamReadInt32(InfoRam(), INFORAM_CopyPosition_column);
        row = InfoRamReadInt32(InfoRam(), INFORAM_CopyPosition_row);
        values = Bytes(INFORAM_SpreadSheet_SET_raw, size_t(size));
        // The formula area is read as a zero-terminated string, so its length comes from that
        // terminator.
        formulas = reinterpret_cast<const char*>(InfoRam() + INFORAM_SpreadSheet_AUX_raw);
        return 0u;
    });
    Keys({k::F1});
    // Cells are separated by tabs and rows by CR; each row ends with the tab before its empty B
    // cell.
    EXPECT_EQ(values, "1\t\r2\t\r3\t");
    // Only A3 has a formula; the other cells give empty fields in the same layout.
    EXPECT_EQ(formulas, "\t\r\t\r=A1\x89"
                        "A2\t");
    EXPECT_EQ(size, int32_t(values.size()));
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 3);
    // The copy origin is the top-left cell, A1, counted from 1.
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);

    // Paste a formula copied from B2 of another sheet at C1: relative parts move by (+1, -1).
    int32_t selectionColumns = 0;
    int32_t zeroedPosition = -1;
    m_recorder.SetHandler(JRAI_TASK_GETSPREADSDATA, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
        EXPECT_EQ(notice, 7u);
        // Read before anything is written: the engine reduced the selection to one column and
        // zeroed the origin before the notice.
        selectionColumns = InfoRamReadInt32(InfoRam(), INFORAM_SpreadSheetSize_SetX_value);
        zeroedPosition = InfoRamReadInt32(InfoRam(), INFORAM_CopyPosition_column);
        PutBytes(INFORAM_SpreadSheet_GET_raw, "5\t6");
        InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetSize_value, 3);
        InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetX_value, 2);
        InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetY_value, 1);
        // A formula for the second cell only: ten bytes plus the terminating zero.
        PutBytes(INFORAM_SpreadSheet_AUX_raw, std::string("\t=A2\x89$A$1", 10) + '\0');
        // The source origin is B2, so pasting at C1 shifts relative references one column right
        // and one row up: A2 becomes B1, while $A$1 stays.
        InfoRamWriteInt32(InfoRam(), INFORAM_CopyPosition_column, 2);
        InfoRamWriteInt32(InfoRam(), INFORAM_CopyPosition_row, 2);
        return 0u;
    });
    Keys({k::AcOn, k::Up, k::Up, k::Right, k::F2}); // active C1... selection cleared first
    EXPECT_EQ(selectionColumns, 1);
    EXPECT_EQ(zeroedPosition, 0);
    Keys({k::Right});
    // The second cell landed in D1 with the shifted formula.
    EXPECT_TRUE(Screen().contains("D1:=B1+$A$1")) << Screen().toStdString();
    Keys({k::Left});
    // The first cell kept its plain value 5.
    EXPECT_TRUE(Screen().contains("C1:5")) << Screen().toStdString();
}

TEST_F(engine_Data, BadCellPasteFieldsAreRefused)
{
    Start();
    struct Case {
        int32_t size, columns, rows;
    };
    // Each case breaks one field: an empty size, an oversized one, zero columns, too many rows and
    // a negative column count.
    const Case cases[] = {{0, 1, 1}, {0x10000, 1, 1}, {1, 0, 1}, {1, 1, 0x10000}, {1, -3, 1}};
    Keys({k::Menu, k::D2});
    for (const Case& c : cases) {
        m_recorder.SetHandler(JRAI_TASK_GETSPREADSDATA, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
            PutBytes(INFORAM_SpreadSheet_GET_raw, "9");
            InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetSize_value, c.size);
            InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetX_value, c.columns);
            InfoRamWriteInt32(InfoRam(), INFORAM_SpreadSheetSize_GetY_value, c.rows);
            Request(JRAI_TASK_GETSPREADSDATA);
            return 0u;
        });
        Keys({k::F2});
        // A refused paste leaves A1 empty.
        EXPECT_TRUE(Screen().contains("A1:\n")) << c.size << " " << c.columns << " " << c.rows;
    }
}

TEST_F(engine_Data, SdRequestsBackUpRestoreAndRefuseBadNames)
{
    Start();
    ASSERT_EQ(JRAI_SetSDCardPath(m_sd.toUtf8().constData()), 0u);
    struct Answer {
        uint32_t code = 0;
        std::vector<std::string> names;
        // -1 means the handler reports as many names as it wrote.
        int32_t count = -1;
    } answer;
    std::vector<uint8_t> kinds;
    m_recorder.SetHandler(JRAI_TASK_GETSDCARDPATH, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        kinds.push_back(InfoRam()[INFORAM_SDCardPath_kind]);
        // The engine zeroes the count before every request.
        EXPECT_EQ(InfoRamReadInt32(InfoRam(), INFORAM_SDCardPath_count), 0);
        for (size_t i = 0; i < answer.names.size(); ++i)
            std::memcpy(InfoRam() + INFORAM_SDCardPath_list + 16 * i, answer.names[i].c_str(),
                        answer.names[i].size() + 1);
        InfoRamWriteInt32(InfoRam(), INFORAM_SDCardPath_count,
                          answer.count >= 0 ? answer.count : int32_t(answer.names.size()));
        Request(JRAI_TASK_GETSDCARDPATH);
        // The handler's return value is the host's answer code for the request.
        return answer.code;
    });
    Keys({k::D4, k::D2, k::Exe, k::Menu, k::D3, k::F1}); // Ans 42, BACK
    EXPECT_TRUE(Screen().contains("Done")) << Screen().toStdString();
    EXPECT_TRUE(QFile::exists(m_sd + "/BACKUP.v2m"));

    answer.names = {"calc.v1e"};
    Keys({k::F3}); // SAVE
    EXPECT_TRUE(Screen().contains("Done"));
    // Changes Ans to 9, so that a restore back to 42 can be seen.
    Keys({k::Menu, k::D1, k::D9, k::Exe, k::Menu, k::D3});
    EXPECT_EQ(jorn::control::AnsText(), "9");
    Keys({k::F2}); // REST
    EXPECT_EQ(jorn::control::AnsText(), "42");
    answer.names = {"calc.v1e", "none.v1e"};
    Keys({k::F5}); // MULT
    // "none.v1e" was never written to the folder, so only one of the two names is reported.
    EXPECT_TRUE(Screen().contains("Files: 1/2")) << Screen().toStdString();
    Keys({k::F4}); // OPEN
    EXPECT_TRUE(Screen().contains("Done"));
    Keys({k::F6}); // SD
    EXPECT_TRUE(Screen().contains("SD: done"));

    struct Bad {
        const char* name;
        std::vector<std::string> names;
        int32_t count; // -1: as many as names
        uint32_t code;
        const char* shown;
    };
    // Path escapes, a separator, a count of 101, an empty list, a cancel code and a failure code
    // each produce the message in shown.
    const Bad bad[] = {
        {"parent", {"../x"}, -1, 0, "SD ERROR"},     {"dot dot", {".."}, -1, 0, "SD ERROR"},
        {"separator", {"a\\b"}, -1, 0, "SD ERROR"},  {"count 101", {"a"}, 101, 0, "SD ERROR"},
        {"no names", {}, -1, 0, "SD ERROR"},         {"cancelled", {"calc.v1e"}, -1, 1, "Cancelled"},
        {"failed", {"calc.v1e"}, -1, 9, "SD ERROR"},
    };
    for (const Bad& b : bad) {
        answer.names = b.names;
        answer.count = b.count;
        answer.code = b.code;
        Keys({k::F4});
        EXPECT_TRUE(Screen().contains(b.shown)) << b.name << "\n" << Screen().toStdString();
    }
    // A name that fills its 16 bytes without a zero.
    m_recorder.SetHandler(JRAI_TASK_GETSDCARDPATH, [&](uint32_t, JRAI_NOTICE_BLOCK*) {
        // Sixteen 'a' bytes leave the slot with no zero.
        std::memset(InfoRam() + INFORAM_SDCardPath_list, 'a', 16);
        InfoRamWriteInt32(InfoRam(), INFORAM_SDCardPath_count, 1);
        Request(JRAI_TASK_GETSDCARDPATH);
        return 0u;
    });
    Keys({k::F4});
    EXPECT_TRUE(Screen().contains("SD ERROR"));
    EXPECT_EQ(jorn::control::AnsText(), "42") << "nothing was read";
    // The kind byte recorded for the first two requests, those from BACK and SAVE.
    EXPECT_EQ(kinds.front(), 0);
    EXPECT_EQ(kinds[1], 3);
}

TEST_F(engine_Data, AddinsLoadOnceTheNextSdPathIsApplied)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> present;
        uint8_t expected;
    };
    // Twelve characters, which is the full width of an add-in name entry.
    const std::string twelve = "ABCDEFGH.v1a";
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(twelve.substr(0, 7) + char('0' + i) + ".v1a");
    const Case cases[] = {
        {{"ONE.v1a", "TWO.v1a"}, {"ONE.v1a", "TWO.v1a"}, 1},
        {{"ONE.v1a", "TWO.v1a"}, {"ONE.v1a"}, 2},
        {ten, ten, 1},
    };
    for (const Case& c : cases) {
        // Each case starts again from a fresh fixture, emulator and SD folder.
        TearDown();
        SetUp();
        QDir(m_sd).removeRecursively();
        QDir().mkpath(m_sd);
        // Only the names in present exist, as empty files.
        for (const std::string& name : c.present) {
            QFile f(m_sd + "/" + QString::fromStdString(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(Create(), 0u);
        ASSERT_EQ(CreateTask(JRAI_TASK_CHECK), 0u);
        m_recorder.SetHandler(JRAI_TASK_CHECK, [&](uint32_t notice, JRAI_NOTICE_BLOCK*) {
            // The boot request is written only once: the handler sets BootFlag, so later check
            // notices leave the RAM alone.
            if (notice == 10 && InfoRam()[INFORAM_bootinfo_BootFlag] == 0) {
                // Ten names of twelve characters fill the entries with no closing zero entry
                // to spare before the execute flag... the engine stops at ten anyway.
                for (size_t i = 0; i < c.names.size(); ++i)
                    std::memcpy(InfoRam() + INFORAM_AddinLoad_names + 12 * i, c.names[i].data(),
                                std::min<size_t>(12, c.names[i].size()));
                InfoRam()[INFORAM_AddinLoad_ExecuteFlag] = 1;
                InfoRam()[INFORAM_bootinfo_BootFlag] = 1;
            }
            return 0u;
        });
        ASSERT_EQ(KeyRequest(JRAI_KEY_START), 0u);
        ASSERT_EQ(Request(JRAI_TASK_CHECK), 0u);
        ASSERT_TRUE(WaitIdle(5000));
        // No result before an SD path is applied, because loading waits for it.
        EXPECT_EQ(InfoRamLoadByteAtomic(InfoRam(), INFORAM_AddinLoad_ResultFlag), 0);
        // The engine read every name that was written, ten of them in the last case.
        EXPECT_EQ(jorn::control::BootValuesRead().addinNames.size(), c.names.size());
        ASSERT_EQ(JRAI_SetSDCardPath(m_sd.toUtf8().constData()), 0u);
        ASSERT_TRUE(WaitIdle(5000));
        EXPECT_EQ(JRAI_IsSDCardPathSettingDone(0), 0u);
        EXPECT_EQ(jorn::control::AppliedSDPath(), m_sd);
        // 1 where every named file exists and 2 where one is missing, as the table expects.
        EXPECT_EQ(InfoRamLoadByteAtomic(InfoRam(), INFORAM_AddinLoad_ResultFlag), c.expected);
    }
}

TEST_F(engine_Data, SdPathFaultsAndAddinFaults)
{
    Start();
    // The path setting never completes, so the done query keeps answering BUSY.
    jorn::control::SetSDPathNeverDone(true);
    ASSERT_EQ(JRAI_SetSDCardPath(m_sd.toUtf8().constData()), 0u);
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(JRAI_IsSDCardPathSettingDone(0), uint32_t(JRAI_RESULT_BUSY));
    // Writes the add-in result directly, without any loading.
    ASSERT_TRUE(jorn::control::InjectAddinResult(2));
    EXPECT_EQ(InfoRamLoadByteAtomic(InfoRam(), INFORAM_AddinLoad_ResultFlag), 2);
}

} // namespace
