#pragma once

// What the host asked of the engine and what the engine's callbacks answered, in order.
// Process-wide; Clear() forgets it. Nothing is kept until the control interface switches
// recording on, so the program itself never grows a log.
#include "JornControl.h"

#include <atomic>
#include <mutex>

namespace jorn {

class CallLog {
public:
    static CallLog& Instance();

    void AddCall(control::CallRecord record);
    void AddCallback(control::CallbackRecord record);
    std::vector<control::CallRecord> Calls() const;
    std::vector<control::CallbackRecord> Callbacks() const;
    void AddReceivedKey(control::ReceivedKey key);
    std::vector<control::ReceivedKey> ReceivedKeys() const;
    void Clear();
    void SetRecording(bool on) { m_recording = on; }
    bool Recording() const { return m_recording; }

private:
    static constexpr size_t kLimit = 200000; // keeps long benchmark runs bounded
    std::atomic<bool> m_recording{false};
    mutable std::mutex m_lock;
    std::vector<control::CallRecord> m_calls;
    std::vector<control::CallbackRecord> m_callbacks;
    std::vector<control::ReceivedKey> m_receivedKeys;
};

} // namespace jorn
