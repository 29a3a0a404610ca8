#pragma once

// What the engine-host tests share: a private copy of the installed emulator data with
// its project file, the debug log in the test's folder, a receiver standing in for the
// main window, a fake device, boxes that stay open until answered, and helpers over the
// stand-in engine's control interface.
#include "AppMessage.h"
#include "HandleTable.h"
#include "InfoRam.h"
#include "JornControl.h"
#include "PumpUntil.h"
#include "RZMessages.h"
#include "StubDevice.h"
#include "TempSettings.h"
#include "base/AppDebugLog.h"
#include "enginehost/JRAITask.h"
#include "enginehost/JRAIWrapper.h"
#include "enginehost/MessageBoxAnswerer.h"
#include "enginehost/StateDiagram.h"

#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace enginehost {

using jorn::control::Operation;

// The device as the states see it: the two key operations come from tables.
class FakeDevice final : public StubDevice {
public:
    std::map<uint32_t, uint8_t> virtualKeys; // PC key -> key code
    std::set<uint8_t> acOnKeys{0x11};

    bool TranslateVirtualKey(uint32_t vk, LPARAM keyData, uint8_t* keyCode) override
    {
        const auto it = virtualKeys.find(vk);
        if (it == virtualKeys.end())
            return false;
        *keyCode = it->second;
        return true;
    }
    bool IsACOnKey(uint8_t keyCode) override { return acOnKeys.count(keyCode) != 0; }
};

// Stands in for the main window: a hidden widget in the handle table that does for each
// task message what the main window will do: take the task through FromMessage, ask the
// state machine when it is ready, run a scripted answer, and signal the task on every
// way out.
class TestReceiver final : public QWidget {
public:
    struct Record {
        uint32_t id = 0;
        uint32_t notice = 0;
        LPARAM lParam = 0;
        bool dropped = false; // FromMessage gave no task
        int state = -1;       // what CStateDiagram::Callback returned; -1 when not asked
        StateReq req;
        bool threw = false;
    };
    // Runs inside the handler, under the task's TaskEventGuard; may throw.
    using Script = std::function<void(CJRAI_Task* task, uint32_t notice)>;

    TestReceiver();
    ~TestReceiver() override;

    uint32_t Id() const { return m_id; }
    void SetDiagram(CStateDiagram* diagram) { m_diagram = diagram; }
    // Whether handled messages go through CStateDiagram::Callback (when it is ready).
    void SetAskStateMachine(bool ask) { m_askStateMachine = ask; }
    void SetScript(uint32_t messageId, Script script) { m_scripts[messageId] = std::move(script); }
    // Held messages are kept unhandled (their engine thread keeps waiting) until released.
    void SetHold(bool hold) { m_hold = hold; }
    void ReleaseHeld();
    size_t HeldCount() const { return m_held.size(); }

    const std::vector<Record>& Records() const { return m_records; }
    std::vector<Record> RecordsOf(uint32_t messageId) const;
    // Whether some record of the message carries the request.
    bool SawRequest(uint32_t type, std::optional<uint8_t> value = std::nullopt) const;
    void Clear() { m_records.clear(); }

protected:
    void customEvent(QEvent* event) override;

private:
    struct Held {
        uint32_t id;
        WPARAM wParam;
        LPARAM lParam;
    };
    void Handle(uint32_t id, WPARAM wParam, LPARAM lParam);

    uint32_t m_id = 0;
    CStateDiagram* m_diagram = nullptr;
    bool m_askStateMachine = true;
    bool m_hold = false;
    std::deque<Held> m_held;
    std::map<uint32_t, Script> m_scripts;
    std::vector<Record> m_records;
};

// Message boxes that stay open, each in its own nested event loop, until the test or
// an answer from outside (AnswerOpenBox) ends them. Bounded: a box nobody answers ends
// after ten seconds with 0, which fails the test that relied on it.
class HeldBoxes final : public AnswerableMessageBoxPresenter {
public:
    // Called on every turn of a box's loop; a non-zero result answers that box.
    using Poll = std::function<int(const MessageBoxRequest& request)>;

    HeldBoxes();
    ~HeldBoxes() override;

    int Show(const MessageBoxRequest& request) override;
    bool AnswerOpenBox(int answer) override;

    Poll poll;
    std::vector<MessageBoxRequest> shown;
    std::vector<std::pair<int, int>> answeredFromOutside; // (code, answer)

private:
    struct Open {
        int code;
        int answer;
    };
    MessageBoxPresenter* m_previous;
    std::vector<Open> m_open;
};

class EngineHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in's project with a short grace to end and a watchdog on the engine's lock,
    // unless given; faults as given.
    void WriteProject(std::map<std::string, std::string> values = {}, const std::string& faults = {});
    QString ProjectFile() const { return m_data + "/TM214.dlp"; }
    std::array<uint32_t, CStateDiagram::kIdCount> Ids() const;

    // A bridge with a created emulator (not started), for task-level tests.
    CJRAIWrapper& Wrapper();
    // A task made for the receiver, registered and requested with the engine.
    template <class T> T* MakeTask(uint32_t messageId)
    {
        auto task = std::make_unique<T>(&Wrapper(), m_receiver->Id(), messageId);
        T* raw = task.get();
        m_tasks.push_back(std::move(task));
        return raw;
    }
    CJRAI_Task* Keep(std::unique_ptr<CJRAI_Task> task);

    // The state machine, started with the receiver and the fake device.
    uint32_t StartDiagram(bool settle = true);
    // Handles queued messages until the engine is idle with nothing left to deliver (or
    // no emulator runs).
    bool Settle(int boundMs = 5000);
    bool EngineIdle() const;

    // Engine observation.
    static std::vector<jorn::control::CallRecord> CallsOf(Operation operation, int32_t taskId = -2);
    static std::vector<jorn::control::CallbackRecord> CallbacksOf(int32_t taskId);
    // Pumps until the task has had `count` callbacks answered; the last answer.
    std::optional<uint32_t> WaitForAnswer(int32_t taskId, size_t count, int boundMs = 5000);

    // The debug log so far, line ends as "\n".
    std::string LogText() const;
    size_t LogCount(const std::string& text) const;

    // The running emulator's area: the state machine's, else the bridge's of the test.
    uint8_t* InfoRam()
    {
        if (m_diagram && m_diagram->GetWrapper().GetInfoRam())
            return m_diagram->GetWrapper().GetInfoRam();
        return Wrapper().GetInfoRam();
    }

    TempSettings m_settings;
    QString m_data;
    std::unique_ptr<AppDebugLogOwner> m_logOwner;
    std::unique_ptr<TestReceiver> m_receiver;
    FakeDevice m_device;
    std::unique_ptr<CStateDiagram> m_diagram;
    std::unique_ptr<CJRAIWrapper> m_wrapper;
    std::vector<std::unique_ptr<CJRAI_Task>> m_tasks;
};

} // namespace enginehost
