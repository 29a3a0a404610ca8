/*
 * Shows the program's message boxes, described by MB_ style flags, through one replaceable
 * presenter. ShowMessageBox hands each request to the presenter set by SetMessageBoxPresenter, or
 * else to the Qt one. The Qt presenter builds a box with BuildMessageBox, runs it modally and
 * turns the clicked button back into an answer with MessageBoxResult. The button set, the default
 * and the escape answer all come from the style through MessageBoxAnswers, MessageBoxDefaultAnswer
 * and MessageBoxEscapeAnswer, which the builder and the result both use.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The one table both ways: an answer id to its Qt button and back, so builder and result always
// agree.
constexpr ButtonAnswer kButtonAnswers[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QMessageBox::StandardButton ButtonOf(int answer)
{
    // An answer outside the table gives NoButton, which adds no button when OR-ed into a set.
    for (const ButtonAnswer& pair : kButtonAnswers) {
        if (pair.answer == answer)
            return pair.button;
    }
    return QMessageBox::NoButton;
}

int AnswerOf(QMessageBox::StandardButton button)
{
    // 0 for a button outside the table; MessageBoxResult treats that 0 as no answer and falls back
    // to the escape answer.
    for (const ButtonAnswer& pair : kButtonAnswers) {
        if (pair.button == button)
            return pair.answer;
    }
    return 0;
}

QMessageBox::Icon IconOf(uint32_t style)
{
    // Only the icon bits of the style count; any other icon value shows no icon.
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// QMessageBox picks an escape button of its own when none is set (No of Yes/No, Abort
// of Abort/Retry/Ignore). Here a box without an escape answer must be answered with a
// button, so Escape and closing are swallowed unless an escape button was set.
class StyledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Cancel is swallowed either way, so it never reaches QMessageBox and its own choice of
        // escape button.
        if (event->matches(QKeySequence::Cancel)) {
            if (QAbstractButton* escape = escapeButton())
                escape->click();
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the close keeps the box open until a button answers it.
        if (!escapeButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

class QtMessageBoxPresenter final : public MessageBoxPresenter {
public:
    int Show(const MessageBoxRequest& request) override
    {
        // Widgets live on the user-interface thread only; a box asked for elsewhere is
        // refused with the failure answer rather than crashing the program.
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread()) {
            std::fprintf(stderr, "Message box not shown outside the user-interface thread: %s\n",
                         qUtf8Printable(request.text));
            return 0;
        }
        // An open modal dialog is preferred as parent, so the box comes up over it rather than
        // under it.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        std::unique_ptr<QMessageBox> box = BuildMessageBox(request, parent);
        QPointer<QMessageBox> alive(box.get());
        // exec blocks while the box runs; the parent may be destroyed in that time, which QPointer
        // alive notices.
        box->exec();
        if (!alive) {
            // The owner window went away while the box ran and took the box with it.
            (void)box.release();
            return MessageBoxEscapeAnswer(request.style);
        }
        return MessageBoxResult(*box, request.style);
    }
};

QtMessageBoxPresenter& RealPresenter()
{
    // Built on first use and kept for the rest of the run.
    static QtMessageBoxPresenter presenter;
    return presenter;
}

// Null while no presenter is set; atomic, so a presenter may be swapped while another thread reads
// it.
std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

} // namespace

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

int ShowMessageBox(const MessageBoxRequest& request)
{
    MessageBoxPresenter* presenter = g_presenter.load();
    // With no presenter set, requests go to the real Qt boxes.
    return presenter ? presenter->Show(request) : RealPresenter().Show(request);
}

std::vector<int> MessageBoxAnswers(uint32_t style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int MessageBoxDefaultAnswer(uint32_t style)
{
    const std::vector<int> answers = MessageBoxAnswers(style);
    // The default-button bits shifted down by 8 give a zero-based index: a third-button default on
    // a Yes/No style gives index 2, past both answers, so Yes is the default.
    const size_t index = (style & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers[index] : answers.front();
}

int MessageBoxEscapeAnswer(uint32_t style)
{
    const std::vector<int> answers = MessageBoxAnswers(style);
    // Cancel wins where there is one: Yes/No/Cancel escapes with IDCANCEL.
    if (std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end())
        return IDCANCEL;
    // A lone button, OK in practice, is its own escape; Yes/No and Abort/Retry/Ignore fall through
    // to 0 and get no escape button.
    if (answers.size() == 1)
        return answers.front();
    return 0;
}

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest& request, QWidget* parent)
{
    auto box = std::make_unique<StyledMessageBox>(parent);
    // Set before the text, so markup in a message is shown as written and never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    box->setWindowTitle(request.caption);
    box->setIcon(IconOf(request.style));
    box->setWindowModality(Qt::ApplicationModal);

    QMessageBox::StandardButtons buttons;
    for (int answer : MessageBoxAnswers(request.style))
        buttons |= ButtonOf(answer);
    box->setStandardButtons(buttons);
    box->setDefaultButton(ButtonOf(MessageBoxDefaultAnswer(request.style)));
    // Skipped for an escape answer of 0, which leaves StyledMessageBox ignoring Escape and
    // closing.
    if (const int escape = MessageBoxEscapeAnswer(request.style))
        box->setEscapeButton(ButtonOf(escape));
    return box;
}

int MessageBoxResult(const QMessageBox& box, uint32_t style)
{
    // A click on a button that is not in the table also ends at the escape answer.
    if (QAbstractButton* clicked = box.clickedButton()) {
        if (const int answer = AnswerOf(box.standardButton(clicked)))
            return answer;
    }
    return MessageBoxEscapeAnswer(style);
}
