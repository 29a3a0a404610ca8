/*
 * Engine tasks that relay the calculation engine's callbacks to the user-interface side. Each
 * user-interface task enters its address, message id and serial in a process-wide registry. Its
 * Callback, called by the engine, stores the notice block and posts a message whose lParam is the
 * task; FromMessage gives the task back only while that entry holds. Tasks that need an answer
 * block in PostAndWait until the posted message's completion signals their event through
 * SignalIfLive. The copy, spreadsheet and SD-card tasks exchange data through fixed areas of the
 * wrapper's info RAM and request again after each callback. The CHECK task tracks busy and idle
 * notices and works with ConfirmStop over the stop question.
 */
#include "enginehost/JRAITask.h"

#include "AppMessage.h"
#include "InfoRam.h"
#include "base/AppDebugLog.h"
#include "enginehost/JRAIWrapper.h"
#include "enginehost/MessageBoxAnswerer.h"
#include "messages/CpxMessageBox.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The add-in table holds the maximum number of names plus one zero entry. The table reaches
// exactly up to the execute flag, so WriteStartUpValues can end the list after a full table
// without touching that flag.
static_assert(INFORAM_AddinLoad_names + (INFORAM_ADDIN_MAX_NAMES + 1) * INFORAM_ADDIN_NAME_WIDTH ==
                  INFORAM_AddinLoad_ExecuteFlag,
              "ten add-in names and the zero entry end just before AddinLoad.ExecuteFlag");
// The SD-card list area holds exactly the maximum number of fixed-width names. SetFileList refuses
// longer lists, so its writes stay inside the area.
static_assert(INFORAM_SDCARD_MAX_NAMES * INFORAM_SDCARD_NAME_WIDTH == INFORAM_SDCardPath_list_WIDTH);

constexpr uint32_t kBusyNotice = JRAI_NOTICE_BUSY;
constexpr uint32_t kIdleNotice = JRAI_NOTICE_IDLE;
// Codes passed to CpxMessageBox::ShowMessage. The stop-question code is also the one whose box
// QueueAnswer answers from the callback.
constexpr int kStopQuestion = 39;
constexpr int kCalculationFinished = 40;
constexpr int kCellMessage = 73;

// The live tasks by address. A task message carries its task's address; it is looked up
// here before anything touches the task, so a message that outlived its task is dropped.
// The serial tells a task from a later one made at the same address.
struct Registry {
    // FromMessage checks messageId against the posted message, and SignalIfLive checks serial to
    // tell this task from a later one at the same address.
    struct Entry {
        uint32_t messageId;
        uint64_t serial;
    };
    std::mutex lock;
    std::unordered_map<const CJRAI_Task*, Entry> tasks;
    uint64_t nextSerial = 1;
};

Registry& TheRegistry()
{
    // Allocated on first use and shared by every task.
    static auto* registry = new Registry; // never destroyed: messages may be dropped at exit
    return *registry;
}

uint64_t NextSerial()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    return registry.nextSerial++;
}

uint32_t Low32(const void* pointer)
{
    // Only the low 32 bits of the address are kept, which is enough to fill the 0x%08x log format.
    return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

// A zero-ended text of a fixed-width field, never read past the field.
QByteArray FieldText(const uint8_t* field, size_t width)
{
    // strnlen stops at width, so a field with no zero byte gives exactly width bytes and nothing
    // beyond.
    const auto* text = reinterpret_cast<const char*>(field);
    return QByteArray(text, qsizetype(strnlen(text, width)));
}

} // namespace

// ---------------------------------------------------------------- CJRAI_Task

uint8_t* CJRAI_Task::InfoRam() const
{
    // Null without a wrapper; otherwise it is what the wrapper returns, which every caller here
    // also checks for null.
    return m_pWrapper ? m_pWrapper->GetInfoRam() : nullptr;
}

// The serial comes from the shared counter, so two tasks never get the same serial even when one
// reuses the other's address.
CJRAI_Task::CJRAI_Task(CJRAIWrapper* wrapper, int32_t taskId)
    : m_pWrapper(wrapper), m_nTaskID(taskId), m_nSerial(NextSerial())
{
    std::lock_guard lock(m_Lock);
}

CJRAI_Task::~CJRAI_Task()
{
    // The entry is erased before anything else, so a completion or message arriving from now on is
    // dropped rather than reaching a dying task.
    Retire();
    std::lock_guard lock(m_Lock);
}

bool CJRAI_Task::Request(bool flag)
{
    std::lock_guard lock(m_Lock);
    if (!m_pWrapper)
        return false;
    // A resident task is created with the engine once, on its first request. If creation fails,
    // nothing is requested and m_bCreated stays false, so the next Request tries creation again.
    if (m_bResident && !m_bCreated) {
        m_bCreated = m_pWrapper->CreateResidentTask(this);
        if (!m_bCreated)
            return false;
    }
    return m_pWrapper->RequestTask(this, flag);
}

uint32_t CJRAI_Task::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    return 0;
}

void CJRAI_Task::ResetEvent()
{
    m_Event.Reset();
}

void CJRAI_Task::SetEvent()
{
    m_Event.Set();
}

bool CJRAI_Task::IsActive()
{
    std::lock_guard lock(m_Lock);
    return m_bActive;
}

void CJRAI_Task::SetActive(bool active)
{
    std::lock_guard lock(m_Lock);
    m_bActive = active;
}

bool CJRAI_Task::IsResident() const
{
    std::lock_guard lock(m_Lock);
    return m_bResident;
}

bool CJRAI_Task::IsCreated() const
{
    std::lock_guard lock(m_Lock);
    return m_bCreated;
}

CJRAI_Task::Block CJRAI_Task::GetRequestBlock() const
{
    std::lock_guard lock(m_Lock);
    return m_RequestBlock;
}

void CJRAI_Task::Abort()
{
    // The flag is set first, so PostAndWait, WaitIdle and RequestNext refuse from then on. The
    // event is then aborted for any PostAndWait already blocked on it.
    m_bAborted.store(true);
    m_Event.Abort();
}

void CJRAI_Task::Register(uint32_t messageId)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    // Replaces any entry already at this address, so the newest message id and serial are the ones
    // checked.
    registry.tasks[this] = {messageId, m_nSerial};
}

void CJRAI_Task::Retire()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    registry.tasks.erase(this);
}

bool CJRAI_Task::IsLive(const CJRAI_Task* task)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    return registry.tasks.count(task) != 0;
}

CJRAI_Task* CJRAI_Task::FromMessage(uint32_t messageId, LPARAM lParam)
{
    // Only the address is compared: the task it names may be long gone.
    auto* candidate = reinterpret_cast<CJRAI_Task*>(lParam);
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.lock);
        const auto it = registry.tasks.find(candidate);
        // The message id must match as well, so a message of another kind that carries this
        // address is dropped too.
        if (it != registry.tasks.end() && it->second.messageId == messageId)
            return candidate;
    }
    AppLog(LOGFLAG_ENGINECALLBACK, "CJRAI_Task::FromMessage( 0x%08x , 0x%08x ) dropped\n", messageId,
           Low32(candidate));
    return nullptr;
}

void CJRAI_Task::SignalIfLive(const CJRAI_Task* task, uint64_t serial)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    const auto it = registry.tasks.find(task);
    // A task deleted and replaced at the same address has a new serial, so the old message's
    // completion does not signal the new task.
    if (it != registry.tasks.end() && it->second.serial == serial)
        const_cast<CJRAI_Task*>(task)->m_Event.Set(); // the event outlives the registration
}

TaskEventGuard::~TaskEventGuard()
{
    // The event is set at scope end only if the task is still registered, never after it has been
    // retired.
    if (m_pTask && CJRAI_Task::IsLive(m_pTask))
        m_pTask->SetEvent();
}

// ---------------------------------------------------------------- CJRAI_Task_UI

CJRAI_Task_UI::CJRAI_Task_UI(CJRAIWrapper* wrapper, int32_t taskId, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task(wrapper, taskId), m_hWnd(windowId), m_nMessageID(messageId)
{
    std::lock_guard lock(m_Lock);
    // Registered under its own message id, which FromMessage then requires of every message that
    // names this task.
    Register(messageId);
}

CJRAI_Task_UI::~CJRAI_Task_UI()
{
    Retire();
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_UI::GetWnd()
{
    std::lock_guard lock(m_Lock);
    return m_hWnd;
}

uint32_t CJRAI_Task_UI::GetMessageID()
{
    std::lock_guard lock(m_Lock);
    return m_nMessageID;
}

void CJRAI_Task_UI::StoreNotice(const JRAI_NOTICE_BLOCK* block)
{
    std::lock_guard lock(m_Lock);
    // The block must hold at least m_Notice.size() bytes. A null block leaves an all-zero notice
    // rather than a stale one.
    if (block)
        std::memcpy(m_Notice.data(), block, m_Notice.size());
    else
        m_Notice.fill(0);
}

CJRAI_Task::Block CJRAI_Task_UI::GetNotice() const
{
    std::lock_guard lock(m_Lock);
    return m_Notice;
}

bool CJRAI_Task_UI::PostTaskMessage(uint32_t notice)
{
    // The completion captures the address and serial, not the task itself, and touches the task
    // only after SignalIfLive finds that same registration still present.
    const CJRAI_Task* self = this;
    const uint64_t serial = Serial();
    return PostAppMessage(GetWnd(), GetMessageID(), WPARAM(notice), reinterpret_cast<LPARAM>(this),
                          [self, serial] { SignalIfLive(self, serial); });
}

bool CJRAI_Task_UI::PostAndWait(uint32_t notice)
{
    // An aborted task posts nothing and returns false at once.
    if (IsAborted())
        return false;
    // A signal left over from an earlier message must not end this wait.
    ResetEvent();
    // If posting fails there is nothing to wait for, so it returns false rather than blocking
    // forever.
    if (!PostTaskMessage(notice))
        return false;
    // True only when the posted message's completion signalled the event. Any other end of the
    // wait gives false.
    return m_Event.Wait() == SyncEvent::WaitResult::Signalled;
}

// ---------------------------------------------------------------- key log

CJRAI_Task_KEYLOGSETUP::CJRAI_Task_KEYLOGSETUP(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_KEYLOGSETUP, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_KEYLOGSETUP::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    AppDebugLog().Log("CJRAI_Task_KEYLOGSETUP::Callback %08x\n", notice);
    // Stores and posts without waiting, so the engine gets its answer at once, before the user
    // interface sees the notice.
    StoreNotice(block);
    PostTaskMessage(notice);
    return 0;
}

bool CJRAI_Task_KEYLOGSETUP::RequestMode(uint8_t mode)
{
    std::lock_guard lock(m_Lock);
    // The mode travels in the first byte of the request block, set under the lock before the
    // request goes to the wrapper.
    m_RequestBlock[0] = mode;
    return Request(false);
}

CJRAI_Task_KEYLOGDATAOUT::CJRAI_Task_KEYLOGDATAOUT(CJRAIWrapper* wrapper, uint32_t windowId,
                                                   uint32_t messageId)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_KEYLOGDATAOUT, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_KEYLOGDATAOUT::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    AppDebugLog().Log("CJRAI_Task_KEYLOGDATAOUT::Callback Notice = 0x%08x\n", notice);
    if (notice == JRAI_NOTICE_DONE) {
        // The engine keeps the code in place while it waits for this callback.
        const uint8_t* infoRam = InfoRam();
        // The out code is read only on the done notice. Without info RAM it reads as zero.
        SetOutCode(infoRam ? infoRam[INFORAM_Keylog_OUT_code] : 0);
    }
    // Blocks until the user-interface handler has finished with the message. Only during that time
    // does GetOutCode report the code.
    PostAndWait(notice);
    // Cleared after the wait, so a later GetOutCode outside a done message reads zero.
    SetOutCode(0);
    return 0;
}

void CJRAI_Task_KEYLOGDATAOUT::SetOutCode(uint8_t code)
{
    std::lock_guard lock(m_Lock);
    m_nOutCode = code;
}

uint8_t CJRAI_Task_KEYLOGDATAOUT::GetOutCode()
{
    std::lock_guard lock(m_Lock);
    return m_nOutCode;
}

CJRAI_Task_KEYLOGDATAIN::CJRAI_Task_KEYLOGDATAIN(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_KEYLOGDATAIN, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_KEYLOGDATAIN::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    // Stores the block and waits for the handler, so the engine stays in this callback while the
    // user interface reads the key-log areas.
    StoreNotice(block);
    PostAndWait(notice);
    return 0;
}

bool CJRAI_Task_KEYLOGDATAIN::RequestKey(uint8_t keyCode)
{
    std::lock_guard lock(m_Lock);
    // The key code goes in the first byte of the request block.
    m_RequestBlock[0] = keyCode;
    return Request(false);
}

int CJRAI_Task_KEYLOGDATAIN::GetKeylogType()
{
    std::lock_guard lock(m_Lock);
    const uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return 0;
    CJRAIWrapper::RamAccess access(m_pWrapper);
    const uint8_t type = infoRam[INFORAM_Keylog_TYPE_code];
    // Types 0 to 3 come back as they are and any larger byte gives kBadKeylogType. Without info
    // RAM the result is 0.
    return type <= 3 ? int(type) : kBadKeylogType;
}

bool CJRAI_Task_KEYLOGDATAIN::GetKeylogAns(QByteArray& code, QByteArray& cText, QByteArray& rText)
{
    std::lock_guard lock(m_Lock);
    code.clear();
    cText.clear();
    rText.clear();
    const uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return false;
    CJRAIWrapper::RamAccess access(m_pWrapper);
    // Only type 1 carries an answer. Any other type returns false with all three outputs empty.
    if (GetKeylogType() != 1)
        return false;
    const char answerCode = char(infoRam[INFORAM_KeylogAns_CODE_code]);
    // The answer code is handed back even when it is neither 'C' nor 'R', so the caller can see
    // what came; only those two also fill the texts and return true.
    if (answerCode != 0)
        code = QByteArray(1, answerCode);
    if (answerCode != 'C' && answerCode != 'R')
        return false;
    cText = FieldText(infoRam + INFORAM_KeylogAns_C_code, INFORAM_KeylogAns_C_code_WIDTH);
    rText = FieldText(infoRam + INFORAM_KeylogAns_R_code, INFORAM_KeylogAns_R_code_WIDTH);
    return true;
}

int CJRAI_Task_KEYLOGDATAIN::GetDisplayKeylog(int* neededSize, int bufferSize, uint8_t* buffer)
{
    std::lock_guard lock(m_Lock);
    const uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return 0;
    CJRAIWrapper::RamAccess access(m_pWrapper);
    if (GetKeylogType() != 2)
        return 0;
    // Two-call pattern. With a null buffer or too small a buffer it reports kDisplayKeylogSize
    // through neededSize and returns 0; a second call with that many bytes copies the data and
    // returns kDisplayKeylogSize. Any type other than 2 returns 0 without reporting a size.
    if (buffer && bufferSize >= kDisplayKeylogSize) {
        std::memcpy(buffer, infoRam + INFORAM_Display_KEYLOG_raw, kDisplayKeylogSize);
        return kDisplayKeylogSize;
    }
    if (neededSize)
        *neededSize = kDisplayKeylogSize;
    return 0;
}

// ---------------------------------------------------------------- capture, direct key

CJRAI_Task_DISPLAYCAPTURE::CJRAI_Task_DISPLAYCAPTURE(CJRAIWrapper* wrapper, uint32_t windowId,
                                                     uint32_t messageId)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_DISPLAYCAPTURE, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_DISPLAYCAPTURE::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    // Stores and posts without waiting, so the handler reads the notice after the engine has
    // already had its answer.
    StoreNotice(block);
    PostTaskMessage(notice);
    return 0;
}

CJRAI_Task_DIRECTKEY::CJRAI_Task_DIRECTKEY(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_DIRECTKEY, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_DIRECTKEY::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    StoreNotice(block);
    // Marked inactive before the post, so the handler already sees the character as finished.
    SetActive(false);
    PostTaskMessage(notice);
    return 0;
}

bool CJRAI_Task_DIRECTKEY::RequestChar(uint16_t innerCode)
{
    // Held across the request, so the callback's clearing comes after the setting.
    std::lock_guard lock(m_Lock);
    // Low byte first: 0x1234 gives 0x34 in byte 0 and 0x12 in byte 1.
    m_RequestBlock[0] = uint8_t(innerCode & 0xFF);
    m_RequestBlock[1] = uint8_t(innerCode >> 8);
    if (!Request(true))
        return false;
    // Marked active only after the wrapper accepted the request; a refused request leaves the flag
    // as it was.
    SetActive(true);
    return true;
}

// ---------------------------------------------------------------- CHECK

CJRAI_Task_CHECK::CJRAI_Task_CHECK(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId,
                                   uint32_t firstStart, uint8_t absMark, bool addinLoad,
                                   const QStringList& addinNames)
    : CJRAI_Task_UI(wrapper, JRAI_TASK_CHECK, windowId, messageId), m_nFirstStart(firstStart),
      m_nABSMark(absMark), m_bAddinLoad(addinLoad),
      m_AddinNames(addinNames.mid(0, qsizetype(INFORAM_ADDIN_MAX_NAMES))),
      m_nAddinCount(int(m_AddinNames.size()))
{
    std::lock_guard lock(m_Lock);
    // Starts active, so WaitIdle blocks until the first idle notice even if no busy notice has
    // come.
    m_bActive = true; // computing until the engine reports idle
}

uint32_t CJRAI_Task_CHECK::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    std::unique_lock busy(m_BusyTrack, std::defer_lock);
    // An aborted task does not wait for ConfirmStop at all.
    const int timeoutMs = IsAborted() ? 0 : m_nBusyTrackTimeoutMs.load();
    // ConfirmStop holds m_BusyTrack while its boxes are open. When the lock cannot be had in time,
    // the callback goes on without it after trying to answer the stop question itself. When the
    // lock is had, it is held until the callback returns, and a ConfirmStop started meanwhile
    // waits for it.
    if (!busy.try_lock_for(std::chrono::milliseconds(timeoutMs))) {
        // The user is being asked whether to stop while the calculator reports again:
        // the question is answered here, and only if it is still the stop question.
        AppDebugLog().Log("m_BusyTrack Locking Faile\n");
        {
            std::lock_guard lock(m_Lock);
            // Cleared so that ConfirmStop, after its Yes, knows the Yes came from here rather than
            // from the user.
            m_bForcedStop = false;
        }
        // QueueAnswer is called only while the stop question is on screen; otherwise nothing is
        // queued.
        const bool queued = m_bAsking39.load() && CMessageBoxAnswerer::QueueAnswer(kStopQuestion, IDYES);
        AppDebugLog().Log("EnumWindows <- (%d)\n", queued ? 1 : 0);
    }
    // A busy notice marks the task active and resets the idle event, so WaitIdle blocks again.
    if (notice == kBusyNotice) {
        std::lock_guard lock(m_Lock);
        m_bActive = true;
        m_Idle.Reset();
        // The start-up values are written once, at the first busy notice that finds info RAM.
        if (!m_bFirstBusyHandled) {
            // Without an emulator the values wait for the next busy notice.
            if (uint8_t* infoRam = InfoRam()) {
                WriteStartUpValues(infoRam);
                m_bFirstBusyHandled = true;
            }
        }
    } else if (notice == kIdleNotice) {
        // An idle notice marks the task inactive and wakes any WaitIdle.
        std::lock_guard lock(m_Lock);
        m_bActive = false;
        m_Idle.Set();
    }
    // Every notice, of whatever kind, is stored and posted without waiting.
    StoreNotice(block);
    PostTaskMessage(notice);
    return 0;
}

void CJRAI_Task_CHECK::WriteStartUpValues(uint8_t* infoRam)
{
    // A zero first-start value leaves that byte as the engine has it.
    if (m_nFirstStart != 0)
        infoRam[INFORAM_FirstStart_flag] = uint8_t(m_nFirstStart);
    if (m_bAddinLoad) {
        // At most the table's maximum number of names is written, even if more were counted.
        const int count = std::min(m_nAddinCount, int(INFORAM_ADDIN_MAX_NAMES));
        for (int i = 0; i < count; ++i) {
            uint8_t* entry = infoRam + INFORAM_AddinLoad_names + uint32_t(i) * INFORAM_ADDIN_NAME_WIDTH;
            // Each entry is zeroed before the copy, so a shorter name leaves no bytes of an older
            // one. A longer name is cut to the entry's width.
            std::memset(entry, 0, INFORAM_ADDIN_NAME_WIDTH);
            const QByteArray name = m_AddinNames.at(i).toUtf8();
            std::memcpy(entry, name.constData(),
                        std::min<size_t>(size_t(name.size()), INFORAM_ADDIN_NAME_WIDTH));
        }
        // The zero entry after the last name ends the list. With no names it is entry 0, so the
        // list is empty.
        std::memset(infoRam + INFORAM_AddinLoad_names + uint32_t(count) * INFORAM_ADDIN_NAME_WIDTH, 0,
                    INFORAM_ADDIN_NAME_WIDTH);
        // Set only when add-in loading was asked for; otherwise the names and this flag stay
        // untouched.
        infoRam[INFORAM_AddinLoad_ExecuteFlag] = 1;
    }
    infoRam[INFORAM_ABSMark_value] = m_nABSMark;
    // The ABS mark and the boot flag are written on every call, whatever the add-in setting.
    infoRam[INFORAM_bootinfo_BootFlag] = 1;
}

bool CJRAI_Task_CHECK::RequestCheck()
{
    std::lock_guard lock(m_Lock);
    return Request(false);
}

bool CJRAI_Task_CHECK::ConfirmStop()
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    // Held across the boxes; their nested event loops may come back here.
    std::lock_guard busy(m_BusyTrack);
    // Nothing is running, so there is nothing to stop. It returns true without asking.
    if (!IsActive()) {
        std::lock_guard lock(m_Lock);
        m_bForcedStop = false;
        return true;
    }
    {
        std::lock_guard lock(m_Lock);
        // Set before asking. The callback clears it if it answers the question on the user's
        // behalf.
        m_bForcedStop = true;
    }
    CMessageBoxAnswerer::Tracking tracking;
    int answer;
    {
        // Restores the previous asking state on any exit from the block. Taking the old value
        // through exchange lets a nested ask restore the outer one rather than clearing it.
        struct Asking {
            std::atomic<bool>& flag;
            const bool previous;
            ~Asking() { flag.store(previous); }
        } asking{m_bAsking39, m_bAsking39.exchange(true)};
        answer = CpxMessageBox::ShowMessage(kStopQuestion);
    }
    // A No, or any other answer, stops nothing and returns false.
    if (answer != IDYES) {
        // An exit path that skips the question must not take an old Yes for this No.
        std::lock_guard lock(m_Lock);
        m_bForcedStop = false;
        return false;
    }
    // The flag still set means the Yes was the user's own, so the stop goes ahead.
    if (IsForcedStop())
        return true;
    // The calculator reported while the user was asked and the question was answered
    // for them: the calculation has finished.
    return CpxMessageBox::ShowMessage(kCalculationFinished) == IDYES;
}

bool CJRAI_Task_CHECK::IsForcedStop()
{
    std::lock_guard lock(m_Lock);
    return m_bForcedStop;
}

bool CJRAI_Task_CHECK::WaitIdle(int ms)
{
    // An inactive task is idle already, and aborting does not change that answer.
    if (!IsActive())
        return true;
    if (IsAborted())
        return false;
    // A negative time waits zero milliseconds: WaitIdle(-5) only checks the state.
    m_Idle.WaitFor(uint32_t(std::max(ms, 0)));
    // Judged by the flag, not the wait, so a timeout while the engine is still busy gives false.
    return !IsActive();
}

bool CJRAI_Task_CHECK::IsFirstBusyHandled()
{
    std::lock_guard lock(m_Lock);
    return m_bFirstBusyHandled;
}

// ---------------------------------------------------------------- data tasks

uint32_t CJRAI_Task_Copy::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    AppDebugLog().Log("CJRAI_Task_Copy::Callback\n");
    StoreNotice(block);
    // Cleared before the post, so only a SetDataSize or SetCopyPosition made during this wait
    // counts as an answer.
    SetValidData(false);
    bool answered;
    {
        // Held for the user-interface handler, which works on the areas without it.
        CJRAIWrapper::RamAccess access(m_pWrapper);
        CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
        AppDebugLog().Log("CallbackWait->\n");
        answered = PostAndWait(notice);
        AppDebugLog().Log("CallbackWait<-\n");
    }
    // Success needs both a signalled wait and data marked valid. An aborted task, a failed post or
    // a handler that gave no data all give JRAI_RESULT_CANCEL.
    return answered && IsValidData() ? JRAI_RESULT_SUCCESS : JRAI_RESULT_CANCEL;
}

void CJRAI_Task_Copy::ShowMessage(int code)
{
    // Code 0 means no message, and nothing is shown.
    if (code != 0)
        CpxMessageBox::ShowMessage(code);
}

void CJRAI_Task_Copy::SetValidData(bool valid)
{
    std::lock_guard lock(m_Lock);
    m_bValidData = valid;
}

bool CJRAI_Task_Copy::IsValidData()
{
    std::lock_guard lock(m_Lock);
    AppLog(LOGFLAG_FRAME, "CJRAI_Task_Copy::IsValidData() = %d\n", m_bValidData ? 1 : 0);
    return m_bValidData;
}

void CJRAI_Task_Copy::RequestNext()
{
    // After each callback the task requests again unless it has been aborted; Request's result is
    // ignored.
    if (!IsAborted())
        Request(false);
}

uint32_t CJRAI_Task_Copy::AnswerDataRequest(const char* name, uint32_t notice, JRAI_NOTICE_BLOCK* block,
                                            uint32_t (*checkSize)(uint8_t* infoRam))
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    AppDebugLog().Log("%s::Callback-> (%x)\n", name, notice);
    uint32_t answer = JRAI_RESULT_SUCCESS;
    // Only a data request goes to the user interface. Every other notice is answered with
    // JRAI_RESULT_SUCCESS at once.
    if (notice == JRAI_NOTICE_DATA_REQUEST) {
        answer = CJRAI_Task_Copy::Callback(notice, block);
        // A size is only judged once the handler has answered: a stale size from an
        // earlier paste must not make an unanswered request look successful.
        if (answer == JRAI_RESULT_SUCCESS) {
            if (uint8_t* infoRam = InfoRam())
                answer = checkSize(infoRam);
        }
    }
    AppDebugLog().Log("%s::Callback<- (%x)\n", name, answer);
    // Every path requests again, whether the answer was success or failure.
    RequestNext();
    return answer;
}

CJRAI_Task_GETCOPYDATA::CJRAI_Task_GETCOPYDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task_Copy(wrapper, JRAI_TASK_GETCOPYDATA, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_GETCOPYDATA::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    return AnswerDataRequest("CJRAI_Task_GETCOPYDATA", notice, block, &CheckDataSize);
}

uint32_t CJRAI_Task_GETCOPYDATA::CheckDataSize(uint8_t* infoRam)
{
    const int32_t size = InfoRamReadInt32(infoRam, INFORAM_ClipBoardSize_GetSize_value);
    // The size must lie strictly between 0 and kDataAreaSize. A size of 0, a negative size or
    // exactly kDataAreaSize resets the stored size to 0 and reports JRAI_RESULT_OUT_OF_MEMORY.
    if (size > 0 && size < kDataAreaSize)
        return JRAI_RESULT_SUCCESS;
    InfoRamWriteInt32(infoRam, INFORAM_ClipBoardSize_GetSize_value, 0);
    return JRAI_RESULT_OUT_OF_MEMORY;
}

uint8_t* CJRAI_Task_GETCOPYDATA::GetBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_ClipBoard_GET_raw : nullptr;
}

int CJRAI_Task_GETCOPYDATA::GetBufferSize()
{
    // The data area is offered only when the wrapper has info RAM; otherwise the size is 0.
    return m_pWrapper && m_pWrapper->GetInfoRam() ? kDataAreaSize : 0;
}

void CJRAI_Task_GETCOPYDATA::SetDataSize(int length)
{
    std::lock_guard lock(m_Lock);
    uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return;
    // The length goes where CheckDataSize reads it, and marking the data valid lets Callback
    // answer JRAI_RESULT_SUCCESS.
    InfoRamWriteInt32(infoRam, INFORAM_ClipBoardSize_GetSize_value, length);
    SetValidData(true);
}

CJRAI_Task_SETCOPYDATA::CJRAI_Task_SETCOPYDATA(CJRAIWrapper* wrapper, uint32_t windowId, uint32_t messageId)
    : CJRAI_Task_Copy(wrapper, JRAI_TASK_SETCOPYDATA, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_SETCOPYDATA::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    uint32_t answer = JRAI_RESULT_SUCCESS;
    // Only the done notice goes to the user interface, whose handler then reads GetBuffer and
    // GetDataSize.
    if (notice == JRAI_NOTICE_DONE)
        answer = CJRAI_Task_Copy::Callback(notice, block);
    RequestNext();
    return answer;
}

uint8_t* CJRAI_Task_SETCOPYDATA::GetBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_ClipBoard_SET_raw : nullptr;
}

int CJRAI_Task_SETCOPYDATA::GetDataSize()
{
    const uint8_t* infoRam = InfoRam();
    return infoRam ? InfoRamReadInt32(infoRam, INFORAM_ClipBoardSize_SetSize_value) : 0;
}

CJRAI_Task_GETSPREADSDATA::CJRAI_Task_GETSPREADSDATA(CJRAIWrapper* wrapper, uint32_t windowId,
                                                     uint32_t messageId)
    : CJRAI_Task_Copy(wrapper, JRAI_TASK_GETSPREADSDATA, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_GETSPREADSDATA::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    return AnswerDataRequest("CJRAI_Task_GETSPREADSDATA", notice, block, &CheckDataSize);
}

uint32_t CJRAI_Task_GETSPREADSDATA::CheckDataSize(uint8_t* infoRam)
{
    const int32_t size = InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_GetSize_value);
    if (size > 0 && size < kDataAreaSize)
        return JRAI_RESULT_SUCCESS;
    // A refused size clears the size and both dimensions, so none of the three is left for the
    // engine to use.
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetSize_value, 0);
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetX_value, 0);
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetY_value, 0);
    return JRAI_RESULT_OUT_OF_MEMORY;
}

uint8_t* CJRAI_Task_GETSPREADSDATA::GetBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_SpreadSheet_GET_raw : nullptr;
}

int CJRAI_Task_GETSPREADSDATA::GetBufferSize(int* columns, int* rows)
{
    const uint8_t* infoRam = InfoRam();
    if (columns)
        *columns = infoRam ? InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_SetX_value) : 0;
    if (rows)
        *rows = infoRam ? InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_SetY_value) : 0;
    return infoRam ? kDataAreaSize : 0;
}

void CJRAI_Task_GETSPREADSDATA::SetDataSize(int length, int columns, int rows)
{
    std::lock_guard lock(m_Lock);
    uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return;
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetSize_value, length);
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetX_value, columns);
    InfoRamWriteInt32(infoRam, INFORAM_SpreadSheetSize_GetY_value, rows);
    // All three values are written before the data is marked valid.
    SetValidData(true);
}

uint8_t* CJRAI_Task_GETSPREADSDATA::GetAuxBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_SpreadSheet_AUX_raw : nullptr;
}

int CJRAI_Task_GETSPREADSDATA::GetAuxBufferSize()
{
    return m_pWrapper && m_pWrapper->GetInfoRam() ? kDataAreaSize : 0;
}

void CJRAI_Task_GETSPREADSDATA::SetCopyPosition(int column, int row)
{
    std::lock_guard lock(m_Lock);
    uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return;
    InfoRamWriteInt32(infoRam, INFORAM_CopyPosition_column, column);
    InfoRamWriteInt32(infoRam, INFORAM_CopyPosition_row, row);
    // Setting the position also marks the data valid, so a handler that only sets the position
    // still answers the request.
    SetValidData(true);
}

CJRAI_Task_SETSPREADSDATA::CJRAI_Task_SETSPREADSDATA(CJRAIWrapper* wrapper, uint32_t windowId,
                                                     uint32_t messageId)
    : CJRAI_Task_Copy(wrapper, JRAI_TASK_SETSPREADSDATA, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_SETSPREADSDATA::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    AppDebugLog().Log("CJRAI_Task_SETSPREADSDATA::Callback-> (%x)\n", notice);
    uint32_t answer = JRAI_RESULT_SUCCESS;
    // As with the clipboard, only the done notice goes to the user interface.
    if (notice == JRAI_NOTICE_DONE)
        answer = CJRAI_Task_Copy::Callback(notice, block);
    RequestNext();
    return answer;
}

uint8_t* CJRAI_Task_SETSPREADSDATA::GetBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_SpreadSheet_SET_raw : nullptr;
}

int CJRAI_Task_SETSPREADSDATA::GetDataSize(int* columns, int* rows)
{
    const uint8_t* infoRam = InfoRam();
    if (columns)
        *columns = infoRam ? InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_SetX_value) : 0;
    if (rows)
        *rows = infoRam ? InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_SetY_value) : 0;
    return infoRam ? InfoRamReadInt32(infoRam, INFORAM_SpreadSheetSize_SetSize_value) : 0;
}

uint8_t* CJRAI_Task_SETSPREADSDATA::GetAuxBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_SpreadSheet_AUX_raw : nullptr;
}

int CJRAI_Task_SETSPREADSDATA::GetCopyPosition(int* column, int* row)
{
    const uint8_t* infoRam = InfoRam();
    if (column)
        *column = infoRam ? InfoRamReadInt32(infoRam, INFORAM_CopyPosition_column) : 0;
    if (row)
        *row = infoRam ? InfoRamReadInt32(infoRam, INFORAM_CopyPosition_row) : 0;
    return infoRam ? kDataAreaSize : 0;
}

void CJRAI_Task_SETSPREADSDATA::ShowCellMessage(int flag, int column, int row)
{
    // Only the low byte is compared, so 0x101 also shows the message.
    if ((flag & 0xFF) != 1)
        return;
    char name[8]; // at most seven characters, as the message has room for
    // The column becomes a letter from 'A' upward: column 2, row 15 gives "B15". snprintf cuts
    // anything longer than seven characters.
    std::snprintf(name, sizeof name, "%c%d", char(0x40 + column), row);
    CpxMessageBox::ShowMessage(kCellMessage, name);
}

// ---------------------------------------------------------------- SD card

CJRAI_Task_GETSDCARDPATH::CJRAI_Task_GETSDCARDPATH(CJRAIWrapper* wrapper, uint32_t windowId,
                                                   uint32_t messageId)
    : CJRAI_Task_Copy(wrapper, JRAI_TASK_GETSDCARDPATH, windowId, messageId)
{
    std::lock_guard lock(m_Lock);
}

uint32_t CJRAI_Task_GETSDCARDPATH::Callback(uint32_t notice, JRAI_NOTICE_BLOCK* block)
{
    uint32_t answer;
    // Any failure of the shared callback, whether unanswered, cancelled or with no valid data, is
    // reported to the engine as JRAI_RESULT_BAD_PARAMETER. Every notice here goes through the user
    // interface, not only data requests.
    if (CJRAI_Task_Copy::Callback(notice, block) != JRAI_RESULT_SUCCESS) {
        AppDebugLog().Log("CJRAI_Task_GETSDCARDPATH -> JRAI_RESULT_BAD_PARAMETER\n");
        answer = JRAI_RESULT_BAD_PARAMETER;
    } else {
        AppDebugLog().Log("CJRAI_Task_GETSDCARDPATH -> JRAI_RESULT_SUCCESS\n");
        answer = JRAI_RESULT_SUCCESS;
    }
    RequestNext();
    return answer;
}

uint8_t* CJRAI_Task_GETSDCARDPATH::GetBuffer()
{
    uint8_t* infoRam = InfoRam();
    return infoRam ? infoRam + INFORAM_SDCardPath_list : nullptr;
}

int CJRAI_Task_GETSDCARDPATH::GetBufferSize()
{
    return m_pWrapper && m_pWrapper->GetInfoRam() ? kListSize : 0;
}

void CJRAI_Task_GETSDCARDPATH::SetDataSize(int count)
{
    std::lock_guard lock(m_Lock);
    uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return;
    InfoRamWriteInt32(infoRam, INFORAM_SDCardPath_count, count);
    SetValidData(true);
}

int CJRAI_Task_GETSDCARDPATH::GetRequestKind()
{
    const uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return 0;
    const uint8_t kind = infoRam[INFORAM_SDCardPath_kind];
    // Kinds 0 to 4 become 1 to 5. A larger byte, or missing info RAM, gives 0.
    return kind <= 4 ? kind + 1 : 0;
}

int CJRAI_Task_GETSDCARDPATH::SetFileList(const QStringList& names)
{
    std::lock_guard lock(m_Lock);
    uint8_t* infoRam = InfoRam();
    if (!infoRam)
        return 0;
    std::vector<QByteArray> entries;
    // The whole list is checked before anything is written. A refused list leaves info RAM
    // untouched and returns 0.
    bool fits = names.size() <= qsizetype(INFORAM_SDCARD_MAX_NAMES);
    for (qsizetype i = 0; fits && i < names.size(); ++i) {
        QByteArray name = names.at(i).toUtf8();
        // A name cut to its entry, or ended early by a zero, would name another file.
        fits = name.size() < qsizetype(INFORAM_SDCARD_NAME_WIDTH) && !name.contains('\0');
        entries.push_back(std::move(name));
    }
    // Each name must be shorter than its entry in UTF-8, so every entry keeps at least one zero
    // byte after the name.
    if (!fits) {
        AppDebugLog().Log("CJRAI_Task_GETSDCARDPATH::SetFileList( %d ) refused\n", int(names.size()));
        return 0;
    }
    // Each entry is zeroed before its name is copied, so no bytes of an older, longer name remain.
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* entry = infoRam + INFORAM_SDCardPath_list + uint32_t(i) * INFORAM_SDCARD_NAME_WIDTH;
        std::memset(entry, 0, INFORAM_SDCARD_NAME_WIDTH);
        std::memcpy(entry, entries[i].constData(), size_t(entries[i].size()));
    }
    // The count is stored and the data marked valid. An empty list also gets here, writing count 0
    // and returning 0, the same result as a refusal but with valid data.
    SetDataSize(int(entries.size()));
    return int(entries.size());
}

bool CJRAI_Task_GETSDCARDPATH::SetSDCardPath(const QString& folder)
{
    // False without a wrapper; otherwise the wrapper's own result.
    return m_pWrapper && m_pWrapper->SetSDCardPath(folder);
}

bool CJRAI_Task_GETSDCARDPATH::IsSDCardPathSettingDone()
{
    return m_pWrapper && m_pWrapper->IsSDCardPathSettingDone();
}
