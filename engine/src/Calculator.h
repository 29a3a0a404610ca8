#pragma once

// The stand-in calculator: MENU, RUN (expression entry and evaluation), SHEET (a small
// spreadsheet), MEMORY (backup, memory files, SD card) and SYSTEM, driven by key codes. It
// runs only on the engine worker and reaches the host through CalculatorPort: busy and idle
// reports, the data tasks, INFORAM under its lock.
#include "CodeString.h"
#include "Evaluator.h"
#include "HostFields.h"
#include "MemoryImage.h"
#include "ProjectConfig.h"
#include "Screen.h"
#include "Sheet.h"

#include <functional>
#include <optional>

namespace jorn {

class CalculatorPort {
public:
    virtual ~CalculatorPort() = default;
    // CHECK 10 or 11 (and, while a key log plays a key, the key-log input notice 10).
    virtual void NotifyBusy(bool busy) = 0;
    // The computing time (or the hold). False when AC/ON broke it or the engine stops.
    virtual bool WaitComputation() = 0;
    // A plain wait (the boot screen); false when the engine stops.
    virtual bool WaitMs(int ms) = 0;
    // Runs the function with INFORAM under its lock; false when the engine stops first.
    virtual bool WithInfoRam(const std::function<void(uint8_t*)>& access) = 0;
    // Disarms an armed data task; false when it was not armed.
    virtual bool TakeArmed(int taskId) = 0;
    // Delivers a task notice; empty when no callback took it.
    virtual std::optional<uint32_t> NotifyTask(int taskId, uint32_t notice) = 0;
    virtual QString LastSDCardPathSet() = 0;
    virtual bool IsSDCardPathDone() = 0;
    virtual bool NeverIdleAfterBoot() = 0;
};

class Calculator {
public:
    enum class App : uint8_t { Menu = 0, Run = 1, Sheet = 2, Memory = 3, System = 4 };

    Calculator(CalculatorPort& port, const ProjectConfig& config);

    // Warm memory when both images are whole and of this ROM; otherwise a cold start.
    void LoadImages(const std::optional<MemoryRecord>& memory, const std::optional<CpuRecord>& cpu);
    // Reads the start-up values the host wrote at CHECK 10, shows the OS version, goes idle.
    void Boot();
    bool IsBooted() const { return m_booted; }
    const host::BootFields& BootFieldsRead() const { return m_bootFields; }
    bool ColdStart() const { return m_coldStart; }

    void PressKey(uint8_t keyCode);
    void DirectCharacter(uint16_t code);
    // A key of a playing key log; true when it ended in an error message.
    bool PlayKey(uint8_t keyCode);

    void InjectCopy(const Codes& codes);
    void InjectPaste();
    void InjectCellCopy();
    void InjectCellPaste();
    void InjectSDRequest(uint8_t kind);
    void InjectComputation();

    FrameBits Render() const;
    QString ScreenText() const;
    double Ans() const { return m_memory.ans; }
    std::string AnsText() const { return Evaluator::FormatNumber(m_memory.ans); }
    bool IsComputing() const { return m_computing; }
    App CurrentApp() const { return m_app; }
    const Sheet& GetSheet() const { return m_sheet; }

    MemoryRecord Memory() const;
    CpuRecord Cpu() const;

private:
    enum class Message : uint8_t { None, SyntaxError, MathError, Break, LinkError };
    struct SdAnswer {
        QString folder;
        std::vector<QString> names;
    };

    Screen Compose() const;
    void ComposeRun(Screen& s) const;
    void ComposeSheet(Screen& s) const;
    void ComposeMemory(Screen& s) const;
    void ComposeSystem(Screen& s) const;
    void ComposeMenu(Screen& s) const;
    void ComposeInputLine(Screen& s, int line, const Codes& codes, size_t cursor) const;

    void OpenApp(App app);
    void KeyMenu(uint8_t key);
    void KeyRun(uint8_t key);
    void KeySheet(uint8_t key);
    void KeyMemory(uint8_t key);
    void KeySystem(uint8_t key);

    // The code a key types (with SHIFT and ALPHA); 0 when it types nothing.
    uint16_t TypedCode(uint8_t key);
    void Insert(Codes& codes, size_t& cursor, std::span<const uint16_t> what);
    void DeleteAt(Codes& codes, size_t& cursor);
    void Execute();
    bool Compute(); // CHECK 10, the computing time; false when broken
    void EndComputation();

    void CopyOut(const Codes& codes);
    std::optional<Codes> PasteIn();
    void CopyCells();
    void PasteCells();
    void StoreEdit();
    void Recalculate();
    std::optional<SdAnswer> RequestSDCard(uint8_t kind, bool needNames);
    void MemoryBackup(bool restore);
    void MemoryFile(bool save);
    void MemoryCount();
    void MemorySDStatus();
    void Restore(const MemoryRecord& record);
    void SetMessage(Message message);

    struct Range {
        int c1, r1, c2, r2;
        int Columns() const { return c2 - c1 + 1; }
        int Rows() const { return r2 - r1 + 1; }
    };
    Range Selection() const;
    void MoveActive(int dc, int dr);

    CalculatorPort& m_port;
    const ProjectConfig& m_config;

    bool m_booted = false;
    bool m_coldStart = true;
    bool m_computing = false;
    bool m_bootScreen = false;
    bool m_lastKeyError = false;
    host::BootFields m_bootFields;
    std::optional<CpuRecord> m_restoredCpu;

    App m_app = App::Run;
    App m_previousApp = App::Run;
    int m_menuSelection = 0;
    bool m_shift = false;
    bool m_alpha = false;
    Message m_message = Message::None;
    std::u32string m_status; // MEMORY and SYSTEM status line

    MemoryRecord m_memory;
    Codes m_input;
    size_t m_cursor = 0;
    int m_recall = -1;

    Sheet m_sheet;
    int m_activeColumn = 1, m_activeRow = 1;
    int m_anchorColumn = 1, m_anchorRow = 1;
    bool m_selecting = false;
    bool m_editing = false;
    Codes m_edit;
    size_t m_editCursor = 0;
    int m_viewColumn = 1, m_viewRow = 1;
};

} // namespace jorn
