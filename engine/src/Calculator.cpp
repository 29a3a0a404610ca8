/*
 * Simulates a calculator with menu, RUN, SHEET, MEMORY and SYSTEM applications, driven by key
 * codes and direct characters, and turns its state into a screen. LoadImages has to come before
 * Boot. Boot reads the host's start-up fields and applies any restored CPU record, and every key
 * is ignored until it has run. Persistent state lives in a MemoryRecord, with the sheet's cells
 * held live in m_sheet, and a CpuRecord. Data exchange with the host goes through the port: a task
 * must be armed (TakeArmed), then values are written to or read from INFORAM under WithInfoRam,
 * and NotifyTask carries the notice and returns the host's answer. Computations run as busy/idle
 * reports around WaitComputation, and an interrupted one ends as Break.
 */
#include "Calculator.h"

#include "InfoRam.h"
#include "KeyCodes.h"
#include "LocalPath.h"

#include <QDir>
#include <QFileInfo>

namespace jorn {

namespace {

// Widens each byte to one char32_t without decoding UTF-8, so only single-byte text converts as
// written.
std::u32string U32(std::string_view text)
{
    return std::u32string(text.begin(), text.end());
}

std::u32string U32(const QString& text)
{
    return text.toStdU32String();
}

// The SHEET view is three columns by five rows, and each cell is six screen characters wide;
// ComposeSheet uses these for scrolling and layout.
constexpr int kViewColumns = 3;
constexpr int kViewRows = 5;
constexpr int kCellWidth = 6;

// Maps the ten digit keys to 0 to 9 and every other key to -1. KeyMenu and TypedCode rely on -1
// meaning "not a digit".
int DigitOfKey(uint8_t key)
{
    switch (key) {
    case key::D0:
        return 0;
    case key::D1:
        return 1;
    case key::D2:
        return 2;
    case key::D3:
        return 3;
    case key::D4:
        return 4;
    case key::D5:
        return 5;
    case key::D6:
        return 6;
    case key::D7:
        return 7;
    case key::D8:
        return 8;
    case key::D9:
        return 9;
    default:
        return -1;
    }
}

// In the RUN and SHEET error states, any of these four keys dismisses the message.
bool IsArrow(uint8_t key)
{
    return key == key::Left || key == key::Right || key == key::Up || key == key::Down;
}

} // namespace

Calculator::Calculator(CalculatorPort& port, const ProjectConfig& config) : m_port(port), m_config(config)
{
}

// The start is cold unless both images are present. With both, the memory image is applied at
// once, while the CPU record is kept pending until Boot applies it. Memory without CPU (or the
// reverse) is ignored entirely.
void Calculator::LoadImages(const std::optional<MemoryRecord>& memory, const std::optional<CpuRecord>& cpu)
{
    m_coldStart = !(memory && cpu);
    if (m_coldStart)
        return;
    Restore(*memory);
    m_restoredCpu = cpu;
}

// Rebuilds the sheet from the flat, row-major cells array, so the cell at (column c, row r) is at
// index (r-1)*Columns + c-1. For example, with 5 columns, cell (3, 2) is at index 7. Recalculating
// afterwards makes formula values current.
void Calculator::Restore(const MemoryRecord& record)
{
    m_memory = record;
    m_sheet.Clear();
    for (int row = 1; row <= Sheet::Rows; ++row)
        for (int column = 1; column <= Sheet::Columns; ++column)
            m_sheet.Set(column, row, record.cells[size_t((row - 1) * Sheet::Columns + column - 1)]);
    m_sheet.Recalculate();
}

MemoryRecord Calculator::Memory() const
{
    // m_memory.cells is not updated by edits; the live cells are in m_sheet, so they are copied in
    // here.
    MemoryRecord record = m_memory;
    record.cells = m_sheet.Cells();
    return record;
}

CpuRecord Calculator::Cpu() const
{
    // Pending until Boot, so a save before boot writes back exactly what was loaded.
    if (m_restoredCpu)
        return *m_restoredCpu; // not booted yet: keep what was loaded
    CpuRecord cpu;
    cpu.app = uint8_t(m_app);
    cpu.input = m_input;
    // The cursor is clamped to the input length so that the record never points past its input.
    cpu.cursor = uint16_t(std::min(m_cursor, m_input.size()));
    cpu.activeColumn = uint8_t(m_activeColumn);
    cpu.activeRow = uint8_t(m_activeRow);
    cpu.anchorColumn = uint8_t(m_anchorColumn);
    cpu.anchorRow = uint8_t(m_anchorRow);
    cpu.selecting = m_selecting;
    return cpu;
}

// ---- Boot ----

void Calculator::Boot()
{
    // A second Boot does nothing, which keeps a restored state from being reapplied over live
    // state.
    if (m_booted)
        return;
    // The busy report comes before the boot fields are read and before the boot wait. The idle
    // report at the end closes it.
    m_port.NotifyBusy(true);
    // The host wrote the start-up values in its CHECK 10 callback, which has returned.
    m_port.WithInfoRam([this](uint8_t* ram) { m_bootFields = host::ReadBootFields(ram); });
    // A nonzero firstStart forces a cold start. Any loaded CPU record, memory image and sheet
    // cells are discarded even though LoadImages accepted them.
    if (m_bootFields.firstStart != 0) {
        m_coldStart = true;
        m_restoredCpu.reset();
        m_memory = {};
        m_sheet.Clear();
    }
    m_booted = true;
    // RUN is the default; a stored app value above System is ignored, and RUN stays.
    m_app = App::Run;
    if (m_restoredCpu) {
        const CpuRecord& cpu = *m_restoredCpu;
        if (cpu.app <= uint8_t(App::System))
            m_app = App(cpu.app);
        m_input = cpu.input;
        m_cursor = cpu.cursor;
        m_activeColumn = cpu.activeColumn;
        m_activeRow = cpu.activeRow;
        m_anchorColumn = cpu.anchorColumn;
        m_anchorRow = cpu.anchorRow;
        m_selecting = cpu.selecting;
        // Cleared so that Cpu() reports live state from now on.
        m_restoredCpu.reset();
    }
    // While m_bootScreen is set, Compose shows only the OS line, and the calculator reports itself
    // computing.
    m_computing = true;
    m_bootScreen = true;
    m_port.WaitMs(m_config.bootMs);
    // With the port's never-idle setting, a further WaitMs(-1) precedes the idle report.
    if (m_port.NeverIdleAfterBoot())
        m_port.WaitMs(-1);
    m_bootScreen = false;
    m_computing = false;
    m_port.NotifyBusy(false);
}

// ---- Keys ----

bool Calculator::PlayKey(uint8_t keyCode)
{
    // Returns whether the key ended in an error, which SetMessage or the SD paths record. The
    // three check keys are refused before PressKey and count as no error.
    m_lastKeyError = false;
    if (keyCode == key::CapScreen || keyCode == key::CapAns || keyCode == key::Pause)
        return false; // check keys only produce check data
    PressKey(keyCode);
    return m_lastKeyError;
}

void Calculator::SetMessage(Message message)
{
    m_message = message;
    // Only the three error messages mark the key as failed; Break does not.
    if (message == Message::SyntaxError || message == Message::MathError || message == Message::LinkError)
        m_lastKeyError = true;
}

void Calculator::PressKey(uint8_t key)
{
    m_lastKeyError = false;
    // Keys are ignored before Boot and for codes that are not keypad keys.
    if (!m_booted || !IsKeyPadKey(key))
        return;
    // MENU works from every app. It remembers the app it left (not the menu itself) for EXIT, and
    // drops any message, edit, shift and alpha.
    if (key == key::Menu) {
        if (m_app != App::Menu)
            m_previousApp = m_app;
        m_message = Message::None;
        m_editing = false;
        m_shift = m_alpha = false;
        m_app = App::Menu;
        return;
    }
    switch (m_app) {
    case App::Menu:
        KeyMenu(key);
        break;
    case App::Run:
        KeyRun(key);
        break;
    case App::Sheet:
        KeySheet(key);
        break;
    case App::Memory:
        KeyMemory(key);
        break;
    case App::System:
        KeySystem(key);
        break;
    }
}

// Inserts one character code directly, without key mapping or shift and alpha. In SHEET it starts
// a fresh, empty edit if none is open. In the menu, '1' to '4' open an app the same way the digit
// keys do. Code 0 and other apps are ignored.
void Calculator::DirectCharacter(uint16_t code)
{
    m_lastKeyError = false;
    if (!m_booted || code == 0)
        return;
    const Codes one{code};
    switch (m_app) {
    case App::Run:
        m_message = Message::None;
        Insert(m_input, m_cursor, one);
        break;
    case App::Sheet:
        if (!m_editing) {
            m_editing = true;
            m_edit.clear();
            m_editCursor = 0;
        }
        Insert(m_edit, m_editCursor, one);
        break;
    case App::Menu:
        if (code >= '1' && code <= '4')
            OpenApp(App(code - '0'));
        break;
    default:
        break;
    }
}

void Calculator::OpenApp(App app)
{
    // Clears the message, the MEMORY status and sheet editing, but keeps the RUN input, the sheet
    // selection and the active cell.
    m_app = app;
    m_message = Message::None;
    m_status.clear();
    m_editing = false;
}

void Calculator::KeyMenu(uint8_t key)
{
    const int digit = DigitOfKey(key);
    if (digit >= 1 && digit <= 4) {
        OpenApp(App(digit));
    } else if (key == key::Up) {
        // Wraps over the four items: from the first item, (0+3)%4 = 3 selects the last.
        m_menuSelection = (m_menuSelection + 3) % 4;
    } else if (key == key::Down) {
        m_menuSelection = (m_menuSelection + 1) % 4;
    } else if (key == key::Exe) {
        OpenApp(App(m_menuSelection + 1));
    } else if (key == key::Exit) {
        // Returns to the app left with MENU. If none was recorded (still Menu), it opens RUN.
        OpenApp(m_previousApp == App::Menu ? App::Run : m_previousApp);
    }
}

// Shift and alpha affect only one key: both flags are cleared before mapping. Alpha turns six keys
// into A to F, and other keys under alpha map as usual. Shift only changes Negative into Ans. A
// result of 0 means the key types nothing.
uint16_t Calculator::TypedCode(uint8_t key)
{
    const bool shift = m_shift;
    const bool alpha = m_alpha;
    m_shift = m_alpha = false;
    if (alpha) {
        switch (key) {
        case key::XThetaT:
            return 'A';
        case key::Log:
            return 'B';
        case key::Ln:
            return 'C';
        case key::Sin:
            return 'D';
        case key::Cos:
            return 'E';
        case key::Tan:
            return 'F';
        default:
            break;
        }
    }
    const int digit = DigitOfKey(key);
    if (digit >= 0)
        return uint16_t('0' + digit);
    switch (key) {
    case key::Point:
        return '.';
    case key::Exp:
        return code::Exp;
    case key::Negative:
        return shift ? code::Ans : code::Negative;
    case key::Plus:
        return code::Plus;
    case key::Minus:
        return code::Minus;
    case key::Times:
        return code::Times;
    case key::Divide:
        return code::Divide;
    case key::Power:
        return code::Power;
    case key::OpenParen:
        return '(';
    case key::CloseParen:
        return ')';
    case key::Square:
        return code::Square;
    case key::Sin:
        return code::Sin;
    case key::Cos:
        return code::Cos;
    case key::Tan:
        return code::Tan;
    case key::Log:
        return code::Log;
    case key::Ln:
        return code::Ln;
    case key::Comma:
        return ',';
    case key::Sto:
        return code::Store;
    default:
        return 0;
    }
}

// Clamps the cursor, then inserts the codes in order at it, advancing it past each one. For
// example, "12" with cursor 1 plus "3" gives "132" with cursor 2. Once MaxInputCodes is reached,
// the rest is dropped silently.
void Calculator::Insert(Codes& codes, size_t& cursor, std::span<const uint16_t> what)
{
    cursor = std::min(cursor, codes.size());
    for (uint16_t c : what) {
        if (codes.size() >= MemoryImage::MaxInputCodes)
            break;
        codes.insert(codes.begin() + std::ptrdiff_t(cursor), c);
        ++cursor;
    }
}

// Deletes the code before the cursor. At cursor 0 it deletes the first code instead, so DEL at the
// start deletes forwards. An empty buffer is left as it is.
void Calculator::DeleteAt(Codes& codes, size_t& cursor)
{
    cursor = std::min(cursor, codes.size());
    if (cursor > 0) {
        codes.erase(codes.begin() + std::ptrdiff_t(cursor - 1));
        --cursor;
    } else if (!codes.empty()) {
        codes.erase(codes.begin());
    }
}

void Calculator::KeyRun(uint8_t key)
{
    // Break and Link ERROR are dismissed by any key, and the key then acts normally, except EXIT,
    // which only dismisses.
    if (m_message == Message::Break || m_message == Message::LinkError) {
        m_message = Message::None; // any key goes on editing
        if (key == key::Exit)
            return;
    } else if (m_message != Message::None) {
        // An error stays until EXIT, AC/ON or an arrow, which returns to editing.
        if (key == key::Exit || IsArrow(key)) {
            m_message = Message::None;
        } else if (key == key::AcOn) {
            m_message = Message::None;
            m_input.clear();
            m_cursor = 0;
        }
        return;
    }
    switch (key) {
    case key::Shift:
        m_shift = !m_shift;
        return;
    case key::Alpha:
        m_alpha = !m_alpha;
        return;
    // AC/ON also ends history recall, so the next Up starts again from the newest entry.
    case key::AcOn:
        m_input.clear();
        m_cursor = 0;
        m_recall = -1;
        m_shift = m_alpha = false;
        return;
    case key::Exit:
        m_shift = m_alpha = false;
        return;
    case key::Left:
        if (m_cursor > 0)
            --m_cursor;
        return;
    case key::Right:
        if (m_cursor < m_input.size())
            ++m_cursor;
        return;
    case key::Up:
    case key::Down: {
        // m_recall counts back from the newest entry: -1 is the live line, and 0 is
        // history[entries-1]. For example, with 3 entries, Up, Up gives history[2] then
        // history[1], and Down from 0 returns to -1 with an empty line. Keys that cannot move
        // return without touching the input.
        const int entries = int(m_memory.history.size());
        if (key == key::Up && m_recall + 1 < entries)
            ++m_recall;
        else if (key == key::Down && m_recall >= 0)
            --m_recall;
        else
            return;
        if (m_recall >= 0)
            m_input = m_memory.history[size_t(entries - 1 - m_recall)].expression;
        else
            m_input.clear();
        m_cursor = m_input.size();
        return;
    }
    case key::Del:
        DeleteAt(m_input, m_cursor);
        return;
    case key::Exe:
        Execute();
        return;
    case key::F1:
        // On an empty line the value of Ans is copied as number codes.
        CopyOut(m_input.empty() ? Evaluator::NumberCodes(m_memory.ans) : m_input);
        return;
    case key::F2:
        if (auto codes = PasteIn())
            Insert(m_input, m_cursor, *codes);
        return;
    default:
        break;
    }
    // Read before TypedCode, which clears the flag.
    const bool wasShift = m_shift;
    const uint16_t typed = TypedCode(key);
    if (typed == 0)
        return;
    const bool isOperator = typed == code::Plus || typed == code::Minus || typed == code::Times ||
                            typed == code::Divide || typed == code::Power || typed == code::Square ||
                            typed == code::Store;
    // An operator typed on an empty line is prefixed with Ans: "+", "2" gives Ans+2. After shift
    // it is not prefixed.
    if (isOperator && m_input.empty() && !wasShift) {
        const Codes ans{code::Ans};
        Insert(m_input, m_cursor, ans);
    }
    const Codes one{typed};
    Insert(m_input, m_cursor, one);
}

// Reports busy and waits for the port. A false result means the wait was broken, which callers
// show as Break. The idle report is left to EndComputation so that callers can update state first.
bool Calculator::Compute()
{
    m_computing = true;
    m_port.NotifyBusy(true);
    const bool completed = m_port.WaitComputation();
    m_computing = false;
    return completed;
}

void Calculator::EndComputation()
{
    m_port.NotifyBusy(false);
}

void Calculator::Execute()
{
    if (m_input.empty())
        return;
    // The result is evaluated before the computation wait but applied only after a completed wait.
    // A Break keeps the input and leaves Ans, variables and history unchanged.
    Evaluator::Context context;
    context.ans = m_memory.ans;
    context.variables = m_memory.variables;
    const EvalResult result = Evaluator::Evaluate(m_input, context);
    if (!Compute()) {
        SetMessage(Message::Break);
        EndComputation();
        return;
    }
    if (result.error == EvalError::Syntax) {
        SetMessage(Message::SyntaxError);
    } else if (result.error != EvalError::None) {
        SetMessage(Message::MathError);
    } else {
        m_memory.ans = result.value;
        if (result.assignTo >= 0)
            m_memory.variables[size_t(result.assignTo)] = result.value;
        m_memory.history.push_back({m_input, result.value});
        // The history keeps at most MaxHistory entries, dropping the oldest first.
        if (m_memory.history.size() > MemoryRecord::MaxHistory)
            m_memory.history.erase(m_memory.history.begin());
        m_input.clear();
        m_cursor = 0;
        m_recall = -1;
    }
    EndComputation();
}

void Calculator::InjectComputation()
{
    if (!Compute())
        SetMessage(Message::Break);
    EndComputation();
}

// ---- Data tasks ----

void Calculator::CopyOut(const Codes& codes)
{
    // The copy needs task 9 armed; otherwise Link ERROR is shown and nothing is written.
    if (!m_port.TakeArmed(9)) {
        SetMessage(Message::LinkError);
        return;
    }
    const std::vector<uint8_t> bytes = BytesFromCodes(codes);
    m_port.WithInfoRam([&](uint8_t* ram) {
        // At most width-1 bytes are copied so that the zero terminator always fits, and the size
        // field holds the truncated length.
        const size_t n = std::min<size_t>(bytes.size(), INFORAM_ClipBoard_SET_raw_WIDTH - 1);
        std::copy_n(bytes.begin(), n, ram + INFORAM_ClipBoard_SET_raw);
        ram[INFORAM_ClipBoard_SET_raw + n] = 0;
        InfoRamWriteInt32(ram, INFORAM_ClipBoardSize_SetSize_value, int32_t(n));
    });
    m_port.NotifyTask(9, 0);
}

std::optional<Codes> Calculator::PasteIn()
{
    // The paste needs task 8 armed. GetSize is zeroed before notice 7, so a size left from an
    // earlier paste is not read back.
    if (!m_port.TakeArmed(8)) {
        SetMessage(Message::LinkError);
        return std::nullopt;
    }
    m_port.WithInfoRam([](uint8_t* ram) { InfoRamWriteInt32(ram, INFORAM_ClipBoardSize_GetSize_value, 0); });
    const auto answer = m_port.NotifyTask(8, 7);
    // A missing or nonzero answer pastes nothing and shows no message. ReadPaste may still yield
    // nothing.
    if (!answer || *answer != 0)
        return std::nullopt;
    std::optional<Codes> codes;
    m_port.WithInfoRam([&](uint8_t* ram) { codes = host::ReadPaste(ram); });
    return codes;
}

void Calculator::InjectCopy(const Codes& codes)
{
    CopyOut(codes);
}

void Calculator::InjectPaste()
{
    if (auto codes = PasteIn()) {
        // The pasted codes go into the sheet's open edit if there is one. Otherwise they go into
        // the RUN input, whatever app is showing, and dismiss any message.
        if (m_app == App::Sheet && m_editing) {
            Insert(m_edit, m_editCursor, *codes);
        } else {
            m_message = Message::None;
            Insert(m_input, m_cursor, *codes);
        }
    }
}

void Calculator::InjectCellCopy()
{
    CopyCells();
}

void Calculator::InjectCellPaste()
{
    PasteCells();
}

// ---- SHEET ----

Calculator::Range Calculator::Selection() const
{
    // Returns the selection normalised so that c1<=c2 and r1<=r2, whichever way it was extended.
    // For example, active (2,5) with anchor (4,2) gives (2,2)-(4,5). Without a selection it is the
    // active cell alone.
    if (!m_selecting)
        return {m_activeColumn, m_activeRow, m_activeColumn, m_activeRow};
    return {std::min(m_activeColumn, m_anchorColumn), std::min(m_activeRow, m_anchorRow),
            std::max(m_activeColumn, m_anchorColumn), std::max(m_activeRow, m_anchorRow)};
}

void Calculator::MoveActive(int dc, int dr)
{
    m_activeColumn = std::clamp(m_activeColumn + dc, 1, Sheet::Columns);
    m_activeRow = std::clamp(m_activeRow + dr, 1, Sheet::Rows);
}

void Calculator::Recalculate()
{
    // Values are recalculated before the computation wait, so they are updated even when the wait
    // ends as Break.
    m_sheet.Recalculate();
    if (!Compute())
        SetMessage(Message::Break);
    EndComputation();
}

void Calculator::StoreEdit()
{
    m_sheet.SetFromCodes(m_activeColumn, m_activeRow, m_edit);
    m_editing = false;
    m_edit.clear();
    m_editCursor = 0;
    Recalculate();
    // After a store the active cell moves down one row, but not below the last row.
    MoveActive(0, 1);
}

void Calculator::KeySheet(uint8_t key)
{
    // While a message shows, keys only dismiss it (EXIT, AC/ON, arrows) or are swallowed.
    if (m_message != Message::None) {
        if (key == key::Exit || key == key::AcOn || IsArrow(key))
            m_message = Message::None;
        return;
    }
    if (m_editing) {
        switch (key) {
        case key::Shift:
            m_shift = !m_shift;
            return;
        case key::Alpha:
            m_alpha = !m_alpha;
            return;
        // Leaves the edit without storing it; the cell keeps its old content.
        case key::AcOn:
        case key::Exit:
            m_editing = false;
            m_edit.clear();
            return;
        case key::Exe:
            StoreEdit();
            return;
        case key::Left:
            if (m_editCursor > 0)
                --m_editCursor;
            return;
        case key::Right:
            if (m_editCursor < m_edit.size())
                ++m_editCursor;
            return;
        case key::Del:
        case key::F4:
            DeleteAt(m_edit, m_editCursor);
            return;
        case key::F1:
            CopyOut(m_edit);
            return;
        case key::F2:
            if (auto codes = PasteIn())
                Insert(m_edit, m_editCursor, *codes);
            return;
        case key::F3: {
            const Codes eq{'='};
            Insert(m_edit, m_editCursor, eq);
            return;
        }
        case key::F5: {
            const Codes colon{':'};
            Insert(m_edit, m_editCursor, colon);
            return;
        }
        case key::F6: {
            const Codes sum{code::CellSum};
            Insert(m_edit, m_editCursor, sum);
            return;
        }
        default:
            break;
        }
        // Any other typed key goes into the edit at the cursor.
        if (const uint16_t typed = TypedCode(key)) {
            const Codes one{typed};
            Insert(m_edit, m_editCursor, one);
        }
        return;
    }
    switch (key) {
    case key::Shift:
        m_shift = !m_shift;
        return;
    case key::Alpha:
        m_alpha = !m_alpha;
        return;
    case key::Left:
        MoveActive(-1, 0);
        return;
    case key::Right:
        MoveActive(1, 0);
        return;
    case key::Up:
        MoveActive(0, -1);
        return;
    case key::Down:
        MoveActive(0, 1);
        return;
    case key::Exit:
        // EXIT first drops a selection, and only a second EXIT goes to the menu.
        if (m_selecting)
            m_selecting = false;
        else
            OpenApp(App::Menu);
        return;
    case key::AcOn:
        m_selecting = false;
        return;
    case key::Exe:
        m_editing = true;
        // Opens the cell's existing content for editing with the cursor at the end.
        m_edit = m_sheet.EditCodes(m_activeColumn, m_activeRow);
        m_editCursor = m_edit.size();
        return;
    case key::F1:
        CopyCells();
        return;
    case key::F2:
        PasteCells();
        return;
    case key::F3:
        m_editing = true;
        m_edit = {'='};
        m_editCursor = 1;
        return;
    // Empties every selected cell, ends the selection, then recalculates.
    case key::F4: {
        const Range r = Selection();
        for (int row = r.r1; row <= r.r2; ++row)
            for (int column = r.c1; column <= r.c2; ++column)
                m_sheet.Set(column, row, {});
        m_selecting = false;
        Recalculate();
        return;
    }
    case key::F5:
        // Each press toggles selecting and moves the anchor to the active cell, so a new selection
        // always starts at the current cell.
        m_selecting = !m_selecting;
        m_anchorColumn = m_activeColumn;
        m_anchorRow = m_activeRow;
        return;
    case key::F6: {
        const Range r = Selection();
        // With more than one cell selected and a row free below, a sum formula is written into the
        // cell under the block's first column. For example, A1:B3 puts the CellSum code followed
        // by "A1:B3)" into A4, which becomes active. The stored formula has no leading '='.
        // Otherwise a "=" + sum edit is opened.
        if (r.Columns() * r.Rows() > 1 && r.r2 < Sheet::Rows) {
            Codes formula{code::CellSum};
            for (char32_t ch : Sheet::ReferenceName(r.c1, r.r1))
                formula.push_back(uint16_t(ch));
            formula.push_back(':');
            for (char32_t ch : Sheet::ReferenceName(r.c2, r.r2))
                formula.push_back(uint16_t(ch));
            formula.push_back(')');
            m_sheet.Set(r.c1, r.r2 + 1, {Sheet::Kind::Formula, 0, formula});
            m_selecting = false;
            m_activeColumn = r.c1;
            m_activeRow = r.r2 + 1;
            Recalculate();
        } else {
            m_editing = true;
            m_edit = {'=', code::CellSum};
            m_editCursor = 2;
        }
        return;
    }
    default:
        break;
    }
    // Typing a character replaces the cell's content with a new edit that starts with that
    // character.
    if (const uint16_t typed = TypedCode(key)) {
        m_editing = true;
        m_edit = {typed};
        m_editCursor = 1;
    }
}

void Calculator::CopyCells()
{
    // Builds two texts with the same grid shape: rows separated by Cr and cells by Tab. The values
    // text holds each cell as shown. The formulas text holds the edit codes of formula cells only,
    // leaving the others empty. For example, a 2x2 block gives v11 Tab v12 Cr v21 Tab v22.
    const Range r = Selection();
    Codes values;
    Codes formulas;
    for (int row = r.r1; row <= r.r2; ++row) {
        if (row > r.r1) {
            values.push_back(code::Cr);
            formulas.push_back(code::Cr);
        }
        for (int column = r.c1; column <= r.c2; ++column) {
            if (column > r.c1) {
                values.push_back(code::Tab);
                formulas.push_back(code::Tab);
            }
            const Codes shown = m_sheet.DisplayCodes(column, row);
            values.insert(values.end(), shown.begin(), shown.end());
            if (m_sheet.At(column, row).kind == Sheet::Kind::Formula) {
                const Codes edit = m_sheet.EditCodes(column, row);
                formulas.insert(formulas.end(), edit.begin(), edit.end());
            }
        }
    }
    // The texts are built before the check, but nothing is written unless task 13 is armed.
    if (!m_port.TakeArmed(13)) {
        SetMessage(Message::LinkError);
        return;
    }
    const std::vector<uint8_t> valueBytes = BytesFromCodes(values);
    const std::vector<uint8_t> formulaBytes = BytesFromCodes(formulas);
    m_port.WithInfoRam([&](uint8_t* ram) {
        // Each text is cut to the data area minus one byte so that its terminator fits. The size
        // field records only the values text's length.
        const size_t nv = std::min<size_t>(valueBytes.size(), INFORAM_DATA_AREA_SIZE - 1);
        std::copy_n(valueBytes.begin(), nv, ram + INFORAM_SpreadSheet_SET_raw);
        ram[INFORAM_SpreadSheet_SET_raw + nv] = 0;
        const size_t nf = std::min<size_t>(formulaBytes.size(), INFORAM_DATA_AREA_SIZE - 1);
        std::copy_n(formulaBytes.begin(), nf, ram + INFORAM_SpreadSheet_AUX_raw);
        ram[INFORAM_SpreadSheet_AUX_raw + nf] = 0;
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_SetSize_value, int32_t(nv));
        // The block's width and height and its top-left cell tell the host where the copy came
        // from.
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_SetX_value, r.Columns());
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_SetY_value, r.Rows());
        InfoRamWriteInt32(ram, INFORAM_CopyPosition_column, r.c1);
        InfoRamWriteInt32(ram, INFORAM_CopyPosition_row, r.r1);
    });
    m_port.NotifyTask(13, 0);
}

void Calculator::PasteCells()
{
    if (!m_port.TakeArmed(12)) {
        SetMessage(Message::LinkError);
        return;
    }
    // Gives the host the destination block's size and clears the get fields, the origin and the
    // AUX text before notice 7, so values from an earlier paste are not read back.
    const Range r = Selection();
    m_port.WithInfoRam([&](uint8_t* ram) {
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_SetX_value, r.Columns());
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_SetY_value, r.Rows());
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetSize_value, 0);
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetX_value, 0);
        InfoRamWriteInt32(ram, INFORAM_SpreadSheetSize_GetY_value, 0);
        InfoRamWriteInt32(ram, INFORAM_CopyPosition_column, 0);
        InfoRamWriteInt32(ram, INFORAM_CopyPosition_row, 0);
        ram[INFORAM_SpreadSheet_AUX_raw] = 0;
    });
    const auto answer = m_port.NotifyTask(12, 7);
    if (!answer || *answer != 0)
        return;
    std::optional<host::CellPaste> paste;
    m_port.WithInfoRam([&](uint8_t* ram) { paste = host::ReadCellPaste(ram); });
    if (!paste)
        return;
    // References are shifted only when the host gives an origin with both coordinates nonzero. For
    // example, copied from A1 and pasted at C2 gives dc=2 and dr=1. Without an origin, formulas
    // are kept as written.
    const bool shift = paste->originColumn != 0 && paste->originRow != 0;
    const int dc = shift ? r.c1 - paste->originColumn : 0;
    const int dr = shift ? r.r1 - paste->originRow : 0;
    // The pasted block's own size is used from the selection's top-left cell, not the selection's
    // size. Cells beyond the sheet's edge are dropped.
    for (int i = 0; i < paste->rows && r.r1 + i <= Sheet::Rows; ++i) {
        for (int j = 0; j < paste->columns && r.c1 + j <= Sheet::Columns; ++j) {
            const Codes* formula = nullptr;
            // A cell counts as a formula only when its formula text starts with '='. The '=' is
            // stripped before storing, matching formulas stored without it.
            if (size_t(i) < paste->formulas.size() && size_t(j) < paste->formulas[size_t(i)].size() &&
                !paste->formulas[size_t(i)][size_t(j)].empty() &&
                paste->formulas[size_t(i)][size_t(j)][0] == '=')
                formula = &paste->formulas[size_t(i)][size_t(j)];
            if (formula) {
                const std::span<const uint16_t> body(formula->data() + 1, formula->size() - 1);
                Codes shifted = Sheet::ShiftReferences(body, dc, dr);
                if (shifted.size() > 255)
                    shifted.resize(255);
                m_sheet.Set(r.c1 + j, r.r1 + i, {Sheet::Kind::Formula, 0, shifted});
            } else {
                // A cell missing from the values grid becomes empty. Both kinds are capped at 255
                // codes.
                Codes value;
                if (size_t(i) < paste->values.size() && size_t(j) < paste->values[size_t(i)].size())
                    value = paste->values[size_t(i)][size_t(j)];
                if (value.size() > 255)
                    value.resize(255);
                m_sheet.SetFromCodes(r.c1 + j, r.r1 + i, value);
            }
        }
    }
    m_selecting = false;
    Recalculate();
}

// ---- MEMORY ----

std::optional<Calculator::SdAnswer> Calculator::RequestSDCard(uint8_t kind, bool needNames)
{
    // The request needs task 15 armed. The request kind is written and the count is zeroed before
    // notice 0.
    if (!m_port.TakeArmed(15)) {
        SetMessage(Message::LinkError);
        return std::nullopt;
    }
    m_port.WithInfoRam([&](uint8_t* ram) {
        ram[INFORAM_SDCardPath_kind] = kind;
        InfoRamWriteInt32(ram, INFORAM_SDCardPath_count, 0);
    });
    const auto answer = m_port.NotifyTask(15, 0);
    // Answer 1 is a cancel: status only, with no key error. Any other nonzero or missing answer is
    // SD ERROR.
    if (answer && *answer == 1) {
        m_status = U"Cancelled";
        return std::nullopt;
    }
    if (!answer || *answer != 0) {
        m_status = U"SD ERROR";
        m_lastKeyError = true;
        return std::nullopt;
    }
    SdAnswer result;
    // The folder is the path the host last set through the port, not anything read from INFORAM.
    result.folder = m_port.LastSDCardPathSet();
    std::optional<std::vector<QString>> names;
    m_port.WithInfoRam([&](uint8_t* ram) { names = host::ReadSDCardNames(ram); });
    // The request fails when the names cannot be read, when names are required but none came, or
    // (for every kind but 4) when the folder is not an existing directory.
    if (!names || (needNames && names->empty()) || (kind != 4 && !QFileInfo(result.folder).isDir())) {
        m_status = U"SD ERROR";
        m_lastKeyError = true;
        return std::nullopt;
    }
    result.names = std::move(*names);
    return result;
}

void Calculator::MemoryBackup(bool restore)
{
    const auto sd = RequestSDCard(0, false);
    if (!sd)
        return;
    // Backup and restore always use this fixed file name in the answered folder.
    const QString path = LocalPath::Join(sd->folder, QStringLiteral("BACKUP.v2m"));
    std::optional<MemoryRecord> record;
    if (restore) {
        // For a restore, the file is read and decoded before the computation wait, but it is
        // applied only after a completed wait. A Break leaves the state untouched.
        if (const auto bytes = MemoryImage::ReadWhole(path))
            record = MemoryImage::DecodeMemoryFile(*bytes);
    }
    if (!Compute()) {
        SetMessage(Message::Break);
        EndComputation();
        return;
    }
    bool ok = false;
    if (restore) {
        if (record) {
            Restore(*record);
            ok = true;
        }
    } else {
        // A save counts as done only when WriteAtomically returns 0.
        ok = MemoryImage::WriteAtomically(path, MemoryImage::EncodeMemoryFile(Memory())) == 0;
    }
    m_status = ok ? U"Done" : U"SD ERROR";
    m_lastKeyError = !ok;
    EndComputation();
}

void Calculator::MemoryFile(bool save)
{
    const auto sd = RequestSDCard(save ? 3 : 2, true);
    if (!sd)
        return;
    // Only the first returned name is used. Unlike backup, there is no computation wait here.
    const QString path = LocalPath::Join(sd->folder, sd->names.front());
    bool ok = false;
    if (save) {
        ok = MemoryImage::WriteAtomically(path, MemoryImage::EncodeMemoryFile(Memory())) == 0;
    } else if (const auto bytes = MemoryImage::ReadWhole(path)) {
        if (const auto record = MemoryImage::DecodeMemoryFile(*bytes)) {
            Restore(*record);
            ok = true;
        }
    }
    m_status = ok ? U"Done" : U"SD ERROR";
    m_lastKeyError = !ok;
}

void Calculator::MemoryCount()
{
    const auto sd = RequestSDCard(1, true);
    if (!sd)
        return;
    int readable = 0;
    for (const QString& name : sd->names) {
        const auto bytes = MemoryImage::ReadWhole(LocalPath::Join(sd->folder, name));
        // Counts the files that both read and decode, giving a status such as "Files: 2/3".
        readable += bytes && MemoryImage::DecodeMemoryFile(*bytes).has_value();
    }
    m_status = U32("Files: " + std::to_string(readable) + "/" + std::to_string(sd->names.size()));
}

void Calculator::MemorySDStatus()
{
    // Kind 4 skips the folder check, so the host's path setting can be asked about without a valid
    // directory.
    if (!RequestSDCard(4, false))
        return;
    m_status = m_port.IsSDCardPathDone() ? U"SD: done" : U"SD: not done";
}

void Calculator::InjectSDRequest(uint8_t kind)
{
    // Kinds 1 to 3 require names, as they do on the MEMORY keys.
    if (RequestSDCard(kind, kind == 1 || kind == 2 || kind == 3))
        m_status = U"SD: answered";
}

void Calculator::KeyMemory(uint8_t key)
{
    // The status line shows only the outcome of the latest key.
    m_status.clear();
    switch (key) {
    case key::F1:
        MemoryBackup(false);
        break;
    case key::F2:
        MemoryBackup(true);
        break;
    case key::F3:
        MemoryFile(true);
        break;
    case key::F4:
        MemoryFile(false);
        break;
    case key::F5:
        MemoryCount();
        break;
    case key::F6:
        MemorySDStatus();
        break;
    case key::Exit:
        OpenApp(App::Menu);
        break;
    default:
        break;
    }
    // In MEMORY, Link ERROR and Break become status text instead of a message box, which Compose
    // never draws there.
    if (m_message == Message::LinkError) {
        m_status = U"Link ERROR";
        m_message = Message::None;
    }
    if (m_message == Message::Break) {
        m_status = U"Break";
        m_message = Message::None;
    }
}

void Calculator::KeySystem(uint8_t key)
{
    if (key == key::Exit)
        OpenApp(App::Menu);
}

// ---- Screen ----

FrameBits Calculator::Render() const
{
    return Compose().Render();
}

QString Calculator::ScreenText() const
{
    return Compose().Text();
}

Screen Calculator::Compose() const
{
    Screen s;
    // Before Boot the screen is blank, and during the boot wait it shows only the OS line.
    if (!m_booted) {
        return s;
    }
    if (m_bootScreen) {
        s.PutCentered(3, U"OS " + U32(m_config.osVersion));
        return s;
    }
    switch (m_app) {
    case App::Menu:
        ComposeMenu(s);
        break;
    case App::Run:
        ComposeRun(s);
        break;
    case App::Sheet:
        ComposeSheet(s);
        break;
    case App::Memory:
        ComposeMemory(s);
        break;
    case App::System:
        ComposeSystem(s);
        break;
    }
    // A message replaces the whole screen with a box. kTexts is indexed by the Message value, so
    // its order has to follow that enum. Break shows no EXIT prompt because any key dismisses it.
    if (m_message != Message::None && m_app != App::Memory) {
        static const std::u32string kTexts[] = {U"", U"Syntax ERROR", U"Math ERROR", U"Break", U"Link ERROR"};
        Screen box;
        box.PutCentered(2, kTexts[size_t(m_message)]);
        if (m_message != Message::Break)
            box.PutCentered(4, U"Press:[EXIT]");
        return box;
    }
    return s;
}

void Calculator::ComposeInputLine(Screen& s, int line, const Codes& codes, size_t cursor) const
{
    const std::u32string text = ScreenTextOfCodes(codes);
    // The cursor position is measured in screen characters of the codes before it, since one code
    // may show as several characters.
    const size_t cursorCell =
        ScreenTextOfCodes(std::span(codes).first(std::min(cursor, codes.size()))).size();
    size_t scroll = 0;
    // Scrolls only as far as needed to keep the cursor on the line. For example, with 21 columns,
    // cursor cell 25 gives scroll 5, and the cursor sits in the last column.
    if (cursorCell >= size_t(Screen::Columns))
        scroll = cursorCell - size_t(Screen::Columns) + 1;
    s.Put(line, 0, std::u32string_view(text).substr(std::min(scroll, text.size())));
    s.SetCursor(line, int(cursorCell - scroll));
}

void Calculator::ComposeRun(Screen& s) const
{
    if (!m_booted)
        return;
    struct Row {
        std::u32string text;
        bool right;
    };
    std::vector<Row> rows;
    // Each history entry gives two rows: the expression on the left and its result on the right.
    for (const HistoryEntry& entry : m_memory.history) {
        rows.push_back({ScreenTextOfCodes(entry.expression), false});
        rows.push_back({U32(Evaluator::FormatNumber(entry.result)), true});
    }
    // Only the last Lines-1 rows are shown, so the input line always follows them. With seven
    // lines that is the three newest entries, the oldest half-entry dropping off.
    const size_t visibleHistory = std::min<size_t>(rows.size(), Screen::Lines - 1);
    int line = 0;
    for (size_t i = rows.size() - visibleHistory; i < rows.size(); ++i, ++line) {
        if (rows[i].right)
            s.PutRight(line, rows[i].text);
        else
            s.Put(line, 0, rows[i].text);
    }
    ComposeInputLine(s, line, m_input, m_cursor);
    s.SetMenu({U"COPY", U"PSTE", U"", U"", U"", U""});
}

void Calculator::ComposeSheet(Screen& s) const
{
    // Places the active cell at the bottom-right of the 3x5 window when possible, clamped to the
    // sheet. For example, active column 5 gives clamp(3,1,3)=3, showing C to E. Active row 2 gives
    // clamp(-2,1,16)=1.
    int viewColumn = std::clamp(m_activeColumn - kViewColumns + 1, 1, Sheet::Columns - kViewColumns + 1);
    int viewRow = std::clamp(m_activeRow - kViewRows + 1, 1, Sheet::Rows - kViewRows + 1);
    if (m_activeColumn < viewColumn)
        viewColumn = m_activeColumn;
    if (m_activeRow < viewRow)
        viewRow = m_activeRow;
    const Range sel = Selection();
    for (int j = 0; j < kViewColumns; ++j)
        s.Put(0, 2 + j * kCellWidth + 2, std::u32string(1, char32_t(U'A' + viewColumn + j - 1)));
    for (int i = 0; i < kViewRows; ++i) {
        const int row = viewRow + i;
        std::u32string number = U32(std::to_string(row));
        // Row numbers are right-aligned to end at column 2.
        s.Put(1 + i, 2 - int(number.size()), number);
        for (int j = 0; j < kViewColumns; ++j) {
            const int column = viewColumn + j;
            const bool selected = column >= sel.c1 && column <= sel.c2 && row >= sel.r1 && row <= sel.r2;
            const Sheet::Cell& cell = m_sheet.At(column, row);
            std::u32string shown = ScreenTextOfCodes(m_sheet.DisplayCodes(column, row));
            // Values longer than a cell are cut to six characters. Numbers and formulas are
            // right-aligned, and text is left-aligned.
            if (shown.size() > size_t(kCellWidth))
                shown.resize(size_t(kCellWidth));
            const bool right = cell.kind == Sheet::Kind::Number || cell.kind == Sheet::Kind::Formula;
            std::u32string padded(size_t(kCellWidth), U' ');
            padded.replace(right ? padded.size() - shown.size() : 0, shown.size(), shown);
            s.Put(1 + i, 2 + j * kCellWidth, padded, selected);
        }
    }
    // The bottom line shows either the open edit with its cursor, or the active cell's reference
    // and content.
    if (m_editing) {
        ComposeInputLine(s, 6, m_edit, m_editCursor);
        s.SetMenu({U"COPY", U"PSTE", U"=", U"DEL", U":", U"SUM"});
    } else {
        std::u32string line = Sheet::ReferenceName(m_activeColumn, m_activeRow) + U":";
        line += ScreenTextOfCodes(m_sheet.EditCodes(m_activeColumn, m_activeRow));
        s.Put(6, 0, line);
        s.SetMenu({U"COPY", U"PSTE", U"=", U"DEL", U"SEL", U"SUM"});
    }
}

void Calculator::ComposeMemory(Screen& s) const
{
    s.Put(0, 0, U"MEMORY");
    s.Put(1, 0, U"F1 BACK   F2 REST");
    s.Put(2, 0, U"F3 SAVE   F4 OPEN");
    s.Put(3, 0, U"F5 MULT   F6 SD");
    s.Put(5, 0, m_status);
    s.SetMenu({U"BACK", U"REST", U"SAVE", U"OPEN", U"MULT", U"SD"});
}

void Calculator::ComposeSystem(Screen& s) const
{
    char romId[16];
    // The ROM id is shown as eight uppercase hex digits.
    std::snprintf(romId, sizeof romId, "%08X", m_config.romId);
    s.Put(0, 0, U"SYSTEM");
    s.Put(1, 0, U"OS  " + U32(m_config.osVersion));
    s.Put(2, 0, U"ROM " + U32(std::string_view(romId)));
    // These come from the boot fields Boot read, so before boot they are the default values.
    s.Put(3, 0, U"ABS " + U32(std::to_string(m_bootFields.absMark)));
    s.Put(4, 0, U"Add-ins " + U32(std::to_string(m_bootFields.addinNames.size())));
    if (!m_bootFields.addinNames.empty())
        s.Put(5, 0, U32(m_bootFields.addinNames.front()));
}

void Calculator::ComposeMenu(Screen& s) const
{
    static const std::u32string kItems[] = {U"1 RUN", U"2 SHEET", U"3 MEMORY", U"4 SYSTEM"};
    s.PutCentered(0, U"MAIN MENU");
    // The marker goes in front of the item EXE would open.
    for (int i = 0; i < 4; ++i) {
        s.Put(2 + i, 2, kItems[i]);
        if (i == m_menuSelection)
            s.Put(2 + i, 0, U"\u25B6");
    }
}

} // namespace jorn
