/*
 * Fixes the byte layout of the 0x70000-byte block shared with the host. A macro defines an offset
 * constant and a _WIDTH constant for each field. kInfoRamFields lists every field under its dotted
 * name, and a few constants give the size of the repeated entries inside fields. The integer
 * helpers build little-endian values one byte at a time, so they work at any offset whatever the
 * alignment or host byte order. The atomic byte helpers let one side write a flag while the other
 * polls it.
 */
#pragma once

// INFORAM: the 0x70000-byte information area the engine shares with the host. Every offset
// and width here is part of the engine's interface. A field named group.field.part in the
// host's dump is INFORAM_<group>_<field>_<part> (offset) with INFORAM_..._WIDTH beside it;
// fields the host does not use are as wide as the room up to the next named field.
//
// Integers are little-endian. Which side touches a field under JRAI_LockInfoRamAccess: the
// data areas, their size fields, CopyPosition and SDCardPath under the lock; the start-up
// values and Keylog.OUT.code without it; AddinLoad.ResultFlag with single atomic byte
// accesses, since the host polls it while the engine writes it.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

// This is the total block size. The last field, SpreadSheet.AUX.raw, starts at 0x60000 and is
// 0x10000 wide, so it ends exactly here.
constexpr uint32_t INFORAM_SIZE = 0x70000;

// Each use expands to a matching pair, INFORAM_X and INFORAM_X_WIDTH. The macro is undefined after
// the list so the name does not leak to includers.
#define JRAI_INFORAM_FIELD(name, offset, width)                                                              \
    constexpr uint32_t name = offset;                                                                        \
    constexpr uint32_t name##_WIDTH = width;

// Fields are not packed back to back. ClipBoardSize.GetSize covers 0x0C0–0x0C3 while SetSize
// starts at 0x0D0, and bytes between named fields belong to no constant.
JRAI_INFORAM_FIELD(INFORAM_JORNBUSY_busy, 0x000, 16)
JRAI_INFORAM_FIELD(INFORAM_DIRECTKEY_key, 0x010, 4)
JRAI_INFORAM_FIELD(INFORAM_bootinfo_BootFlag, 0x014, 4)
JRAI_INFORAM_FIELD(INFORAM_bootinfo_GetKeyData, 0x018, 4)
JRAI_INFORAM_FIELD(INFORAM_bootinfo_KEYLOGMODE, 0x01C, 4)
JRAI_INFORAM_FIELD(INFORAM_bootinfo_saiseiflag, 0x020, 4)
JRAI_INFORAM_FIELD(INFORAM_bootinfo_firstflag, 0x024, 12)
JRAI_INFORAM_FIELD(INFORAM_Keylog_SETUP_type, 0x030, 16)
JRAI_INFORAM_FIELD(INFORAM_Keylog_OUT_code, 0x040, 16)
JRAI_INFORAM_FIELD(INFORAM_Keylog_IN_code, 0x050, 16)
JRAI_INFORAM_FIELD(INFORAM_Keylog_TYPE_code, 0x060, 16)
JRAI_INFORAM_FIELD(INFORAM_KeylogAns_CODE_code, 0x070, 16)
JRAI_INFORAM_FIELD(INFORAM_KeylogAns_R_code, 0x080, 32)
JRAI_INFORAM_FIELD(INFORAM_KeylogAns_C_code, 0x0A0, 32)
JRAI_INFORAM_FIELD(INFORAM_ClipBoardSize_GetSize_value, 0x0C0, 4)
JRAI_INFORAM_FIELD(INFORAM_ClipBoardSize_SetSize_value, 0x0D0, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_GetSize_value, 0x0E0, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_GetX_value, 0x0E4, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_GetY_value, 0x0E8, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_SetSize_value, 0x0F0, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_SetX_value, 0x0F4, 4)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheetSize_SetY_value, 0x0F8, 4)
JRAI_INFORAM_FIELD(INFORAM_SDCardPath_count, 0x100, 4)
JRAI_INFORAM_FIELD(INFORAM_SDCardPath_kind, 0x110, 1)
JRAI_INFORAM_FIELD(INFORAM_CopyPosition_column, 0x200, 4)
JRAI_INFORAM_FIELD(INFORAM_CopyPosition_row, 0x204, 4)
JRAI_INFORAM_FIELD(INFORAM_AddinLoad_names, 0x274, 132)
JRAI_INFORAM_FIELD(INFORAM_AddinLoad_ExecuteFlag, 0x2F8, 1)
JRAI_INFORAM_FIELD(INFORAM_AddinLoad_ResultFlag, 0x2F9, 1)
JRAI_INFORAM_FIELD(INFORAM_FirstStart_flag, 0x2FE, 1)
JRAI_INFORAM_FIELD(INFORAM_ABSMark_value, 0x2FF, 1)
JRAI_INFORAM_FIELD(INFORAM_QxOsVersion_raw, 0x300, 0x100)
JRAI_INFORAM_FIELD(INFORAM_Display_KEYLOG_raw, 0x400, 1024)
JRAI_INFORAM_FIELD(INFORAM_Display_CAPTURE_raw, 0x800, 0xF800)
JRAI_INFORAM_FIELD(INFORAM_ClipBoard_GET_raw, 0x10000, 0x10000)
JRAI_INFORAM_FIELD(INFORAM_ClipBoard_SET_raw, 0x20000, 0x10000)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheet_GET_raw, 0x30000, 0x10000)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheet_SET_raw, 0x40000, 0x10000)
JRAI_INFORAM_FIELD(INFORAM_SDCardPath_list, 0x50000, 1600)
JRAI_INFORAM_FIELD(INFORAM_SpreadSheet_AUX_raw, 0x60000, 0x10000)

#undef JRAI_INFORAM_FIELD

// Shapes inside the fields.
constexpr uint32_t INFORAM_ADDIN_NAME_WIDTH = 12;  // one AddinLoad.names entry
// Ten names plus the zero entry give 11 × 12 = 132, the full width of AddinLoad.names.
constexpr uint32_t INFORAM_ADDIN_MAX_NAMES = 10;   // names before the closing zero entry
constexpr uint32_t INFORAM_SDCARD_NAME_WIDTH = 16; // one SDCardPath.list entry
// 100 × 16 = 1600 bytes, which fills SDCardPath.list exactly.
constexpr uint32_t INFORAM_SDCARD_MAX_NAMES = 100;
// This equals the _WIDTH of ClipBoard.GET/SET and of SpreadSheet.GET/SET/AUX.
constexpr uint32_t INFORAM_DATA_AREA_SIZE = 0x10000; // each clipboard and spreadsheet area

// One row of kInfoRamFields. Its offset and width are taken from the macro's constants, not typed
// again.
struct InfoRamField {
    std::string_view name; // dotted, as in the host's dump
    uint32_t offset;
    uint32_t width;
};

// Every field in ascending offset order.
inline constexpr std::array<InfoRamField, 40> kInfoRamFields{{
    {"JORNBUSY.busy", INFORAM_JORNBUSY_busy, INFORAM_JORNBUSY_busy_WIDTH},
    {"DIRECTKEY.key", INFORAM_DIRECTKEY_key, INFORAM_DIRECTKEY_key_WIDTH},
    {"bootinfo.BootFlag", INFORAM_bootinfo_BootFlag, INFORAM_bootinfo_BootFlag_WIDTH},
    {"bootinfo.GetKeyData", INFORAM_bootinfo_GetKeyData, INFORAM_bootinfo_GetKeyData_WIDTH},
    {"bootinfo.KEYLOGMODE", INFORAM_bootinfo_KEYLOGMODE, INFORAM_bootinfo_KEYLOGMODE_WIDTH},
    {"bootinfo.saiseiflag", INFORAM_bootinfo_saiseiflag, INFORAM_bootinfo_saiseiflag_WIDTH},
    {"bootinfo.firstflag", INFORAM_bootinfo_firstflag, INFORAM_bootinfo_firstflag_WIDTH},
    {"Keylog.SETUP.type", INFORAM_Keylog_SETUP_type, INFORAM_Keylog_SETUP_type_WIDTH},
    {"Keylog.OUT.code", INFORAM_Keylog_OUT_code, INFORAM_Keylog_OUT_code_WIDTH},
    {"Keylog.IN.code", INFORAM_Keylog_IN_code, INFORAM_Keylog_IN_code_WIDTH},
    {"Keylog.TYPE.code", INFORAM_Keylog_TYPE_code, INFORAM_Keylog_TYPE_code_WIDTH},
    {"KeylogAns.CODE.code", INFORAM_KeylogAns_CODE_code, INFORAM_KeylogAns_CODE_code_WIDTH},
    {"KeylogAns.R.code", INFORAM_KeylogAns_R_code, INFORAM_KeylogAns_R_code_WIDTH},
    {"KeylogAns.C.code", INFORAM_KeylogAns_C_code, INFORAM_KeylogAns_C_code_WIDTH},
    {"ClipBoardSize.GetSize.value", INFORAM_ClipBoardSize_GetSize_value,
     INFORAM_ClipBoardSize_GetSize_value_WIDTH},
    {"ClipBoardSize.SetSize.value", INFORAM_ClipBoardSize_SetSize_value,
     INFORAM_ClipBoardSize_SetSize_value_WIDTH},
    {"SpreadSheetSize.GetSize.value", INFORAM_SpreadSheetSize_GetSize_value,
     INFORAM_SpreadSheetSize_GetSize_value_WIDTH},
    {"SpreadSheetSize.GetX.value", INFORAM_SpreadSheetSize_GetX_value,
     INFORAM_SpreadSheetSize_GetX_value_WIDTH},
    {"SpreadSheetSize.GetY.value", INFORAM_SpreadSheetSize_GetY_value,
     INFORAM_SpreadSheetSize_GetY_value_WIDTH},
    {"SpreadSheetSize.SetSize.value", INFORAM_SpreadSheetSize_SetSize_value,
     INFORAM_SpreadSheetSize_SetSize_value_WIDTH},
    {"SpreadSheetSize.SetX.value", INFORAM_SpreadSheetSize_SetX_value,
     INFORAM_SpreadSheetSize_SetX_value_WIDTH},
    {"SpreadSheetSize.SetY.value", INFORAM_SpreadSheetSize_SetY_value,
     INFORAM_SpreadSheetSize_SetY_value_WIDTH},
    {"SDCardPath.count", INFORAM_SDCardPath_count, INFORAM_SDCardPath_count_WIDTH},
    {"SDCardPath.kind", INFORAM_SDCardPath_kind, INFORAM_SDCardPath_kind_WIDTH},
    {"CopyPosition.column", INFORAM_CopyPosition_column, INFORAM_CopyPosition_column_WIDTH},
    {"CopyPosition.row", INFORAM_CopyPosition_row, INFORAM_CopyPosition_row_WIDTH},
    {"AddinLoad.names", INFORAM_AddinLoad_names, INFORAM_AddinLoad_names_WIDTH},
    {"AddinLoad.ExecuteFlag", INFORAM_AddinLoad_ExecuteFlag, INFORAM_AddinLoad_ExecuteFlag_WIDTH},
    {"AddinLoad.ResultFlag", INFORAM_AddinLoad_ResultFlag, INFORAM_AddinLoad_ResultFlag_WIDTH},
    {"FirstStart.flag", INFORAM_FirstStart_flag, INFORAM_FirstStart_flag_WIDTH},
    {"ABSMark.value", INFORAM_ABSMark_value, INFORAM_ABSMark_value_WIDTH},
    {"QxOsVersion.raw", INFORAM_QxOsVersion_raw, INFORAM_QxOsVersion_raw_WIDTH},
    {"Display.KEYLOG.raw", INFORAM_Display_KEYLOG_raw, INFORAM_Display_KEYLOG_raw_WIDTH},
    {"Display.CAPTURE.raw", INFORAM_Display_CAPTURE_raw, INFORAM_Display_CAPTURE_raw_WIDTH},
    {"ClipBoard.GET.raw", INFORAM_ClipBoard_GET_raw, INFORAM_ClipBoard_GET_raw_WIDTH},
    {"ClipBoard.SET.raw", INFORAM_ClipBoard_SET_raw, INFORAM_ClipBoard_SET_raw_WIDTH},
    {"SpreadSheet.GET.raw", INFORAM_SpreadSheet_GET_raw, INFORAM_SpreadSheet_GET_raw_WIDTH},
    {"SpreadSheet.SET.raw", INFORAM_SpreadSheet_SET_raw, INFORAM_SpreadSheet_SET_raw_WIDTH},
    {"SDCardPath.list", INFORAM_SDCardPath_list, INFORAM_SDCardPath_list_WIDTH},
    {"SpreadSheet.AUX.raw", INFORAM_SpreadSheet_AUX_raw, INFORAM_SpreadSheet_AUX_raw_WIDTH},
}};

// Little-endian int32 access at a byte offset of the block.
inline int32_t InfoRamReadInt32(const uint8_t* infoRam, uint32_t offset)
{
    // Nothing here checks bounds, so the caller must keep offset + 4 within INFORAM_SIZE.
    const uint8_t* p = infoRam + offset;
    // The bytes are combined lowest first and the result is read as signed. Bytes FF FF FF FF give
    // -1, and 01 00 00 00 gives 1.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

inline void InfoRamWriteInt32(uint8_t* infoRam, uint32_t offset, int32_t value)
{
    // Converting to unsigned first keeps the shifts well defined for negative values. For example,
    // -2 becomes 0xFFFFFFFE and is stored as FE FF FF FF.
    const auto v = uint32_t(value);
    uint8_t* p = infoRam + offset;
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// One atomic byte access, for AddinLoad.ResultFlag.
inline uint8_t InfoRamLoadByteAtomic(uint8_t* infoRam, uint32_t offset)
{
    // The acquire load pairs with the other side's release store. Once this side sees the flag,
    // the bytes the writer put into INFORAM before setting it are visible.
    return std::atomic_ref<uint8_t>(infoRam[offset]).load(std::memory_order_acquire);
}

inline void InfoRamStoreByteAtomic(uint8_t* infoRam, uint32_t offset, uint8_t value)
{
    // The release store makes every earlier write to the block visible to a thread that later
    // acquire-loads this byte.
    std::atomic_ref<uint8_t>(infoRam[offset]).store(value, std::memory_order_release);
}
