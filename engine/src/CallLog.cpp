/*
 * Keeps three capped lists in one process-wide log: host calls, callback answers and received
 * keys. Each adder does nothing until recording is on. Each reader returns a copy taken under the
 * same mutex the adders use.
 */
#include "CallLog.h"

namespace jorn {

CallLog& CallLog::Instance()
{
    // A function-local static is built on first use, so ExitGuard in Engine.cpp can create it
    // early and have it outlive the engine it ends.
    static CallLog log;
    return log;
}

void CallLog::AddCall(control::CallRecord record)
{
    // Tested before locking, because the flag is atomic; a log that is switched off costs no lock.
    if (!m_recording)
        return;
    std::lock_guard lock(m_lock);
    // Past kLimit entries, new records are dropped and the old ones are kept, so the log holds the
    // earliest calls.
    if (m_calls.size() < kLimit)
        m_calls.push_back(std::move(record));
}

void CallLog::AddCallback(control::CallbackRecord record)
{
    if (!m_recording)
        return;
    std::lock_guard lock(m_lock);
    if (m_callbacks.size() < kLimit)
        m_callbacks.push_back(record);
}

std::vector<control::CallRecord> CallLog::Calls() const
{
    std::lock_guard lock(m_lock);
    return m_calls;
}

std::vector<control::CallbackRecord> CallLog::Callbacks() const
{
    std::lock_guard lock(m_lock);
    return m_callbacks;
}

void CallLog::AddReceivedKey(control::ReceivedKey key)
{
    if (!m_recording)
        return;
    std::lock_guard lock(m_lock);
    if (m_receivedKeys.size() < kLimit)
        m_receivedKeys.push_back(key);
}

std::vector<control::ReceivedKey> CallLog::ReceivedKeys() const
{
    std::lock_guard lock(m_lock);
    return m_receivedKeys;
}

void CallLog::Clear()
{
    std::lock_guard lock(m_lock);
    m_calls.clear();
    m_callbacks.clear();
    m_receivedKeys.clear();
}

} // namespace jorn
