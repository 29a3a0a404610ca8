#pragma once

// The data-exchange bench: the main window with the real plug-in on the stand-in
// engine, the installed language files, and a clipboard (the fake one unless a test
// asks for the platform's). Keys go to the calculator as a user's clicks would; typed
// characters through the direct-key task.
#include "FakeClipboard.h"
#include "InfoRam.h"
#include "JornControl.h"
#include "KeyControlId.h"
#include "dataexchange/LangManager.h"
#include "settings/RZ608_Params.h"
#include "ShellTestSupport.h"
#include "enginehost/StateDiagram.h"

#include <QString>
#include <initializer_list>
#include <memory>

namespace exchange {

// Key codes of the Lumbra key pad.
namespace key {
constexpr uint8_t F1 = 0x7A, F2 = 0x6A, F5 = 0x3A, Menu = 0x49, Exe = 0x32, Up = 0x29, Down = 0x38,
                  Left = 0x39, Right = 0x28, D2 = 0x63, D3 = 0x53, D4 = 0x74, Plus = 0x43, Times = 0x44;
}

class ExchangeTest : public shell::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        LangManager::ResetForTest();
        MakeFrame();
        ASSERT_EQ(StartEngine(), 0u);
        m_frame->AttachLCDFrame();
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        LangManager::ResetForTest();
    }

    CRZ608_SaveParams& Settings() { return m_app->GetAppParams().m_SaveParams; }
    const uint8_t* InfoRam() const { return m_app->GetStateDiagram().GetWrapper().GetInfoRam(); }
    int32_t InfoInt(uint32_t offset) const { return InfoRam() ? InfoRamReadInt32(InfoRam(), offset) : -1; }
    QByteArray InfoBytes(uint32_t offset) const
    {
        return InfoRam() ? QByteArray(reinterpret_cast<const char*>(InfoRam() + offset)) : QByteArray();
    }

    // Clicks the key-pad buttons of the codes in turn.
    void Keys(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
            ClickKey(int(KeyControlId::Encode(code)));
    }
    // Types characters (calculator codes) as the PC keyboard would, one request at a
    // time.
    void Type(const std::u16string& codes)
    {
        for (char16_t code : codes) {
            m_app->GetStateDiagram().DirectKey(uint16_t(code));
            Settle();
        }
    }
    void OpenSheet() { Keys({key::Menu, key::D2}); }

    // Raises an engine request and handles it; whether the engine took the answer.
    template <class Inject> bool Request(int32_t taskId, Inject inject)
    {
        m_boxes.Clear();
        jorn::control::ClearLogs();
        EXPECT_TRUE(inject());
        EXPECT_TRUE(Settle());
        EXPECT_FALSE(jorn::control::WorkerWaitsOnTask()) << "the engine waits for an answer";
        for (const jorn::control::CallbackRecord& record : jorn::control::Callbacks())
            if (record.taskId == taskId)
                return record.answer == JRAI_RESULT_SUCCESS;
        ADD_FAILURE() << "no callback of task " << taskId;
        return false;
    }

    std::vector<int> Messages() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : m_boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    std::unique_ptr<FakeClipboard> m_clipboard = std::make_unique<FakeClipboard>();
};

} // namespace exchange
