// Arbitrary engine notices into the bridge's emulator callback and error dispatch, and
// arbitrary bytes in the INFORAM fields the engine writes, read through the task readers,
// the paste size checks and the OS version text. Every input must get a defined result:
// no crash and no read or write outside a field or a caller's buffer.
//
// Input: notice (4 bytes), notice block (256), then the engine-written fields in the
// order read below; missing bytes count as zero.
#include "InfoRam.h"
#include "enginehost/JRAITask.h"
#include "enginehost/JRAIWrapper.h"
#include "RZMessages.h"
#include "enginehost/StateDiagram.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Copies up to n bytes; zeros where the input has ended.
    void Take(uint8_t* out, size_t n)
    {
        const size_t available = m_at < m_size ? std::min(n, m_size - m_at) : 0;
        if (available)
            std::memcpy(out, m_data + m_at, available);
        std::memset(out + available, 0, n - available);
        m_at += n;
    }
    uint32_t Take32()
    {
        uint8_t bytes[4];
        Take(bytes, 4);
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
    }
    void TakeField(uint8_t* ram, uint32_t offset, uint32_t width) { Take(ram + offset, width); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Notices(Input& input)
{
    const uint32_t notice = input.Take32();
    // Exactly one block on the heap, so a read past it is caught.
    auto block = std::make_unique<JRAI_NOTICE_BLOCK>();
    input.Take(reinterpret_cast<uint8_t*>(block.get()), sizeof(JRAI_NOTICE_BLOCK));
    CJRAIWrapper wrapper;
    const bool skip = block->jnbEmulatorError.jneeCause == 258;
    const uint32_t viaCallback = CJRAIWrapper::EmulCallback(notice, block.get(), &wrapper);
    if (notice == JRAI_NOTICE_EMULATOR_ERROR)
        Check(viaCallback == (skip ? uint32_t(JRAI_RESULT_SKIP) : 0u) && !wrapper.IsValid());
    else
        Check(viaCallback == 0 && wrapper.IsValid());
    Check(wrapper.EmulErrorDispatch(block.get()) == (skip ? uint32_t(JRAI_RESULT_SKIP) : 0u));
    Check(CJRAIWrapper::EmulCallback(notice, block.get(), nullptr) == 0);
}

void Fields(Input& input)
{
    // One area for all inputs: a fresh allocation of this size per input costs more than
    // everything else here.
    static uint8_t* const area = new uint8_t[INFORAM_SIZE];
    std::memset(area, 0, INFORAM_SIZE);
    uint8_t* r = area;
    input.TakeField(r, INFORAM_Keylog_TYPE_code, 1);
    input.TakeField(r, INFORAM_KeylogAns_CODE_code, 1);
    input.TakeField(r, INFORAM_KeylogAns_R_code, INFORAM_KeylogAns_R_code_WIDTH);
    input.TakeField(r, INFORAM_KeylogAns_C_code, INFORAM_KeylogAns_C_code_WIDTH);
    input.TakeField(r, INFORAM_SDCardPath_kind, 1);
    input.TakeField(r, INFORAM_ClipBoardSize_GetSize_value, 4);
    input.TakeField(r, INFORAM_ClipBoardSize_SetSize_value, 4);
    input.TakeField(r, INFORAM_SpreadSheetSize_GetSize_value, 12);
    input.TakeField(r, INFORAM_SpreadSheetSize_SetSize_value, 12);
    input.TakeField(r, INFORAM_CopyPosition_column, 8);
    input.TakeField(r, INFORAM_QxOsVersion_raw, INFORAM_QxOsVersion_raw_WIDTH);
    const uint32_t sizes = input.Take32();
    input.TakeField(r, INFORAM_Display_KEYLOG_raw, INFORAM_Display_KEYLOG_raw_WIDTH);

    // The fake area stands in for a running emulator's; no engine call reaches it.
    CJRAIWrapper wrapper;
    wrapper.m_hEmulator.store(reinterpret_cast<uintptr_t>(r));

    CJRAI_Task_KEYLOGDATAIN in(&wrapper, 0, WM_APP_TASK_KEYLOGDATAIN);
    const int type = in.GetKeylogType();
    Check((type >= 0 && type <= 3) || type == CJRAI_Task_KEYLOGDATAIN::kBadKeylogType);
    QByteArray code, cText, rText;
    const bool answered = in.GetKeylogAns(code, cText, rText);
    Check(code.size() <= 1 && cText.size() <= 32 && rText.size() <= 32);
    Check(answered || (cText.isEmpty() && rText.isEmpty()));
    const int bufferSize = int(sizes & 0x7FF);
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    int needed = 0;
    const int copied = in.GetDisplayKeylog(&needed, bufferSize, buffer.empty() ? nullptr : buffer.data());
    Check(copied == 0 || (copied == 1024 && bufferSize >= 1024));

    CJRAI_Task_GETSDCARDPATH sd(&wrapper, 0, WM_APP_TASK_GETSDCARDPATH);
    const int kind = sd.GetRequestKind();
    Check(kind >= 0 && kind <= 5);

    CJRAI_Task_SETCOPYDATA copy(&wrapper, 0, WM_APP_TASK_SETCOPYDATA);
    (void)copy.GetDataSize();
    CJRAI_Task_SETSPREADSDATA cells(&wrapper, 0, WM_APP_TASK_SETSPREADSDATA);
    int columns = 0, rows = 0;
    (void)cells.GetDataSize(&columns, &rows);
    (void)cells.GetCopyPosition(&columns, &rows);

    const int32_t paste = InfoRamReadInt32(r, INFORAM_ClipBoardSize_GetSize_value);
    const uint32_t pasteAnswer = CJRAI_Task_GETCOPYDATA::CheckDataSize(r);
    Check(pasteAnswer == ((paste > 0 && paste < 0x10000) ? 0u : uint32_t(JRAI_RESULT_OUT_OF_MEMORY)));
    if (pasteAnswer != 0)
        Check(InfoRamReadInt32(r, INFORAM_ClipBoardSize_GetSize_value) == 0);
    if (CJRAI_Task_GETSPREADSDATA::CheckDataSize(r) != 0) {
        Check(InfoRamReadInt32(r, INFORAM_SpreadSheetSize_GetSize_value) == 0);
        Check(InfoRamReadInt32(r, INFORAM_SpreadSheetSize_GetX_value) == 0);
        Check(InfoRamReadInt32(r, INFORAM_SpreadSheetSize_GetY_value) == 0);
    }

    CStateDiagram diagram;
    diagram.GetWrapper().m_hEmulator.store(reinterpret_cast<uintptr_t>(r));
    const int length = int((sizes >> 11) & 0x1F);
    std::vector<char> version(static_cast<size_t>(length));
    diagram.GetOSVersion(version.empty() ? nullptr : version.data(), length);
    if (length > 0)
        Check(version[size_t(length) - 1] == 0);
    diagram.GetWrapper().m_hEmulator.store(0);
    wrapper.m_hEmulator.store(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input input(data, size);
    Notices(input);
    Fields(input);
    return 0;
}
