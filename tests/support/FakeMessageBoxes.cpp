/*
 * Installs itself as message box presenter for its lifetime; Show records each request, then
 * answers from the queue front first.
 */
#include "FakeMessageBoxes.h"

#include <gtest/gtest.h>

FakeMessageBoxes::FakeMessageBoxes() : m_previous(SetMessageBoxPresenter(this))
{
}

FakeMessageBoxes::~FakeMessageBoxes()
{
    SetMessageBoxPresenter(m_previous);
}

int FakeMessageBoxes::Show(const MessageBoxRequest& request)
{
    m_requests.push_back(request);
    // With nothing queued it gives the style's default answer, as the guard does, so an unscripted
    // box does not stall the test.
    if (m_answers.empty())
        return MessageBoxDefaultAnswer(request.style);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

namespace {

class MessageBoxGuard final : public MessageBoxPresenter {
public:
    int Show(const MessageBoxRequest& request) override
    {
        ADD_FAILURE() << "A message box reached the screen (code " << request.code
                      << "): " << request.text.toStdString();
        return MessageBoxDefaultAnswer(request.style);
    }
};

} // namespace

void InstallMessageBoxGuard()
{
    static MessageBoxGuard guard;
    SetMessageBoxPresenter(&guard);
}
