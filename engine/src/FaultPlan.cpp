/*
 * Keeps one process-wide plan of injected faults behind a single mutex. The plan holds queued
 * return codes per operation and optional task, counts of withheld deliveries per task, a count of
 * failing saves and three outcome flags. Setters add to or replace the plan, and each Take call
 * consumes one use. LoadFromConfig turns key=value pairs into the same setter calls, and Reset
 * restores normal behaviour and forgets the last loaded configuration.
 */
#include "FaultPlan.h"

#include <QStringList>

namespace jorn {

using control::Operation;

FaultPlan& FaultPlan::Instance()
{
    // A function-local static, built once on first use and shared by every caller.
    static FaultPlan plan;
    return plan;
}

// Entries queue in call order. A count of zero or less adds nothing.
void FaultPlan::FailNext(Operation operation, int32_t taskId, uint32_t code, int count)
{
    std::lock_guard lock(m_lock);
    if (count > 0)
        m_failures.push_back({operation, taskId, code, count});
}

// The first matching entry wins, and taskId −1 in an entry matches every task. Each hit spends one
// use, and the entry is dropped when its count reaches zero. For example, FailNext(op, -1, 5, 2)
// makes the next two calls of op fail with 5.
std::optional<uint32_t> FaultPlan::TakeFailure(Operation operation, int32_t taskId)
{
    std::lock_guard lock(m_lock);
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->operation != operation || (it->taskId != -1 && it->taskId != taskId))
            continue;
        const uint32_t code = it->code;
        if (--it->count <= 0)
            m_failures.erase(it);
        return code;
    }
    return std::nullopt;
}

void FaultPlan::Withhold(int32_t taskId, int count)
{
    std::lock_guard lock(m_lock);
    if (count > 0)
        m_withheld.emplace_back(taskId, count);
}

// Same consuming match as TakeFailure, except that only an exact task id matches.
bool FaultPlan::TakeWithheld(int32_t taskId)
{
    std::lock_guard lock(m_lock);
    for (auto it = m_withheld.begin(); it != m_withheld.end(); ++it) {
        if (it->first != taskId)
            continue;
        if (--it->second <= 0)
            m_withheld.erase(it);
        return true;
    }
    return false;
}

void FaultPlan::SetSDPathNeverDone(bool never)
{
    std::lock_guard lock(m_lock);
    m_sdNeverDone = never;
}

bool FaultPlan::SDPathNeverDone() const
{
    std::lock_guard lock(m_lock);
    return m_sdNeverDone;
}

void FaultPlan::SetAddinOutcome(control::AddinOutcome outcome)
{
    std::lock_guard lock(m_lock);
    m_addin = outcome;
}

control::AddinOutcome FaultPlan::AddinOutcome() const
{
    std::lock_guard lock(m_lock);
    return m_addin;
}

void FaultPlan::SetBootNeverIdle(bool never)
{
    std::lock_guard lock(m_lock);
    m_bootNeverIdle = never;
}

bool FaultPlan::BootNeverIdle() const
{
    std::lock_guard lock(m_lock);
    return m_bootNeverIdle;
}

// Replaces any remaining count instead of adding to it. A negative count becomes 0.
void FaultPlan::FailSaves(int count)
{
    std::lock_guard lock(m_lock);
    m_saveFailures = std::max(0, count);
}

bool FaultPlan::TakeSaveFailure()
{
    std::lock_guard lock(m_lock);
    if (m_saveFailures <= 0)
        return false;
    --m_saveFailures;
    return true;
}

namespace {

// "<code>" or "<code>x<count>".
bool ParseCodeCount(const QString& value, uint32_t& code, int& count)
{
    // Splits on x in either case: "258x3" gives code 258 and count 3, and "7" gives count 1. A
    // second x, or a count below 1, fails.
    const QStringList parts = value.split(u'x', Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() > 2)
        return false;
    bool ok = false;
    code = parts[0].trimmed().toUInt(&ok);
    if (!ok)
        return false;
    count = 1;
    if (parts.size() == 2) {
        count = parts[1].trimmed().toInt(&ok);
        if (!ok || count < 1)
            return false;
    }
    return true;
}

} // namespace

bool FaultPlan::LoadFromConfig(const QString& source, const std::vector<std::pair<QString, QString>>& faults)
{
    // The signature is the source plus every lowercased key and its value. Loading the same pairs
    // from the same source again returns true without queueing the failures a second time.
    QString signature = source;
    for (const auto& [key, value] : faults)
        signature += u'\n' + key.toLower() + u'=' + value;
    {
        std::lock_guard lock(m_lock);
        if (faults.empty() || signature == m_loadedSignature)
            return true;
        // The signature is stored before parsing, so a set with bad entries is also skipped on
        // reload until it changes or Reset runs.
        m_loadedSignature = signature;
    }
    static const std::pair<const char*, Operation> kOperations[] = {
        {"create", Operation::CreateEmulator},
        {"terminate", Operation::TerminateEmulatorEx},
        {"request", Operation::RequestResidentTask},
        {"createtask", Operation::CreateResidentTask},
        {"terminatetask", Operation::TerminateResidentTask},
        {"lock", Operation::LockInfoRamAccess},
        {"setsdcardpath", Operation::SetSDCardPath},
        {"issdcardpathsettingdone", Operation::IsSDCardPathSettingDone},
    };
    bool allGood = true;
    for (const auto& [rawKey, value] : faults) {
        const QString key = rawKey.toLower();
        // Keys are name or name.task, so request.3 targets task 3. A task part that is not a
        // number marks the load bad and skips the entry.
        const QString name = key.section(u'.', 0, 0);
        const QString taskText = key.section(u'.', 1, 1);
        bool taskOk = true;
        const int32_t taskId = taskText.isEmpty() ? -1 : taskText.toInt(&taskOk);
        if (!taskOk) {
            allGood = false;
            continue;
        }
        if (name == "save") {
            uint32_t code = 0;
            int count = 1;
            // A save fault accepts only code 258, with an optional count.
            if (ParseCodeCount(value, code, count) && code == 258)
                FailSaves(count);
            else
                allGood = false;
        } else if (name == "addinresult") {
            if (value.compare("never", Qt::CaseInsensitive) == 0)
                SetAddinOutcome(control::AddinOutcome::Never);
            else if (value == "2")
                SetAddinOutcome(control::AddinOutcome::Fail);
            else
                allGood = false;
        } else if (name == "bootidle") {
            // Any value other than never turns this flag off, and the same holds for sdpathdone.
            SetBootNeverIdle(value.compare("never", Qt::CaseInsensitive) == 0);
        } else if (name == "sdpathdone") {
            SetSDPathNeverDone(value.compare("never", Qt::CaseInsensitive) == 0);
        } else if (name == "withhold") {
            bool ok = false;
            const int count = value.toInt(&ok);
            // Withhold needs a task id. The value is the number of times TakeWithheld answers true
            // for that task.
            if (ok && taskId >= 0)
                Withhold(taskId, count);
            else
                allGood = false;
        } else {
            // Other names are looked up in kOperations. A name that matches no row is skipped
            // without marking the load bad.
            for (const auto& [opName, operation] : kOperations) {
                if (name != QLatin1String(opName))
                    continue;
                uint32_t code = 0;
                int count = 1;
                if (!ParseCodeCount(value, code, count)) {
                    allGood = false;
                    break;
                }
                FailNext(operation, taskId, code, count);
                // A terminate fault is queued for both terminate operations.
                if (operation == Operation::TerminateEmulatorEx)
                    FailNext(Operation::TerminateEmulator, taskId, code, count);
            }
        }
    }
    return allGood;
}

void FaultPlan::Reset()
{
    std::lock_guard lock(m_lock);
    m_failures.clear();
    m_withheld.clear();
    m_sdNeverDone = false;
    m_addin = control::AddinOutcome::Normal;
    m_bootNeverIdle = false;
    m_saveFailures = 0;
    // Clearing the signature lets the same configuration load again.
    m_loadedSignature.clear();
}

} // namespace jorn
