#pragma once

// Faults the tests ask for, from the control interface or from the project's [Faults].
// Process-wide, like the emulator itself; Reset() forgets them.
#include "JornControl.h"

#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace jorn {

class FaultPlan {
public:
    static FaultPlan& Instance();

    void FailNext(control::Operation operation, int32_t taskId, uint32_t code, int count);
    // The code to return instead of running the call, consuming one count.
    std::optional<uint32_t> TakeFailure(control::Operation operation, int32_t taskId);

    void Withhold(int32_t taskId, int count);
    bool TakeWithheld(int32_t taskId);

    void SetSDPathNeverDone(bool never);
    bool SDPathNeverDone() const;
    void SetAddinOutcome(control::AddinOutcome outcome);
    control::AddinOutcome AddinOutcome() const;
    void SetBootNeverIdle(bool never);
    bool BootNeverIdle() const;
    void FailSaves(int count);
    bool TakeSaveFailure();

    // The project's [Faults]; the same set is taken once, so a fault with a count survives
    // the host's retries of the create. Unknown keys are ignored. False for a bad value.
    bool LoadFromConfig(const QString& source, const std::vector<std::pair<QString, QString>>& faults);

    void Reset();

private:
    struct Failure {
        control::Operation operation;
        int32_t taskId;
        uint32_t code;
        int count;
    };
    mutable std::mutex m_lock;
    std::vector<Failure> m_failures;
    std::vector<std::pair<int32_t, int>> m_withheld;
    bool m_sdNeverDone = false;
    control::AddinOutcome m_addin = control::AddinOutcome::Normal;
    bool m_bootNeverIdle = false;
    int m_saveFailures = 0;
    QString m_loadedSignature;
};

} // namespace jorn
