#pragma once

#include "MessageBoxes.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <vector>

// For the programs that run without a person (benchmarks, fuzz targets, the sample maker,
// the harness runner): while it lives, every message box is answered at once with its
// default button, or with the fixed answer when one is set. It restores the presenter it
// replaced when destroyed. Header-only, as most of them link no test support; the suites
// use FakeMessageBoxes.
class AnsweringBoxes final : public MessageBoxPresenter {
public:
    enum class Log {
        Keep,         // every request kept for Requests()
        KeepAndPrint, // kept, and each box's code and text written to the standard error
        Count,        // only counted: a fuzz run shows boxes without end
    };

    explicit AnsweringBoxes(Log log = Log::Keep) : m_log(log), m_previous(SetMessageBoxPresenter(this)) {}
    ~AnsweringBoxes() override { SetMessageBoxPresenter(m_previous); }
    AnsweringBoxes(const AnsweringBoxes&) = delete;
    AnsweringBoxes& operator=(const AnsweringBoxes&) = delete;

    int Show(const MessageBoxRequest& request) override
    {
        ++m_shown;
        if (m_log == Log::KeepAndPrint)
            std::fprintf(stderr, "message box %d: %s\n", request.code, request.text.toUtf8().constData());
        if (m_log != Log::Count)
            m_requests.push_back(request);
        return m_always.value_or(MessageBoxDefaultAnswer(request.style));
    }

    // Every box gets this answer instead of its default button.
    void AnswerAlways(int answer) { m_always = answer; }
    const std::vector<MessageBoxRequest>& Requests() const { return m_requests; }
    int Shown() const { return m_shown; }

private:
    Log m_log;
    MessageBoxPresenter* m_previous;
    std::optional<int> m_always;
    std::vector<MessageBoxRequest> m_requests;
    int m_shown = 0;
};
