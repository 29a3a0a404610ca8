// INFORAM's layout is the engine's interface: every offset and width as the host expects.
#include "InfoRam.h"
#include "JornAppIF.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One expected entry of the host's table: the field's name as "group.member", its byte offset from
// the start of INFORAM and its width in bytes.
struct Row {
    const char* name;
    uint32_t offset;
    uint32_t width;
};

// The host's table, row by row.
constexpr Row kExpected[] = {
    {"JORNBUSY.busy", 0x000, 16},
    {"DIRECTKEY.key", 0x010, 4},
    {"bootinfo.BootFlag", 0x014, 4},
    {"bootinfo.GetKeyData", 0x018, 4},
    {"bootinfo.KEYLOGMODE", 0x01C, 4},
    {"bootinfo.saiseiflag", 0x020, 4},
    {"bootinfo.firstflag", 0x024, 12},
    {"Keylog.SETUP.type", 0x030, 16},
    {"Keylog.OUT.code", 0x040, 16},
    {"Keylog.IN.code", 0x050, 16},
    {"Keylog.TYPE.code", 0x060, 16},
    {"KeylogAns.CODE.code", 0x070, 16},
    {"KeylogAns.R.code", 0x080, 32},
    {"KeylogAns.C.code", 0x0A0, 32},
    {"ClipBoardSize.GetSize.value", 0x0C0, 4},
    {"ClipBoardSize.SetSize.value", 0x0D0, 4},
    {"SpreadSheetSize.GetSize.value", 0x0E0, 4},
    {"SpreadSheetSize.GetX.value", 0x0E4, 4},
    {"SpreadSheetSize.GetY.value", 0x0E8, 4},
    {"SpreadSheetSize.SetSize.value", 0x0F0, 4},
    {"SpreadSheetSize.SetX.value", 0x0F4, 4},
    {"SpreadSheetSize.SetY.value", 0x0F8, 4},
    {"SDCardPath.count", 0x100, 4},
    {"SDCardPath.kind", 0x110, 1},
    {"CopyPosition.column", 0x200, 4},
    {"CopyPosition.row", 0x204, 4},
    {"AddinLoad.names", 0x274, 132},
    {"AddinLoad.ExecuteFlag", 0x2F8, 1},
    {"AddinLoad.ResultFlag", 0x2F9, 1},
    {"FirstStart.flag", 0x2FE, 1},
    {"ABSMark.value", 0x2FF, 1},
    {"QxOsVersion.raw", 0x300, 0x100},
    {"Display.KEYLOG.raw", 0x400, 1024},
    {"Display.CAPTURE.raw", 0x800, 0xF800},
    {"ClipBoard.GET.raw", 0x10000, 0x10000},
    {"ClipBoard.SET.raw", 0x20000, 0x10000},
    {"SpreadSheet.GET.raw", 0x30000, 0x10000},
    {"SpreadSheet.SET.raw", 0x40000, 0x10000},
    {"SDCardPath.list", 0x50000, 1600},
    {"SpreadSheet.AUX.raw", 0x60000, 0x10000},
};

// The engine's field table must match the host's table entry for entry and in the same order, so a
// field that is added, dropped or moved fails here.
TEST(engine_Layout, FieldsMatchTheHostsTableRowByRow)
{
    // ASSERT rather than EXPECT: if the counts differ, the loop below would read past the end of
    // kExpected, so the test stops first.
    ASSERT_EQ(std::size(kExpected), kInfoRamFields.size());
    for (size_t i = 0; i < kInfoRamFields.size(); ++i) {
        // Every failure in this pass of the loop is tagged with the field's name, so one bad row
        // is easy to find among forty.
        SCOPED_TRACE(kExpected[i].name);
        // The name is turned into a std::string so the text is compared, not the two pointers.
        EXPECT_EQ(std::string(kInfoRamFields[i].name), kExpected[i].name);
        EXPECT_EQ(kInfoRamFields[i].offset, kExpected[i].offset);
        EXPECT_EQ(kInfoRamFields[i].width, kExpected[i].width);
    }
}

// Checks the table on its own terms: fields lie in ascending order, none runs past the block or
// into the next, and the fixed groups fit exactly.
TEST(engine_Layout, FieldsAscendWithoutOverlapInsideTheBlock)
{
    EXPECT_EQ(INFORAM_SIZE, 0x70000u);
    for (size_t i = 0; i < kInfoRamFields.size(); ++i) {
        const auto& f = kInfoRamFields[i];
        // Uses <= so a field may end exactly at INFORAM_SIZE, as the last one does.
        EXPECT_LE(f.offset + f.width, INFORAM_SIZE) << f.name;
        // Only neighbours are compared, so this holds only if the table is sorted by offset; gaps
        // are allowed, such as SDCardPath.kind at 0x110 ending long before CopyPosition.column at
        // 0x200.
        if (i + 1 < kInfoRamFields.size())
            EXPECT_LE(f.offset + f.width, kInfoRamFields[i + 1].offset) << f.name;
    }
    // The last field fills the block to its end: 0x60000 + 0x10000 = 0x70000.
    EXPECT_EQ(INFORAM_SpreadSheet_AUX_raw + INFORAM_SpreadSheet_AUX_raw_WIDTH, INFORAM_SIZE);
    // Ten 12-byte names and the zero entry end right before the execute flag.
    EXPECT_EQ(INFORAM_AddinLoad_names + 11 * INFORAM_ADDIN_NAME_WIDTH, INFORAM_AddinLoad_ExecuteFlag);
    // The SD card name list is a whole number of fixed-width names, with no spare bytes.
    EXPECT_EQ(INFORAM_SDCardPath_list_WIDTH, INFORAM_SDCARD_MAX_NAMES * INFORAM_SDCARD_NAME_WIDTH);
}

// Values in INFORAM are stored little-endian, and the single-byte flags have atomic load and store
// accessors.
TEST(engine_Layout, LittleEndianAndAtomicAccessors)
{
    // A zero-filled buffer the full size of INFORAM stands in for the shared block.
    std::vector<uint8_t> ram(INFORAM_SIZE);
    // -2 as a 32-bit value is 0xFFFFFFFE, so the lowest byte must be 0xFE and the highest 0xFF.
    InfoRamWriteInt32(ram.data(), INFORAM_CopyPosition_row, -2);
    EXPECT_EQ(ram[INFORAM_CopyPosition_row], 0xFE);
    EXPECT_EQ(ram[INFORAM_CopyPosition_row + 3], 0xFF);
    EXPECT_EQ(InfoRamReadInt32(ram.data(), INFORAM_CopyPosition_row), -2);
    // The result flag can be stored and read back through the atomic accessors.
    InfoRamStoreByteAtomic(ram.data(), INFORAM_AddinLoad_ResultFlag, 2);
    EXPECT_EQ(InfoRamLoadByteAtomic(ram.data(), INFORAM_AddinLoad_ResultFlag), 2);
}

// Each constant the host compiles against keeps its number; the rows are grouped as result codes,
// task ids, display and key commands, terminate modes, notices and the create constant.
TEST(engine_Layout, DeclaredValues)
{
    // Both sides are widened to long so constants of different types can share one table.
    struct Value {
        long actual;
        long expected;
    };
    const Value values[] = {
        {JRAI_RESULT_SUCCESS, 0},
        {JRAI_RESULT_BAD_PARAMETER, 1},
        {JRAI_RESULT_OUT_OF_MEMORY, 2},
        {JRAI_RESULT_PROJECT_NOT_OPENED, 3},
        {JRAI_RESULT_TASK_RUNNING, 4},
        {JRAI_RESULT_TASK_NOT_ACTIVE, 5},
        {JRAI_RESULT_NO_WINDOW, 6},
        {JRAI_RESULT_RETRY, 7},
        {JRAI_RESULT_SKIP, 8},
        {JRAI_RESULT_CANCEL, 9},
        {JRAI_RESULT_NOT_FOUND, 10},
        {JRAI_RESULT_BUSY, 11},
        {JRAI_TASK_DISPLAY, 2},
        {JRAI_TASK_KEY, 3},
        {JRAI_TASK_JORNTERMINATE, 4},
        {JRAI_TASK_KEYLOGSETUP, 5},
        {JRAI_TASK_KEYLOGDATAOUT, 6},
        {JRAI_TASK_KEYLOGDATAIN, 7},
        {JRAI_TASK_GETCOPYDATA, 8},
        {JRAI_TASK_SETCOPYDATA, 9},
        {JRAI_TASK_DISPLAYCAPTURE, 10},
        {JRAI_TASK_DIRECTKEY, 11},
        {JRAI_TASK_GETSPREADSDATA, 12},
        {JRAI_TASK_SETSPREADSDATA, 13},
        {JRAI_TASK_CHECK, 14},
        {JRAI_TASK_GETSDCARDPATH, 15},
        {JRAI_DISPLAY_RUN, 0},
        {JRAI_DISPLAY_STOP, 1},
        {JRAI_DISPLAY_PAINT, 2},
        {JRAI_DISPLAY_GEOMETRY, 3},
        {JRAI_KEY_PRESS, 0},
        {JRAI_KEY_START, 5},
        {JRAI_TERMINATE_DIRECT_NO_SAVE, 0},
        {JRAI_TERMINATE_SAVE, 1},
        {JRAI_NOTICE_DONE, 0},
        {JRAI_NOTICE_EMULATOR_ERROR, 3},
        {JRAI_NOTICE_DATA_REQUEST, 7},
        {JRAI_NOTICE_PLAY_END, 9},
        {JRAI_NOTICE_BUSY, 10},
        {JRAI_NOTICE_IDLE, 11},
        {JRAI_ENGINE_CONSTANT, 0x4A524149},
    };
    // The rows have no names, so a failure reports its row index instead.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i].actual, values[i].expected) << "row " << i;
}

} // namespace
