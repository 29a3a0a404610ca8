/*
 * Shared scaffolding for the device tests. MessageRecorder is installed as the app main window, so
 * each AppMessageEvent it receives is kept as an id, wParam and lParam triple that tests can count
 * or compare. DeviceFixture gives each test a fixed 1920 x 1080 screen, a 1600 x 1300 QMainWindow
 * and a new CRZDevice1. SetUp installs the recorder before the device exists, and TearDown
 * releases the device, then the window, then unregisters the recorder. MakeKeyBar and MakeLCDBar
 * return raw bars; each test decides who deletes them.
 */
#pragma once

// What the device tests share: a receiver that records the messages sent to the "main
// window", and a fixture with a fixed screen, an offscreen main window and a fresh
// device.
#include "AppMainWindow.h"
#include "AppMessage.h"
#include "LumbraPlugin.h"
#include "ModifierState.h"
#include "RZDevice1.h"
#include "RZDialogBar.h"
#include "RZKey.h"
#include "RZMessages.h"
#include "ScreenMetrics.h"

#include <QMainWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct RecordedMessage {
    uint32_t id;
    WPARAM wParam;
    LPARAM lParam;
    // The defaulted equality lets EXPECT_EQ compare single messages as well as whole vectors of
    // them.
    bool operator==(const RecordedMessage&) const = default;
};

// Lets gtest print failing messages in hex; std::dec is restored so later output on the same
// stream is not left in hex.
inline std::ostream& operator<<(std::ostream& out, const RecordedMessage& m)
{
    return out << std::hex << "{0x" << m.id << ", 0x" << m.wParam << ", 0x" << m.lParam << "}" << std::dec;
}

class MessageRecorder : public QObject {
public:
    std::vector<RecordedMessage> messages;

    // Returns everything recorded so far and leaves the list empty; tests also call it only to
    // drop messages caused by setup, such as showing the window.
    std::vector<RecordedMessage> Take() { return std::exchange(messages, {}); }
    size_t Count(uint32_t id) const
    {
        size_t n = 0;
        for (const auto& m : messages)
            n += m.id == id;
        return n;
    }

protected:
    // Only events that AppMessageEvent::From accepts are recorded; any other custom event is
    // ignored.
    void customEvent(QEvent* event) override
    {
        if (AppMessageEvent* message = AppMessageEvent::From(event))
            messages.push_back({message->Id(), message->WParam(), message->LParam()});
    }
};

class DeviceFixture : public ::testing::Test {
protected:
    // Control-id base for the key buttons that MakeKeyBar creates.
    static constexpr uint32_t kIdBase = 10000;

    // m_screen is declared before m_screenScope, so it is built first and outlives the scope that
    // installs it.
    DeviceFixture() : m_screen(1920, 1080), m_screenScope(m_screen) {}

    void SetUp() override
    {
        // Clears the plugin's shared state before the device is made, so no test sees a previous
        // test's state.
        Lumbra::ResetFreeLCDForTest();
        SetAppMainWindow(&recorder);
        window = std::make_unique<QMainWindow>();
        window->resize(1600, 1300);
        device = std::make_unique<CRZDevice1>();
    }

    void TearDown() override
    {
        device.reset();
        window.reset();
        SetAppMainWindow(nullptr);
        ModifierState::ClearTestState();
    }

    // Only the height changes; the dialog-bar cases use 917 to get a screen small enough to offer
    // size 0.
    void SetScreenHeight(int height) { m_screen.SetScreenSize(1920, height); }

    // The key pad as the program makes it: bar, buttons, highlight and key-event messages.
    CRZDialogBar* MakeKeyBar()
    {
        auto* bar = new CRZDialogBar;
        EXPECT_TRUE(
            device->CreateKeyBar(bar, window.get(), WM_APP_KEY_HIGHLIGHT, WM_APP_KEY_EVENT, kIdBase, 0));
        return bar;
    }
    CRZDialogBar* MakeLCDBar()
    {
        auto* bar = new CRZDialogBar;
        EXPECT_TRUE(device->CreateLCDBar(bar, window.get(), 0));
        return bar;
    }

    MessageRecorder recorder;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<CRZDevice1> device;

private:
    FixedScreenMetrics m_screen;
    ScopedScreenMetrics m_screenScope;
};
