// Bytes as a key log (key characters of every key-top face, ordinary text, line breaks,
// pause keys, or nothing) and a script of key-log commands and engine events, run on the
// real main window, key-log view, state machine and stand-in engine with timers that fire
// on the next turn of the event loop. Whatever the input: nothing crashes, the display
// shows the state the machine is in once things settle, a final Stop always reaches Stop,
// no engine worker is left waiting, and playing never marks the document modified.
#include "AppMessage.h"
#include "AppMessageCounter.h"
#include "CopyTree.h"
#include "JornControl.h"
#include "AnsweringBoxes.h"
#include "NextTurnTimerHost.h"
#include "ProgramFolder.h"
#include "RZDevice.h"
#include "RZMessages.h"
#include "RichEdit.h"
#include "StandInProject.h"
#include "TimerHost.h"
#include "app/DocumentTemplates.h"
#include "app/RZ608App.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "documents/DocTemplate.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CKeyTop.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "mainframe/KeyLogPlayer.h"
#include "mainframe/MainFrame.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_playback: %s\n", what);
    std::abort();
}

bool Pump(const std::function<bool()>& done, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

struct Environment {
    Environment()
    {
        for (const char* name : {"data", "config", "user", "system"})
            QDir().mkpath(home.path() + '/' + name);
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/user");
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home.path() + "/system");
        SetProgramFolderOverride(QStringLiteral(RZ_PROGRAM_DIR) + QLatin1Char('/'));
        InstallEnglishTexts();
        jorn::control::Reset();

        app = std::make_unique<CRZ608App>();
        app->SetModel(QStringLiteral("Lumbra"), QStringLiteral("Lumbra"));
        app->SetInitialized(true);
        CRZ608_SaveParams& saved = app->GetAppParams().m_SaveParams;
        saved.m_nDisplayCurrentKey = 1;
        saved.m_nDisplayNextKey = 1;
        saved.m_nPauseAutoRelease = 1;
        saved.m_nPauseAutoReleaseTime = 1;
        const QString data = home.path() + QStringLiteral("/EmulatorData");
        if (!CopyTree(QStringLiteral(RZ_PROGRAM_DIR) + QStringLiteral("/Lumbra/EmulatorData"), data))
            Fail("no emulator data");
        if (!WriteStandInProject(data + QStringLiteral("/TM214.dlp")))
            Fail("no project file");

        frame = std::make_unique<CMainFrame>(&app->GetStateDiagram(), &app->GetAppParams());
        frame->SetTimerHost(std::make_unique<NextTurnTimerHost>());
        if (frame->OnCreate() != 0)
            Fail("no main window");
        frame->show();
        const auto ids = CStateDiagram::TaskIds(frame->WindowId());
        if (app->GetStateDiagram().Start(ids, data + QStringLiteral("/TM214.dlp")) != 0)
            Fail("the engine did not start");
        RegisterDocTemplates(docs, {});
        document = dynamic_cast<CTestKeyLogDoc*>(docs.Templates()[0]->OpenDocumentFile({}, true));
        if (!document || !frame->GetKeyLogView())
            Fail("no key log");
        Settle();
    }

    // Never destroyed: the process ends with the engine running, as a fuzz run does.
    static QApplication& App()
    {
        static int argc = 1;
        static char name[] = "fuzz_playback";
        static char* argv[] = {name, nullptr};
        static QApplication* instance = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return new QApplication(argc, argv);
        }();
        return *instance;
    }

    int State() { return app->GetStateDiagram().GetStateID(); }

    // Events handled until the engine and the timers have nothing left to do and two
    // rounds in a row delivered no message.
    bool Settle(int boundMs = 3000)
    {
        TimerHost& timers = frame->Timers();
        int quiet = 0;
        return Pump(
            [&] {
                const uint64_t before = messages.Delivered();
                if (!jorn::control::WaitIdle(0)) {
                    quiet = 0;
                    return false;
                }
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                const bool idle = jorn::control::WaitIdle(0) && messages.Delivered() == before &&
                                  !timers.IsTimerActive(KeyLogPlayer::kTimerNextKey) &&
                                  !timers.IsTimerActive(KeyLogPlayer::kTimerPauseRelease) &&
                                  !timers.IsTimerActive(KeyLogPlayer::kTimerAutoStop);
                quiet = idle ? quiet + 1 : 0;
                return quiet >= 2;
            },
            boundMs);
    }

    QApplication& app_ = App();
    AppMessageCounter messages;
    QTemporaryDir home;
    AnsweringBoxes boxes{AnsweringBoxes::Log::Count};
    std::unique_ptr<CRZ608App> app;
    std::unique_ptr<CMainFrame> frame;
    CRZDocManager docs;
    CTestKeyLogDoc* document = nullptr;
};

Environment& Env()
{
    static Environment* environment = new Environment;
    return *environment;
}

// Keys of the pad, the pause key, and codes in every key-top face.
constexpr uint8_t kKeys[] = {0x73, 0x43, 0x63, 0x32, 0x11, 0xF7, 0x33, 0x44, 0x53, 0x54, 0x64};
const char* const kFaces[] = {"DZW01", "DZW02", "DZW03", "DZW04", "Arial"};

void BuildLog(Environment& env, const uint8_t*& data, const uint8_t* end)
{
    CTestKeyLogView* view = env.frame->GetKeyLogView();
    RichEdit& edit = view->GetRichEditCtrl();
    edit.SetSel(0, -1);
    edit.ReplaceSel(QString(), false);
    const size_t items = data < end ? size_t(*data++ % 48) : 0;
    for (size_t i = 0; i < items && data < end; ++i) {
        const uint8_t item = *data++;
        const int at = edit.GetTextLength();
        edit.SetSel(at, at);
        switch (item % 4) {
        case 0: { // a key through the view, as recording inserts it
            uint8_t code = kKeys[(item / 4) % std::size(kKeys)];
            CKeyTop key(env.frame->GetDevice(), 0);
            if (key.SetCode(&code))
                view->OnKeyLogRecord(&key);
            break;
        }
        case 1: { // any character in any face
            const uint8_t character = data < end ? *data++ : 'x';
            edit.ReplaceSel(QString(QChar(character < 0x20 ? 'a' : character)), false);
            CharFormat format;
            format.dwMask = CFM_FACE;
            format.SetFaceName(QString::fromLatin1(kFaces[(item / 4) % std::size(kFaces)]));
            edit.SetCharFormat(at, at + 1, format);
            break;
        }
        case 2:
            edit.ReplaceSel(QStringLiteral("\r\n"), false);
            break;
        default: // a pause key anywhere
        {
            uint8_t code = 0xF7;
            CKeyTop key(env.frame->GetDevice(), 0);
            if (key.SetCode(&code))
                view->OnKeyLogRecord(&key);
            break;
        }
        }
    }
    const int caret = data < end ? int(*data++) : 0;
    const int length = edit.GetTextLength();
    edit.SetSel(caret % (length + 1), caret % (length + 1));
    env.document->SetModifiedFlag(false);
}

void Enter(Environment& env)
{
    // Enter resumes only a paused play; in other states it would type into the log.
    const int state = env.State();
    if (state != STATE_PAUSE && state != STATE_PAUSESTEP)
        return;
    QWidget* target = env.frame->GetKeyLogView()->viewport();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void RunScript(Environment& env, const uint8_t* data, const uint8_t* end)
{
    CommandRouter& router = env.frame->Router();
    for (int step = 0; step < 16 && data < end; ++step) {
        switch (*data++ % 10) {
        case 0:
            router.Execute(Cmd::AutoPlay);
            break;
        case 1:
            router.Execute(Cmd::StepPlay);
            break;
        case 2:
            router.Execute(Cmd::Pause);
            break;
        case 3:
            router.Execute(Cmd::Stop);
            break;
        case 4:
            Enter(env);
            break;
        case 5:
            jorn::control::InjectCheckBusy(true);
            break;
        case 6:
            jorn::control::InjectCheckBusy(false);
            break;
        case 7:
            jorn::control::InjectPlayNotice(9);
            break;
        case 8:
            jorn::control::InjectPlayNotice(10);
            break;
        default:
            router.Execute(env.frame->IsEditorMode() ? Cmd::Emulator : Cmd::Editor);
            break;
        }
        // A play that goes on by itself (the timers fire at once) settles or is stopped
        // by a later step; a busy calculator may hold a command back meanwhile.
        env.Settle(1000);
        if (env.document->IsModified())
            Fail("playing marked the document modified");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Environment& env = Env();
    // The engine's call log would otherwise grow with every input.
    jorn::control::ClearLogs();
    const uint8_t* end = data + size;
    BuildLog(env, data, end);
    RunScript(env, data, end);

    // The end: an idle calculator and Stop always reach Stop.
    jorn::control::InjectCheckBusy(false);
    env.Settle();
    env.frame->Router().Execute(Cmd::Stop);
    if (!Pump(
            [&] {
                env.Settle(200);
                if (env.State() != STATE_STOP && env.frame->Player().PendingCommand() == 0 &&
                    env.frame->Router().QueryState(Cmd::Stop).enabled)
                    env.frame->Router().Execute(Cmd::Stop);
                return env.State() == STATE_STOP && jorn::control::WaitIdle(0);
            },
            5000))
        Fail("Stop did not reach Stop");
    if (env.frame->Player().LastShownState() != env.State())
        Fail("the display does not show the state");
    if (!Pump([] { return !jorn::control::WorkerWaitsOnTask(); }, 2000))
        Fail("an engine worker is left waiting");
    if (env.document->IsModified())
        Fail("playing marked the document modified");
    return 0;
}
