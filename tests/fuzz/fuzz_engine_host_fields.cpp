// What the host writes into INFORAM, at random: after a paste, a cell paste, an SD-card
// answer and at boot. The calculator runs its real paths over a stand-in port. Every byte
// outside the fields holds a pattern that must survive the run: a write running past the
// end of a field into the gap after it aborts.
#include "Calculator.h"
#include "InfoRam.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Port : public jorn::CalculatorPort {
public:
    explicit Port(std::vector<uint8_t>& ram) : m_ram(ram) {}
    void NotifyBusy(bool) override {}
    bool WaitComputation() override { return true; }
    bool WaitMs(int) override { return true; }
    bool WithInfoRam(const std::function<void(uint8_t*)>& access) override
    {
        access(m_ram.data());
        return true;
    }
    bool TakeArmed(int) override { return true; }
    std::optional<uint32_t> NotifyTask(int, uint32_t) override { return 0u; }
    QString LastSDCardPathSet() override { return "/nonexistent-sd"; }
    bool IsSDCardPathDone() override { return true; }
    bool NeverIdleAfterBoot() override { return false; }

private:
    std::vector<uint8_t>& m_ram;
};

constexpr uint8_t kGapPattern = 0xA5;

// The offsets of INFORAM that belong to no field.
const std::vector<uint32_t>& GapBytes()
{
    static const std::vector<uint32_t> gaps = [] {
        std::vector<bool> inField(INFORAM_SIZE, false);
        for (const InfoRamField& field : kInfoRamFields)
            for (uint32_t i = 0; i < field.width; ++i)
                inField[field.offset + i] = true;
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < INFORAM_SIZE; ++i)
            if (!inField[i])
                out.push_back(i);
        return out;
    }();
    return gaps;
}

// Spreads the input over the fields the host writes.
void Fill(std::vector<uint8_t>& ram, const uint8_t* data, size_t size)
{
    static const uint32_t kTargets[] = {
        INFORAM_ClipBoardSize_GetSize_value,
        INFORAM_SpreadSheetSize_GetSize_value,
        INFORAM_SpreadSheetSize_GetX_value,
        INFORAM_SpreadSheetSize_GetY_value,
        INFORAM_SDCardPath_count,
        INFORAM_CopyPosition_column,
        INFORAM_CopyPosition_row,
    };
    size_t at = 0;
    for (uint32_t target : kTargets) {
        for (int k = 0; k < 4 && at < size; ++k)
            ram[target + uint32_t(k)] = data[at++];
    }
    // Keep the sizes mostly plausible so the reads get deep.
    for (uint32_t target : {INFORAM_ClipBoardSize_GetSize_value, INFORAM_SpreadSheetSize_GetSize_value})
        ram[target + 2] &= 0x01, ram[target + 3] = 0;
    const size_t rest = size - at;
    const uint32_t areas[] = {INFORAM_ClipBoard_GET_raw, INFORAM_SpreadSheet_GET_raw,
                              INFORAM_SpreadSheet_AUX_raw, INFORAM_SDCardPath_list, INFORAM_AddinLoad_names};
    for (uint32_t area : areas)
        std::memcpy(ram.data() + area, data + at,
                    std::min<size_t>(rest, area == INFORAM_AddinLoad_names ? 134 : 1600));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> ram(INFORAM_SIZE, 0);
    for (uint32_t at : GapBytes())
        ram[at] = kGapPattern;
    Fill(ram, data, size);
    Port port(ram);
    jorn::ProjectConfig config;
    config.bootMs = 0;
    jorn::Calculator calculator(port, config);
    calculator.Boot();
    calculator.InjectPaste();
    for (uint8_t key : {0x49, 0x63}) // MENU, 2: the sheet
        calculator.PressKey(key);
    calculator.InjectCellPaste();
    calculator.InjectCellCopy();
    for (uint8_t kind = 0; kind <= 4; ++kind)
        calculator.InjectSDRequest(kind);
    calculator.Render();
    for (uint32_t at : GapBytes())
        if (ram[at] != kGapPattern)
            std::abort();
    return 0;
}
