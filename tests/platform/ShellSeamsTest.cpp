#include "DialogRunnerGuard.h"
#include "FakeShellOpener.h"
#include "WinTypes.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ShellOpener, OnlyWebAddressesGoOut)
{
    FakeShellOpener desktop;
    const char* refused[] = {"file:///bin/sh", "javascript:alert(1)", "ftp://host/x", "https://", "mailto:a@b",
                             "not an address"};
    for (const char* address : refused)
        EXPECT_FALSE(OpenUrl(QUrl(QString::fromLatin1(address)))) << address;
    EXPECT_TRUE(desktop.Urls().empty());

    EXPECT_TRUE(OpenUrl(QUrl(QStringLiteral("https://qelvo.example/education/"))));
    EXPECT_TRUE(OpenUrl(QUrl(QStringLiteral("HTTP://qelvo.example/"))));
    desktop.SetAnswer(false);
    EXPECT_FALSE(OpenUrl(QUrl(QStringLiteral("https://qelvo.example/"))));
    EXPECT_EQ(desktop.Urls().size(), 3u);

    EXPECT_FALSE(OpenFile(QString()));
    EXPECT_FALSE(OpenFile(QStringLiteral("/opt/Tavrin/Tavrin.pdf")));
    EXPECT_EQ(desktop.Files(), QStringList{QStringLiteral("/opt/Tavrin/Tavrin.pdf")});
}

TEST(DialogRunner, AFakeRunnerSeesTheDialogAndGivesTheAnswerThenTheOldRunnerIsBack)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("158"));
    {
        FakeDialogRunner runner([](QDialog& shown) { return shown.objectName() == u"158" ? IDOK : IDCANCEL; });
        EXPECT_EQ(RunDialog(dialog), IDOK);
        EXPECT_EQ(runner.Shown(), std::vector<QString>{QStringLiteral("158")});
    }
    // The real runner: exec() ended by the dialog itself.
    const DialogRunnerFunction guard = SetDialogRunner({});
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    EXPECT_EQ(RunDialog(dialog), IDOK);
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(RunDialog(dialog), IDCANCEL);
    QTimer::singleShot(0, &dialog, [&] { dialog.done(IDRETRY); });
    EXPECT_EQ(RunDialog(dialog), IDRETRY);
    SetDialogRunner(guard);
}

} // namespace
