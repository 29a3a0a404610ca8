/*
 * Checks how a MessageBoxRequest style, built from MB_ flags, becomes a QMessageBox's buttons,
 * icon, default button and escape button. It also checks what Escape or closing the window
 * answers, given as the ID codes MessageBoxResult returns. The seam tests show that ShowMessageBox
 * answers from the most recently created FakeMessageBoxes, falling back to an outer fake once the
 * inner one is gone. With the presenter cleared, the real box refuses to run outside the interface
 * thread and returns 0.
 */
#include "MessageBoxes.h"
#include "FakeMessageBoxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Gives the expected QMessageBox setup for one style. escapeAnswer is the ID that Escape or close
// produces, and it is 0 where no escape button exists.
struct StyleCase {
    uint32_t style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton; // NoButton: Escape and close do nothing
    int escapeAnswer;
};

// MB_DEFBUTTON3 on a single OK button still makes OK the default, and no flag at all makes the
// first button the default. Abort/Retry/Ignore and Yes/No have no escape button. Every other set
// escapes to Cancel, or to OK when OK stands alone.
const StyleCase kStyles[] = {
    {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, IDOK},
    {MB_OK | MB_ICONINFORMATION | MB_DEFBUTTON3, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok,
     QMessageBox::Ok, IDOK},
    {MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, QMessageBox::Ok | QMessageBox::Cancel,
     QMessageBox::Warning, QMessageBox::Cancel, QMessageBox::Cancel, IDCANCEL},
    {MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON2,
     QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical, QMessageBox::Retry,
     QMessageBox::NoButton, 0},
    {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3,
     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, QMessageBox::Cancel,
     QMessageBox::Cancel, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
     QMessageBox::No, QMessageBox::NoButton, 0},
    {MB_YESNO | MB_ICONINFORMATION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Information,
     QMessageBox::Yes, QMessageBox::NoButton, 0},
    {MB_RETRYCANCEL | MB_ICONERROR, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Critical,
     QMessageBox::Retry, QMessageBox::Cancel, IDCANCEL},
};

std::unique_ptr<QMessageBox> Build(uint32_t style)
{
    MessageBoxRequest request;
    request.text = QStringLiteral("Text");
    request.caption = QStringLiteral("Tavrin");
    request.style = style;
    return BuildMessageBox(request);
}

TEST(BuildMessageBoxTest, StyleGivesButtonsIconAndDefault)
{
    for (const StyleCase& c : kStyles) {
        // The style is printed in hex so a failing case can be matched against its MB_ flags.
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        const auto box = Build(c.style);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->icon(), c.icon);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        // escapeButton() may be null, and that case maps to NoButton so it can be compared with
        // the table.
        EXPECT_EQ(box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton,
                  c.escapeButton);
    }
}

TEST(BuildMessageBoxTest, EscapeAndCloseAnswerOnlyWhereTheStyleAllows)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        {
            const auto box = Build(c.style);
            box->show();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key press synchronously, so its effect can be checked
            // straight after.
            QCoreApplication::sendEvent(box.get(), &escape);
            if (c.escapeButton == QMessageBox::NoButton) {
                EXPECT_EQ(box->clickedButton(), nullptr);
                // With no escape button, Escape neither picks a button nor hides the box.
                EXPECT_TRUE(box->isVisible());
            } else {
                ASSERT_NE(box->clickedButton(), nullptr);
                EXPECT_EQ(box->standardButton(box->clickedButton()), c.escapeButton);
                EXPECT_EQ(MessageBoxResult(*box, c.style), c.escapeAnswer);
            }
        }
        {
            const auto box = Build(c.style);
            box->show();
            // close() returns true only when the box accepts closing, which happens exactly when
            // it has an escape button to answer with.
            EXPECT_EQ(box->close(), c.escapeButton != QMessageBox::NoButton);
            if (c.escapeButton != QMessageBox::NoButton)
                EXPECT_EQ(MessageBoxResult(*box, c.style), c.escapeAnswer);
        }
    }
}

TEST(BuildMessageBoxTest, TextIsPlainAndCaptionIsTheRequests)
{
    MessageBoxRequest request;
    // The "%2", tags and entity must come through verbatim, which only PlainText guarantees.
    request.text = QStringLiteral("The file %2<b>x</b>&amp; already exists.\nOverwrite it?");
    request.caption = QStringLiteral("Tavrin");
    request.style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    const auto box = BuildMessageBox(request);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), request.text);
    EXPECT_EQ(box->windowTitle(), "Tavrin");
}

// Kept here although it checks the fake alone: FakeMessageBoxes serves many suites.
TEST(MessageBoxSeamTest, FakeAnswersFromItsQueueThenWithTheDefaultAndRestoresThePresenter)
{
    // MB_DEFBUTTON2 on Yes/No/Cancel makes No the default, which is what the fake answers once its
    // queue is empty.
    MessageBoxRequest request;
    request.style = MB_YESNOCANCEL | MB_DEFBUTTON2;
    FakeMessageBoxes outer;
    {
        FakeMessageBoxes inner;
        inner.QueueAnswer(IDYES);
        inner.QueueAnswer(IDCANCEL);
        EXPECT_EQ(ShowMessageBox(request), IDYES);
        EXPECT_EQ(ShowMessageBox(request), IDCANCEL);
        EXPECT_EQ(ShowMessageBox(request), IDNO);
        EXPECT_EQ(inner.Requests().size(), 3u);
    }
    // After inner is destroyed, outer answers again and has recorded only this one request.
    EXPECT_EQ(ShowMessageBox(request), IDNO);
    EXPECT_EQ(outer.Requests().size(), 1u);
}

TEST(MessageBoxSeamTest, RealBoxIsRefusedOutsideTheInterfaceThread)
{
    // Clearing the presenter selects the real message box. The previous presenter is kept so it
    // can be put back at 355.
    MessageBoxPresenter* previous = SetMessageBoxPresenter(nullptr);
    int answer = -1;
    std::thread worker([&] {
        MessageBoxRequest request;
        request.text = QStringLiteral("From a worker");
        answer = ShowMessageBox(request);
    });
    worker.join();
    SetMessageBoxPresenter(previous);
    // From a worker thread the real box is never shown, and ShowMessageBox answers 0.
    EXPECT_EQ(answer, 0);
}

} // namespace
