#pragma once

// Answers a message box from outside its own handling, but only the box meant: the
// engine thread, finding the stop question unanswered while the calculator reports
// again, asks for "Yes to the open box of code 39"; the answer is carried out on the
// user-interface thread and only when the topmost open box has that code, so an
// unrelated dialog, another numbered box or the main window is never touched.
//
// The boxes are known through the message-box seam: while a tracking scope lives, every
// box shown goes through a tracking presenter that keeps the stack of open boxes and
// passes each on to the presenter it replaced (or shows the real box itself).
#include "MessageBoxes.h"

// A presenter that can end the topmost box it holds open (tests hold boxes open this
// way). The tracking presenter uses it when it passes boxes on to such a presenter.
class AnswerableMessageBoxPresenter : public MessageBoxPresenter {
public:
    // Ends the topmost open box with the answer; false when none is open.
    virtual bool AnswerOpenBox(int answer) = 0;
};

class CMessageBoxAnswerer {
public:
    CMessageBoxAnswerer() = delete;

    // Tracks the boxes shown on the user-interface thread while it lives. Scopes nest;
    // the outermost installs the tracking presenter and removes it again.
    class Tracking {
    public:
        Tracking();
        Tracking(const Tracking&) = delete;
        Tracking& operator=(const Tracking&) = delete;
        ~Tracking();
    };

    // From any thread: queues the answer for the user-interface thread. True when it was
    // queued (the box may be gone by the time it runs; then nothing happens).
    static bool QueueAnswer(int code, int answer);
    // On the user-interface thread: answers the topmost tracked box when it has the
    // code; true when it did.
    static bool AnswerTopmost(int code, int answer);
    // The code of the topmost tracked box, -2 when none is open.
    static int TopmostCode();
};
