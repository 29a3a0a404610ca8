// The update check in the program: the start message, the request it sends, the result,
// the main window's poll, the dialog, the checking tool and the command that switches
// the check.
#include "DialogRunnerGuard.h"
#include "FakeShellOpener.h"
#include "HttpGet.h"
#include "LocalHttpsServer.h"
#include "RZMessages.h"
#include "SettingsStores.h"
#include "ShellTestSupport.h"
#include "UserLocale.h"
#include "about/UrlLinkedStaticText.h"
#include "base/CommandIds.h"
#include "instance/HandOverReader.h"
#include "messages/EnglishTexts.h"
#include "settings/SettingsFile.h"
#include "update/AppUpdateManager.h"
#include "update/AutoUpdateDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QtEndian>

namespace {

using namespace shell;

// Counts the messages of one id delivered to one object, and may swallow them.
class MessageSpy : public QObject {
public:
    // The filter is installed on the application object, so it sees events for every object before
    // they are delivered.
    MessageSpy(QObject* target, uint32_t id, bool swallow = false)
        : m_target(target), m_id(id), m_swallow(swallow)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int count = 0;

protected:
    // Only app messages of the given id sent to the given target are counted. Returning m_swallow
    // as true stops their delivery, while false lets them through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_target || event->type() != AppMessageEvent::EventType())
            return false;
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message || message->Id() != m_id)
            return false;
        ++count;
        return m_swallow;
    }

private:
    QObject* m_target;
    uint32_t m_id;
    bool m_swallow;
};

// Each test starts with the network library in place, a local HTTPS server answering "1", the
// "Tavrin" profile loaded, version 3.10 and the server as update host, and a frame whose engine
// started with 0.
class UpdateCheckTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program folder's network library, beside the rest of this test's program.
        ASSERT_TRUE(QFile::copy(QStringLiteral(RZ_PROGRAM_DIR "/") + QLatin1String(HttpGet::kLibraryName),
                                m_settings.ProgramFolderPath() + QLatin1String(HttpGet::kLibraryName)));
        ASSERT_TRUE(m_server.Start());
        // "1" is the default answer, so a check offers an update unless a test calls Answer with
        // another body.
        Answer("1");
        m_app->SetProgramFolderName(QStringLiteral("Tavrin"));
        m_app->GetAppParams().m_SaveParams.LoadAppProfile(QStringLiteral("Tavrin"));
        Configure(*m_app, m_server.HostText());
        MakeFrame();
        ASSERT_EQ(StartEngine(), 0u);
    }
    void TearDown() override
    {
        SetUserDefaultLangIdOverride(std::nullopt);
        ShellTest::TearDown();
    }

    // Major 3 and minor 10 reach the request as "03.10.0000.0000", each zero-padded to two digits
    // and followed by two zero fields of four digits.
    static void Configure(CRZ608App& app, const QString& host)
    {
        app.GetAppParams().m_ConstParams.m_nMajor = 3;
        app.GetAppParams().m_ConstParams.m_nMinor = 10;
        app.GetAppParams().m_ConstParams.m_strUpdateHost = host;
        app.GetAppParams().m_SaveParams.m_strModelName = QStringLiteral("Lumbra");
    }

    // Only the body is set; status and kind keep the server's defaults.
    void Answer(const QByteArray& body)
    {
        LocalHttpsServer::Answer answer;
        answer.body = body;
        m_server.SetAnswer(answer);
    }

    // What start-up's last step posts, and the wait for the result.
    void StartCheck()
    {
        PostAppMessage(m_frame.get(), WM_USER_UPDATE_START, 0, 0);
        // The "IsAppUpdate:(" log line marks a finished check. Settle then delivers what the
        // result posted, such as the poll switch.
        ASSERT_TRUE(PumpUntil([&] { return LogContains("IsAppUpdate:("); }, 20000));
        Settle();
    }

    // One tick of the main window's poll and what it posted handled.
    void PollTick()
    {
        // Fire must succeed, so a tick on a stopped poll fails the test rather than passing
        // silently.
        ASSERT_TRUE(m_timers->Fire(CMainFrame::kTimerUpdatePoll));
        Settle();
    }

    int ProfileUpdateCheck() const
    {
        // This reads the saved profile, not the in-memory params. The default -7 differs from both
        // 0 and 1, so a missing key cannot pass as either outcome.
        return int(ProfileStore(QStringLiteral("Tavrin")).GetProfileInt("Params", "UpdateCheck", -7));
    }

    LocalHttpsServer m_server;
    TestCaScope m_ca;
};

TEST_F(UpdateCheckTest, AnAvailableUpdateIsOfferedOnceTheCalculatorIsIdle)
{
    // Every dialog is answered with Cancel, and Shown records which dialogs ran.
    FakeDialogRunner dialogs([](QDialog&) { return IDCANCEL; });
    // Switched on before the answer, the poll has nothing to wait for yet. (The request
    // itself runs on a later turn, which this leaves alone.)
    MessageSpy timerOn(m_frame.get(), WM_USER_UPDATE_TIMER_ON);
    PostAppMessage(m_frame.get(), WM_USER_UPDATE_START, 0, 0);
    // Only the frame's posted events are delivered, at most three rounds, and delivery stops as
    // soon as one TIMER_ON has arrived.
    for (int round = 0; round < 3 && timerOn.count == 0; ++round)
        QCoreApplication::sendPostedEvents(m_frame.get());
    ASSERT_EQ(timerOn.count, 1);
    // The start message's TIMER_ON is handled, yet the poll stays off because no update is known
    // yet.
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    ASSERT_TRUE(PumpUntil([&] { return LogContains("IsAppUpdate:("); }, 20000));
    Settle();
    EXPECT_TRUE(m_app->IsUpdateAvailable());
    EXPECT_EQ(m_app->GetUpdateManager()->GetResult(), 1);
    // The answer "1" makes the update available and switches the poll on again.
    ASSERT_TRUE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));

    // While the check reports busy, a poll tick must not offer the dialog.
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    PollTick();
    EXPECT_TRUE(dialogs.Shown().empty());
    ASSERT_TRUE(jorn::control::InjectCheckBusy(false));
    Settle();
    PollTick();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The dialog shown is recorded as "158".
    EXPECT_EQ(dialogs.Shown().front(), "158");
    // Shown once: the flag is down and the poll stopped.
    EXPECT_FALSE(m_app->IsUpdateAvailable());
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
}

// Without an offer the poll would wait for nothing: it never runs, and a tick that finds
// the offer gone stops it.
TEST_F(UpdateCheckTest, NoUpdateNoOfferAndNoPoll)
{
    FakeDialogRunner dialogs([](QDialog&) { return IDCANCEL; });
    // With the answer "0" the check finds no update, and the poll never starts.
    Answer("0");
    StartCheck();
    EXPECT_FALSE(m_app->IsUpdateAvailable());
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));

    // The offer is forced on so that TIMER_ON starts the poll. Busy keeps the tick from showing a
    // dialog even if the flag were seen.
    m_app->SetUpdateAvailable(true);
    PostAppMessage(m_frame.get(), WM_USER_UPDATE_TIMER_ON, 0, 0);
    ASSERT_TRUE(jorn::control::InjectCheckBusy(true));
    Settle();
    ASSERT_TRUE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    // Clearing the flag before the tick makes the tick find no offer, so it stops the poll.
    m_app->SetUpdateAvailable(false);
    PollTick();
    EXPECT_FALSE(m_timers->IsTimerActive(CMainFrame::kTimerUpdatePoll));
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(UpdateCheckTest, TheRequestCarriesTheProgramsValuesEachWhole)
{
    struct Case {
        const char* modelName;
        std::optional<uint16_t> language;
        const char* appSub;
        const char* lang;
    };
    // "A b+c/d" reaches appsub as "Abcd", with space, plus and slash dropped. "x&y=é" arrives
    // whole and is only percent-encoded, since the fully decoded query gives it back. Language
    // 0x0C expects "fr", and LANG_NEUTRAL falls back to "en".
    const Case cases[] = {
        {"A b+c/d", MAKELANGID(0x0C, SUBLANG_DEFAULT), "Abcd", "fr"},
        {"x&y=\u00E9", LANG_NEUTRAL, "x&y=\u00E9", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelName);
        // A run of its own for each: one check per run.
        CRZ608App app;
        app.SetProgramFolderName(QStringLiteral("Tavrin"));
        Configure(app, m_server.HostText());
        app.GetAppParams().m_SaveParams.m_strModelName = QString::fromUtf8(c.modelName);
        // The language override stays set across cases, and TearDown resets it.
        SetUserDefaultLangIdOverride(c.language);
        const size_t before = m_server.Requests().size();
        // The start message goes straight to the app's PreTranslateMessage, with no frame, so only
        // the request is observed.
        app.PreTranslateMessage(WM_USER_UPDATE_START, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return m_server.Requests().size() > before; }, 20000));
        const LocalHttpsServer::Request request = m_server.Requests().back();
        EXPECT_EQ(request.method, "GET");
        // The path and query in the request target are parsed against a fixed scheme and host.
        const QUrl target(QString::fromLatin1("https://127.0.0.1" + request.target));
        EXPECT_EQ(target.path(), "/API/check/os_check");
        const QList<std::pair<QString, QString>> items = QUrlQuery(target).queryItems(QUrl::FullyDecoded);
        // The QList comparison also checks order, so the items must arrive in exactly this
        // sequence.
        const QList<std::pair<QString, QString>> expected = {{"version", "03.10.0000.0000"},
                                                             {"app", "ZeduvararOrovedavider"},
                                                             {"lang", c.lang},
                                                             {"os", "01"},
                                                             {"appsub", QString::fromUtf8(c.appSub)}};
        EXPECT_EQ(items, expected) << request.target.toStdString();
        EXPECT_EQ(request.headers.value("user-agent"), "ZeduvararOrovedavider/3.1.0.0; Windows NT 10.0");
        // The stored request URL is the service address plus the query string exactly as sent.
        EXPECT_EQ(app.GetUpdateRequestURL(),
                  UpdateServiceAddress(ParseUpdateHost(m_server.HostText())) +
                      QString::fromLatin1(request.target.mid(request.target.indexOf('?'))));
        // Waiting for the transfer to end means the app is not destroyed while its request is
        // running.
        PumpUntil([&] { return !app.GetUpdateManager()->Request()->IsInFlight(); }, 20000);
    }
}

TEST_F(UpdateCheckTest, NothingIsSentWithoutAUsableHost)
{
    // Four hosts are tried: empty, one with a scheme, one with a path, and port 0. None of them
    // may lead to a connection.
    for (const QString& host :
         {QString(), QStringLiteral("https://") + m_server.HostText(),
          m_server.HostText() + QStringLiteral("/path"), QStringLiteral("127.0.0.1:0")}) {
        SCOPED_TRACE(host.toStdString());
        CRZ608App app;
        Configure(app, host);
        app.PreTranslateMessage(WM_USER_UPDATE_START, 0, 0);
        Settle();
        // A manager exists even for an unusable host. It sends nothing and keeps the result -1.
        ASSERT_NE(app.GetUpdateManager(), nullptr);
        EXPECT_FALSE(app.GetUpdateManager()->Request()->IsInFlight());
        EXPECT_EQ(app.GetUpdateManager()->GetResult(), -1);
        // Only a non-empty host logs as unusable. An empty one counts as nothing configured and
        // stays quiet.
        EXPECT_EQ(LogContains("Update host not usable"), !host.isEmpty());
    }
    EXPECT_EQ(m_server.ConnectionCount(), 0);
    EXPECT_FALSE(LogContains("IsAppUpdate:("));
}

TEST_F(UpdateCheckTest, TwoStartMessagesMakeOneManagerAndOneRequest)
{
    MessageSpy timerOn(m_frame.get(), WM_USER_UPDATE_TIMER_ON);
    PostAppMessage(m_frame.get(), WM_USER_UPDATE_START, 0, 0);
    // The first start message is delivered on its own, so the manager exists while its request is
    // still pending.
    QCoreApplication::sendPostedEvents(m_frame.get());
    CAppUpdateManager* manager = m_app->GetUpdateManager();
    ASSERT_NE(manager, nullptr);
    // Pending: no second request.
    EXPECT_FALSE(manager->Start());
    // A second start message reuses the pending manager and adds no request.
    PostAppMessage(m_frame.get(), WM_USER_UPDATE_START, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return LogContains("IsAppUpdate:("); }, 20000));
    Settle();
    EXPECT_EQ(m_app->GetUpdateManager(), manager);
    // The single request also shows that the direct Start call above sent nothing.
    EXPECT_EQ(m_server.Requests().size(), 1u);
    // Each start message switches the poll on, and so does the answer that brings an
    // update to offer.
    EXPECT_EQ(timerOn.count, 3);
}

TEST_F(UpdateCheckTest, TheSettingsFileAndTheProfileNeverNameTheService)
{
    const QString folder = m_settings.Root() + QStringLiteral("/settings");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Settings.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The settings file and the profile each name another service address. The request must still
    // go to the configured host.
    file.write("[App]\nUpdateCheckURL=https://127.0.0.2:9/API/check/os_check\n");
    file.close();
    SetSettingsFolder(folder);
    ASSERT_TRUE(m_settings.WriteProfile("Lumbra", "[Settings]\nUpdateCheckURL=https://127.0.0.3:9/\n"));
    SetCurrentProfileName(QStringLiteral("Lumbra"));
    // The import switch is reset so the new settings folder is read, and reset again afterwards so
    // later tests do not keep it.
    CSettingsFileImportSwitch::Reset();

    StartCheck();
    SetSettingsFolder({});
    CSettingsFileImportSwitch::Reset();
    EXPECT_EQ(m_server.Requests().size(), 1u);
    EXPECT_TRUE(m_app->GetUpdateRequestURL().startsWith(
        QStringLiteral("https://%1/API/check/os_check?").arg(m_server.HostText())));
}

TEST_F(UpdateCheckTest, AHiddenRunNeverOffersAndOneDialogIsEnough)
{
    // This counts show messages reaching the application object, and it does not swallow them.
    MessageSpy shows(QCoreApplication::instance(), WM_USER_UPDATE_SHOW);
    int runs = 0;
    // On its first run the runner posts another show and delivers it while the dialog is open. The
    // runs count proves that this second show never opened a dialog.
    FakeDialogRunner dialogs([&](QDialog&) {
        // Another show while this one is open is dropped.
        if (++runs == 1) {
            PostAppMessage(QCoreApplication::instance(), WM_USER_UPDATE_SHOW, 0, 0);
            QCoreApplication::sendPostedEvents();
        }
        return IDCANCEL;
    });
    StartCheck();
    // In update mode the poll tick posts no show, which shows.count checks below.
    m_frame->SetUpdateMode(true);
    PollTick();
    EXPECT_EQ(shows.count, 0);
    // Told to show anyway (the checking tool): dropped.
    PostAppMessage(QCoreApplication::instance(), WM_USER_UPDATE_SHOW, 0, 0);
    Settle();
    EXPECT_TRUE(dialogs.Shown().empty());
    // The dropped show leaves the offer pending, so a later tick can still show it.
    EXPECT_TRUE(m_app->IsUpdateAvailable());

    m_frame->SetUpdateMode(false);
    PollTick();
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(runs, 1);
}

TEST_F(UpdateCheckTest, OkWithTheBoxCheckedSwitchesTheCheckOffAndCancelChangesNothing)
{
    struct Case {
        bool check;
        bool ok;
        int expected;
    };
    // Cases are {checked box, OK pressed, expected value}. Only a checked box with OK turns the
    // check off; Cancel with the box checked, or OK with it clear, leaves it on.
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 0}}) {
        // Each case first saves 1 to the profile, so a 1 read back cannot be left over from the
        // previous case.
        m_app->GetAppParams().m_SaveParams.m_nUpdateCheck = 1;
        ASSERT_TRUE(m_app->GetAppParams().m_SaveParams.SaveAppProfile(QStringLiteral("Tavrin")));
        FakeDialogRunner dialogs([&](QDialog& dialog) {
            auto& update = dynamic_cast<CAutoUpdateDlg&>(dialog);
            update.DisableBox()->setChecked(c.check);
            if (!c.ok)
                return IDCANCEL;
            update.OkButton()->click();
            // The runner returns the dialog's real result after the click, so a click that did not
            // accept gives IDCANCEL.
            return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        m_app->ShowUpdateDialog();
        EXPECT_EQ(m_app->GetAppParams().m_SaveParams.m_nUpdateCheck, c.expected) << c.check << c.ok;
        // The value is checked both in memory and in the saved profile.
        EXPECT_EQ(ProfileUpdateCheck(), c.expected) << c.check << c.ok;
    }
}

TEST_F(UpdateCheckTest, TheCheckingToolShowsTheDialogOrTheAddress)
{
    FakeDialogRunner dialogs([](QDialog&) { return IDCANCEL; });
    // The tool sends a hand-over record tagged for the checking tool, with a four-byte
    // little-endian value. Value 1 shows the dialog, 2 shows the request URL in an OK box, and 3
    // shows neither.
    const auto tool = [&](uint32_t value) {
        HandOverRecord record;
        record.tag = HandOver::kTagCheckTool;
        record.payload.resize(4);
        qToLittleEndian(value, record.payload.data());
        EXPECT_EQ(m_frame->HandOver().OnHandOverRecord(record), 0);
        Settle();
    };
    // No update known, no manager: the dialog all the same; an empty address.
    tool(1);
    // The dialog opens even before any check has run and with no update known.
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    tool(2);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Last().caption, "UpDateCheck URL");
    EXPECT_EQ(m_boxes.Last().text, "");
    EXPECT_EQ(m_boxes.Last().style, uint32_t(MB_OK));
    // After a check, value 2 shows the stored request URL, which is then non-empty.
    StartCheck();
    tool(2);
    EXPECT_EQ(m_boxes.Last().text, m_app->GetUpdateRequestURL());
    EXPECT_FALSE(m_boxes.Last().text.isEmpty());
    tool(3);
    // Value 3 adds no box and no dialog.
    EXPECT_EQ(m_boxes.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Shown().size(), 1u);
}

TEST_F(UpdateCheckTest, TheCommandSwitchesTheCheckAndSavesIt)
{
    CommandRouter& router = m_frame->Router();
    // The setting starts at 1, so the command starts enabled and checked.
    m_app->GetAppParams().m_SaveParams.m_nUpdateCheck = 1;
    EXPECT_TRUE(router.QueryState(Cmd::AutoUpdateNotification).enabled);
    EXPECT_TRUE(router.QueryState(Cmd::AutoUpdateNotification).checked);
    // Each Execute flips the setting and writes it to the profile at once, as ProfileUpdateCheck
    // reads it from the profile.
    ASSERT_TRUE(router.Execute(Cmd::AutoUpdateNotification));
    EXPECT_EQ(ProfileUpdateCheck(), 0);
    EXPECT_FALSE(router.QueryState(Cmd::AutoUpdateNotification).checked);
    ASSERT_TRUE(router.Execute(Cmd::AutoUpdateNotification));
    EXPECT_EQ(ProfileUpdateCheck(), 1);
    EXPECT_TRUE(router.QueryState(Cmd::AutoUpdateNotification).checked);
}

TEST_F(UpdateCheckTest, TheDialogSpeaksBothLanguagesAndItsLinkOpensThePageOnce)
{
    // The fake opener records the addresses it is asked to open instead of opening them.
    FakeShellOpener opener;
    const QString page =
        QStringLiteral("https://%1/all/update/manager_update/?model=tavrinforostrelseries&os=win")
            .arg(m_server.HostText());
    struct Texts {
        QString caption, available, ok;
    };
    std::vector<Texts> seen;
    // Each run records the caption and the label "20012", and checks that the link text is the
    // page address without its query. The opened URL carries the full query.
    FakeDialogRunner dialogs([&](QDialog& dialog) {
        auto& update = dynamic_cast<CAutoUpdateDlg&>(dialog);
        seen.push_back(
            {dialog.windowTitle(), dialog.findChild<QLabel*>("20012")->text(), update.OkButton()->text()});
        EXPECT_EQ(update.Link()->text(),
                  QStringLiteral("https://%1/all/update/manager_update/").arg(m_server.HostText()));
        // The link as the user sees it: shown, then clicked on its text once.
        dialog.show();
        // The dialog is shown and exposed so the click lands on painted link text at (2, 2).
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        update.Link()->repaint();
        QTest::mouseClick(update.Link(), Qt::LeftButton, {}, QPoint(2, 2));
        return IDCANCEL;
    });
    m_app->ShowUpdateDialog();
    // The second dialog runs with the language module loaded, which gives the French texts.
    // Unloading it afterwards keeps later tests in English.
    ASSERT_TRUE(ResourceModule::LoadLanguageModule(QStringLiteral(RZ_VESSIL_PATH)));
    m_app->ShowUpdateDialog();
    ResourceModule::UnloadLanguageModule();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Auto Notification of Update");
    EXPECT_EQ(seen[0].available, "A new update is available.");
    EXPECT_EQ(seen[1].caption, "Notification automatique des mises \u00E0 jour");
    EXPECT_EQ(seen[1].available, "Une nouvelle mise \u00E0 jour est disponible.");
    // One click per dialog opened the page exactly once each time, query included.
    EXPECT_EQ(opener.Urls(), (std::vector<QUrl>{QUrl(page), QUrl(page)}));
}

} // namespace
