#pragma once

// The key-log document's MDI child window, with the device's document icon and the
// scratch control its view keeps replaced text in. Closing it while a key log plays or
// records stops the play or recording first.
#include "CRtfClip.h"
#include "documents/DocFrame.h"

#include <cstdint>
#include <memory>

class TimerHost;

class CTestKeyLogFrame : public DocFrame {
    Q_OBJECT
public:
    explicit CTestKeyLogFrame(QWidget* parent = nullptr);
    ~CTestKeyLogFrame() override;

    // Replaces the frame's timers (tests drive them by hand); the frame does not own it.
    void SetTimerHost(TimerHost* host);
    TimerHost* GetTimerHost() const { return m_pTimers; }
    void OnTimer(uint32_t id);

    CRtfClip m_RtfClip;

    static constexpr uint32_t kStopTimer = 1;
    static constexpr uint32_t kStopTimerMs = 200;
    static constexpr uint32_t kStopCommand = 35049;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreateClient();
    void OnCreate();

    std::unique_ptr<TimerHost> m_ownTimers;
    TimerHost* m_pTimers = nullptr;
};
