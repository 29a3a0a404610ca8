/*
 * Tests the seams through which the program reaches the desktop: the free OpenUrl and OpenFile
 * functions, which filter requests and pass them to whichever ShellOpener is installed; the busy
 * cursor they show while an answer is awaited, and its time bound; the ProcessShellOpener that
 * runs an external program and reports its exit status; and the replaceable runner behind
 * RunDialog. Fakes install themselves on construction and put back the previous opener or runner
 * when destroyed, so each test leaves the global seams as it found them.
 */
#include "DialogRunnerGuard.h"
#include "FakeShellOpener.h"
#include "PumpUntil.h"
#include "WinTypes.h"

#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A desktop that answers only when the test says so.
class HeldShellOpener final : public ShellOpener {
public:
    // Keeps what SetShellOpener returns, the opener it replaced, so the destructor can put it
    // back; copying is deleted because two copies would each restore it.
    HeldShellOpener() : m_previous(SetShellOpener(this)) {}
    ~HeldShellOpener() override { SetShellOpener(m_previous); }
    HeldShellOpener(const HeldShellOpener&) = delete;
    HeldShellOpener& operator=(const HeldShellOpener&) = delete;

    // Each request only queues its callback; nothing is answered until the test calls Answer,
    // which holds requests open.
    void OpenUrl(const QUrl&, OpenDone done) override { m_waiting.push_back(std::move(done)); }
    void OpenFile(const QString&, OpenDone done) override { m_waiting.push_back(std::move(done)); }
    size_t Requests() const { return m_waiting.size(); }
    // std::exchange empties the slot before its callback runs, so the indexes of later requests
    // stay put and Requests keeps counting answered ones; at() throws on an index past those
    // queued.
    void Answer(size_t request, bool opened) { std::exchange(m_waiting.at(request), {})(opened); }

private:
    ShellOpener* m_previous;
    std::vector<OpenDone> m_waiting;
};

// Arrow stands for no override cursor, so callers compare shapes without a null check.
Qt::CursorShape CursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(ShellOpener, OnlyWebAddressesGoOut)
{
    FakeShellOpener desktop;
    // Each of these is refused: a scheme other than http or https, an https address with no host,
    // or text that is no address at all.
    const char* refused[] = {"file:///bin/sh", "javascript:alert(1)", "ftp://host/x", "https://", "mailto:a@b",
                             "not an address"};
    int answers = 0;
    const OpenDone count = [&](bool) { ++answers; };
    for (const char* address : refused)
        EXPECT_FALSE(OpenUrl(QUrl(QString::fromLatin1(address)), count)) << address;
    EXPECT_TRUE(desktop.Urls().empty());

    EXPECT_TRUE(OpenUrl(QUrl(QStringLiteral("https://qelvo.example/education/")), count));
    // The scheme's case does not matter, and the callback may be left out.
    EXPECT_TRUE(OpenUrl(QUrl(QStringLiteral("HTTP://qelvo.example/"))));
    EXPECT_EQ(desktop.Urls().size(), 2u);

    EXPECT_FALSE(OpenFile(QString(), count));
    EXPECT_TRUE(OpenFile(QStringLiteral("/opt/Tavrin/Tavrin.pdf"), count));
    EXPECT_EQ(desktop.Files(), QStringList{QStringLiteral("/opt/Tavrin/Tavrin.pdf")});
    // Answers arrive only through the event loop, so the count is pumped for; the extra
    // sendPostedEvents flushes any late ones, and the count must still be two, the https address
    // and the file.
    EXPECT_TRUE(PumpUntil([&] { return answers == 2; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers, 2) << "refused requests are never answered";
}

// The desktop's opener may take seconds to say that nothing opens a file: meanwhile the
// busy cursor shows, until the last request waiting is answered.
TEST(ShellOpener, TheBusyCursorShowsWhileARequestWaitsForItsAnswer)
{
    HeldShellOpener desktop;
    std::vector<bool> answers;
    const OpenDone hear = [&](bool opened) { answers.push_back(opened); };
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A refused request goes nowhere; one nobody hears has no answer to wait for.
    EXPECT_FALSE(OpenUrl(QUrl(QStringLiteral("file:///bin/sh")), hear));
    // Opened with no callback: it reaches the opener, as the three requests counted below show,
    // but nothing waits for an answer, so no busy cursor appears.
    EXPECT_TRUE(OpenFile(QStringLiteral("/opt/Tavrin/Tavrin.pdf")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_TRUE(OpenFile(QStringLiteral("/opt/Tavrin/Tavrin.pdf"), hear));
    EXPECT_EQ(CursorShown(), Qt::BusyCursor);
    EXPECT_TRUE(OpenUrl(QUrl(QStringLiteral("https://qelvo.example/")), hear));
    ASSERT_EQ(desktop.Requests(), 3u);
    desktop.Answer(1, false);
    EXPECT_EQ(CursorShown(), Qt::BusyCursor) << "the other request still waits";
    // The cursor goes only when the last heard request is answered, and the callbacks run in the
    // order answered, false then true.
    desktop.Answer(2, true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// An opener that started a viewer may not end before the viewer does: the cursor goes
// back after its bound, and the answer, when it comes, is still heard and takes no other
// cursor with it.
TEST(ShellOpener, TheBusyCursorGoesBackAfterItsBound)
{
    HeldShellOpener desktop;
    // SetOpenBusyBound returns the bound it replaces, restored at the end; a bound of 1 lets it
    // run out within the pump.
    const int bound = SetOpenBusyBound(1);
    // An outer cursor already pushed checks that the expired bound takes away only the busy
    // cursor, not this WaitCursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<bool> answer;
    EXPECT_TRUE(OpenFile(QStringLiteral("/opt/Tavrin/Tavrin.pdf"), [&](bool opened) { answer = opened; }));
    EXPECT_EQ(CursorShown(), Qt::BusyCursor);
    EXPECT_TRUE(PumpUntil([] { return CursorShown() != Qt::BusyCursor; }));
    EXPECT_EQ(CursorShown(), Qt::WaitCursor);
    desktop.Answer(0, false);
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_EQ(CursorShown(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetOpenBusyBound(bound);
}

// The desktop's opener is a program whose exit status tells whether the desktop could
// open the file or address; nothing waits for it.
TEST(ShellOpener, TheDesktopsOpenerTellsItsExitStatusLater)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString argumentFile = folder.filePath(QStringLiteral("argument"));
    // Writes a shell script that saves its first argument to argumentFile unchanged and exits with
    // the given status; ExeOwner is added so it can be run.
    const auto script = [&](const QString& name, int status) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                       .arg(argumentFile)
                       .arg(status)
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    struct Case {
        QString program;
        bool opened;
    };
    // Exit 0 counts as opened, exit 3 as not opened, and a program that cannot be started also
    // reports not opened.
    const Case cases[] = {
        {script(QStringLiteral("opens"), 0), true},
        {script(QStringLiteral("no-viewer"), 3), false},
        {folder.filePath(QStringLiteral("no-such-opener")), false},
    };
    // The blank in the path checks that it passes as one argument, not split in two.
    const QString file = QStringLiteral("/opt/Tavrin folder/Tavrin.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        ProcessShellOpener opener(c.program);
        std::optional<bool> result;
        opener.OpenFile(file, [&](bool opened) { result = opened; });
        // Read right after the call: the result must come later, from the event loop, once the
        // process ends.
        EXPECT_FALSE(result.has_value()) << "the call waited for the opener";
        ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 20000));
        EXPECT_EQ(*result, c.opened);
    }
    const auto argument = [&] {
        QFile read(argumentFile);
        return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
    };
    // The file holds what the last script to run wrote; both scripts were given the same path, and
    // the missing opener wrote nothing.
    EXPECT_EQ(argument(), file) << "one argument, as it stands";

    ProcessShellOpener opener(cases[0].program);
    std::optional<bool> result;
    opener.OpenUrl(QUrl(QStringLiteral("https://qelvo.example/a b")), [&](bool opened) { result = opened; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 20000));
    EXPECT_TRUE(*result);
    // The URL is passed in encoded form: its blank becomes %20.
    EXPECT_EQ(argument(), QStringLiteral("https://qelvo.example/a%20b"));
}

TEST(DialogRunner, AFakeRunnerSeesTheDialogAndGivesTheAnswerThenTheOldRunnerIsBack)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("158"));
    {
        // The fake answers from the dialog it is shown and records each object name; its scope
        // ends before the real runner is used, putting back the runner it replaced.
        FakeDialogRunner runner([](QDialog& shown) { return shown.objectName() == u"158" ? IDOK : IDCANCEL; });
        EXPECT_EQ(RunDialog(dialog), IDOK);
        EXPECT_EQ(runner.Shown(), std::vector<QString>{QStringLiteral("158")});
    }
    // The real runner: exec() ended by the dialog itself.
    const DialogRunnerFunction guard = SetDialogRunner({});
    // The zero-delay timer fires inside exec()'s own loop, so the dialog ends itself, and
    // RunDialog returns the code given to done, a custom one like IDRETRY as well.
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    EXPECT_EQ(RunDialog(dialog), IDOK);
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(RunDialog(dialog), IDCANCEL);
    QTimer::singleShot(0, &dialog, [&] { dialog.done(IDRETRY); });
    EXPECT_EQ(RunDialog(dialog), IDRETRY);
    SetDialogRunner(guard);
}

} // namespace
