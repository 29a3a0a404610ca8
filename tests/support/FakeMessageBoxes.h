#pragma once

#include "MessageBoxes.h"

#include <deque>
#include <vector>

// Stands in for the real message boxes while it lives: records every request and answers
// with the queued answers in order, then with the style's default button. Restores the
// presenter it replaced when destroyed.
class FakeMessageBoxes final : public MessageBoxPresenter {
public:
    FakeMessageBoxes();
    ~FakeMessageBoxes() override;
    FakeMessageBoxes(const FakeMessageBoxes&) = delete;
    FakeMessageBoxes& operator=(const FakeMessageBoxes&) = delete;

    int Show(const MessageBoxRequest& request) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageBoxRequest>& Requests() const { return m_requests; }
    const MessageBoxRequest& Last() const { return m_requests.back(); }
    void Clear() { m_requests.clear(); }

private:
    MessageBoxPresenter* m_previous;
    std::deque<int> m_answers;
    std::vector<MessageBoxRequest> m_requests;
};

// For a test main: makes any box that reaches the real presenter fail the running test
// instead of waiting for a person; it answers with the default button.
void InstallMessageBoxGuard();
