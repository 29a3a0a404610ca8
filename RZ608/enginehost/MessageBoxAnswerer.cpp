/*
 * Keeps one process-wide tracking presenter. While any Tracking scope lives, it sits in front of
 * the message-box presenter and records each box shown on the user-interface thread as a stack
 * entry holding the box's code, the real box and any answerable presenter. QueueAnswer posts an
 * answer to the application object's thread, and AnswerTopmost applies it, but only when the
 * topmost entry carries the requested code. A real box is answered by clicking its mapped button;
 * a box held by an answerable presenter is answered through AnswerOpenBox. Nesting is counted, so
 * only the outermost Begin and End swap presenters.
 */
#include "enginehost/MessageBoxAnswerer.h"

#include "base/AppDebugLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <memory>
#include <vector>

namespace {

// Maps a dialog answer id to the Qt standard button. An unknown id gives NoButton, so
// AnswerTopmost finds no button and reports false.
QMessageBox::StandardButton ButtonOf(int answer)
{
    switch (answer) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// True only on the thread that owns the QApplication. With no application, or a core application
// without widgets, it is false and showing bypasses tracking.
bool OnUserInterfaceThread()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// Keeps the stack of open boxes. Boxes are passed on to the presenter that was in place
// when tracking began; without one, the real box is shown here, so that it can be
// answered by its button.
class TrackingPresenter final : public MessageBoxPresenter {
public:
    int Show(const MessageBoxRequest& request) override
    {
        // Boxes from other threads go straight to the replaced presenter without an entry, and
        // give 0 when there is none.
        if (!OnUserInterfaceThread())
            return m_next ? m_next->Show(request) : 0;
        // The index is taken before the push, so the Pop guard truncates back to exactly the depth
        // before this call, dropping any entries a nested box left behind too.
        const size_t index = m_open.size();
        // The cast is null when the next presenter cannot end boxes itself; AnswerTopmost then
        // reports false for that entry.
        m_open.push_back({request.code, {}, dynamic_cast<AnswerableMessageBoxPresenter*>(m_next)});
        // Entries are reached by index: a box opened meanwhile may grow the stack.
        struct Pop {
            std::vector<OpenBox>& open;
            size_t index;
            ~Pop() { open.resize(index); }
        } pop{m_open, index};
        if (m_next)
            return m_next->Show(request);
        return ShowReal(request, index);
    }

    // Only the topmost entry counts, so a box opened over the one meant blocks the answer until it
    // closes. Example: stack codes [5, 7]; AnswerTopmost(5, IDYES) returns false.
    bool AnswerTopmost(int code, int answer)
    {
        if (m_open.empty() || m_open.back().code != code)
            return false;
        OpenBox& top = m_open.back();
        // The QPointer becomes null once the box is destroyed; the answerable branch then decides,
        // and it is null for boxes shown by ShowReal.
        if (top.realBox) {
            QAbstractButton* button = top.realBox->button(ButtonOf(answer));
            if (!button)
                return false;
            button->click();
            return true;
        }
        return top.answerable && top.answerable->AnswerOpenBox(answer);
    }

    int TopmostCode() const { return m_open.empty() ? -2 : m_open.back().code; }

    void Begin()
    {
        // The first Begin saves the presenter it replaced in m_next; nested Begins only count.
        if (m_depth++ == 0)
            m_next = SetMessageBoxPresenter(this);
    }

    void End()
    {
        // An End without a matching Begin, at depth zero, is ignored.
        if (m_depth == 0 || --m_depth != 0)
            return;
        MessageBoxPresenter* replaced = SetMessageBoxPresenter(m_next);
        if (replaced != this)
            SetMessageBoxPresenter(replaced); // someone else took over meanwhile; leave theirs
        m_next = nullptr;
    }

private:
    struct OpenBox {
        int code;
        QPointer<QMessageBox> realBox;
        AnswerableMessageBoxPresenter* answerable;
    };

    int ShowReal(const MessageBoxRequest& request, size_t index)
    {
        // Parenting to the active modal widget keeps the box above an open dialog. The entry gets
        // the pointer before exec, so an answer can reach the box during its nested event loop.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        std::unique_ptr<QMessageBox> box = BuildMessageBox(request, parent);
        QPointer<QMessageBox> alive(box.get());
        m_open[index].realBox = alive;
        box->exec();
        // When the box died with its parent, ownership is released instead of deleted again, and
        // the style's escape answer is returned.
        if (!alive) {
            // The owner window went away while the box ran and took the box with it.
            (void)box.release();
            return MessageBoxEscapeAnswer(request.style);
        }
        return MessageBoxResult(*box, request.style);
    }

    MessageBoxPresenter* m_next = nullptr;
    std::vector<OpenBox> m_open;
    int m_depth = 0;
};

TrackingPresenter& Tracker()
{
    static auto* tracker = new TrackingPresenter; // never destroyed: boxes may outlive statics
    return *tracker;
}

} // namespace

CMessageBoxAnswerer::Tracking::Tracking()
{
    Tracker().Begin();
}

CMessageBoxAnswerer::Tracking::~Tracking()
{
    Tracker().End();
}

bool CMessageBoxAnswerer::QueueAnswer(int code, int answer)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Runs on the application object's thread; the lambda drops AnswerTopmost's result.
    return QMetaObject::invokeMethod(
        app, [code, answer] { AnswerTopmost(code, answer); }, Qt::QueuedConnection);
}

bool CMessageBoxAnswerer::AnswerTopmost(int code, int answer)
{
    if (!OnUserInterfaceThread())
        return false;
    CpxDebugLog::Writer writer(AppDebugLog(), LOGFLAG_ENGINECALLBACK);
    // The topmost code is read before answering, so the log shows what was on top when the answer
    // arrived.
    const int topmost = Tracker().TopmostCode();
    const bool answered = Tracker().AnswerTopmost(code, answer);
    AppDebugLog().Log("CMessageBoxAnswerer::AnswerTopmost( %d , %d ) topmost %d <- %d\n", code, answer,
                      topmost, answered ? 1 : 0);
    return answered;
}

int CMessageBoxAnswerer::TopmostCode()
{
    return Tracker().TopmostCode();
}
