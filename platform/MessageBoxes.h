#pragma once

#include "WinTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

// One box to show. The text is final (inserts already in place); code and inserts travel
// along so that tests can tell boxes apart and see what a caller passed.
struct MessageBoxRequest {
    QString text;
    QString caption;
    uint32_t style = MB_OK;
    int code = -1;   // -1: a plain box, not one of the numbered messages
    QString insert1; // null when the caller passed none
    QString insert2;
};

// The one seam every message box of the program goes through. Show runs on the
// user-interface thread and returns the answer (IDOK, IDCANCEL, IDRETRY, IDYES, ...).
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Replaces the presenter and returns the one it replaces; nullptr restores the real boxes.
// The presenter is not owned.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// Shows the request through the current presenter.
int ShowMessageBox(const MessageBoxRequest& request);

// What a style offers, as the answers of its buttons in their usual order (OK Cancel;
// Abort Retry Ignore; Yes No Cancel; Yes No; Retry Cancel). Unknown button sets show OK.
std::vector<int> MessageBoxAnswers(uint32_t style);
// The answer of the default button: MB_DEFBUTTONn picks the n-th, the first when there
// are fewer buttons.
int MessageBoxDefaultAnswer(uint32_t style);
// The answer that Escape and closing the box give: Cancel where there is one, OK for a
// box with OK alone, 0 where the user has to choose (Yes No, Abort Retry Ignore).
int MessageBoxEscapeAnswer(uint32_t style);

// The real box for a request, ready to run: plain-text body (never rich text), caption,
// icon, buttons, default and escape buttons from the style. Escape and the close button
// do nothing on a box without an escape answer.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest& request, QWidget* parent = nullptr);

// The answer id of the button that closed a built box; the escape answer when it was
// closed without a button.
int MessageBoxResult(const QMessageBox& box, uint32_t style);
