// make_backup_keylogs <folder>
//
// Records the calculator update's installed key logs with the program itself: a real
// main window (offscreen) with the device plug-in and the stand-in engine, on a
// temporary home. For each log: New, Record, the key buttons, Stop, Save As. The
// calculator's folder request while recording (MEMORY's backup and load) is cancelled.
//   BKUPSAV1.v1k  MENU, 3, F1  (the MEMORY application's backup)
//   BKUPLOD1.v1k  MENU, 3, F2  (its load)
#include "FileDialogs.h"
#include "JornControl.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "app/RZ608App.h"
#include "base/AppDebugLog.h"
#include "base/CommandIds.h"
#include "documents/CRZDocManager.h"
#include "enginehost/StateDiagram.h"
#include "keylog/CTestKeyLogDoc.h"
#include "mainframe/MainFrame.h"
#include "mainframe/RZKeyDialogBar.h"
#include "messages/EnglishTexts.h"

#include "ControlId.h"
#include "KeyControlId.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Key codes of the Lumbra key pad; KeyControlId names their buttons.
constexpr uint32_t kKeyMenu = 0x49;
constexpr uint32_t kKeyThree = 0x53;
constexpr uint32_t kKeyF1 = 0x7A;
constexpr uint32_t kKeyF2 = 0x6A;

// One log to record: its file name under the output folder and the key codes clicked, in order,
// between Record and Stop.
struct KeyLog {
    const char* name;
    std::array<uint32_t, 3> keys;
};
constexpr KeyLog kKeyLogs[] = {
    {"BKUPSAV1.v1k", {kKeyMenu, kKeyThree, kKeyF1}},
    {"BKUPLOD1.v1k", {kKeyMenu, kKeyThree, kKeyF2}},
};

// Boxes are told on standard error and answered with their default button.
class ToldBoxes final : public MessageBoxPresenter {
public:
    // Prints the code and text; the answer is what MessageBoxDefaultAnswer gives for the box's
    // style, so no box waits for input.
    int Show(const MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "message %d: %s\n", request.code, qPrintable(request.text));
        return MessageBoxDefaultAnswer(request.style);
    }
};

// Save As gets the path; every other dialog (the calculator's folder request) is
// cancelled.
class SaveAsDialogs final : public FileDialogPresenter {
public:
    // Set by main before each Save As; while it is empty every dialog goes unaccepted.
    QString path;
    FileDialogResult Show(const FileDialogRequest& request) override
    {
        FileDialogResult result;
        // Only a save dialog, and only once path is set, is accepted, with path as its one file
        // and filter index 1; any other request gets the result as constructed.
        if (request.kind == FileDialogKind::Save && !path.isEmpty()) {
            result.accepted = true;
            result.paths = {path};
            result.filterIndex = 1;
        }
        return result;
    }
};

// Handles events until the engine is idle and nothing more arrives, at most 10 s.
bool Settle()
{
    // quiet counts consecutive rounds in which the engine reported idle: three in a row end the
    // wait, and a busy round starts the count over. Returns false once 10 s pass; the callers here
    // go on regardless and rely on their later checks.
    QDeadlineTimer deadline(10000);
    int quiet = 0;
    while (!deadline.hasExpired()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (jorn::control::WaitIdle(0)) {
            if (++quiet >= 3)
                return true;
        } else {
            quiet = 0;
        }
        QThread::yieldCurrentThread();
    }
    return false;
}

// Copies every file under from to the same relative path under to; it fails at the first folder or
// copy that fails, including a target that already exists, since QFile::copy does not overwrite.
bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Clicks the button at its centre with mouse press and release events, as a user would; the settle
// between them lets the engine take the key down before it is released.
void Click(QWidget* key)
{
    const QPoint middle = key->rect().center();
    const QPoint global = key->mapToGlobal(middle);
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(key, &press);
    Settle();
    QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(key, &release);
    Settle();
}

// Reports the failed step and gives exit code 1, which main returns or keeps in result.
int Fail(const char* what)
{
    std::fprintf(stderr, "make_backup_keylogs: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_backup_keylogs <folder>\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    // A home of its own: nothing of the user's is read or written.
    QTemporaryDir home;
    if (!home.isValid())
        return Fail("no temporary folder");
    // Each folder is created under the temporary home and made owner-only, as XDG_RUNTIME_DIR must
    // be; the variables are set before QApplication exists, so Qt's standard paths read them.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                             "XDG_DOCUMENTS_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, folder.toUtf8());
    }
    qputenv("XDG_CONFIG_DIRS", home.filePath(QStringLiteral("system")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    // Settings files of both scopes also go to the temporary home.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home.filePath(QStringLiteral("system")));
    AppDebugLogOwner log;
    InstallEnglishTexts();
    SetProgramFolderOverride(QStringLiteral(RZ_TOOL_PROGRAM_DIR));
    ToldBoxes boxes;
    // The presenters are installed before the window is built, so no real box or dialog is shown;
    // both outlive the app scope and are cleared at the end.
    SetMessageBoxPresenter(&boxes);
    SaveAsDialogs dialogs;
    SetFileDialogPresenter(&dialogs);

    // The engine works on a copy, so recording never changes the installed data.
    const QString data = home.filePath(QStringLiteral("EmulatorData"));
    if (!CopyFolder(QStringLiteral(RZ_TOOL_PROGRAM_DIR "/Lumbra/EmulatorData"), data))
        return Fail("cannot copy the installed emulator data");

    int result = 0;
    {
        // The app and frame live in this scope so they are torn down before the presenters are
        // cleared.
        CRZ608App app;
        app.SetModel(QStringLiteral("Lumbra"), QStringLiteral("Lumbra"));
        app.SetInitialized(true);
        CMainFrame frame(&app.GetStateDiagram(), &app.GetAppParams());
        if (frame.OnCreate() != 0)
            return Fail("no main window");
        app.RegisterDocumentTemplates();
        frame.resize(1000, 800);
        frame.show();
        // Window and message ids for the state diagram, in the order it takes them; their count
        // must equal CStateDiagram::kIdCount.
        const std::array<uint32_t, CStateDiagram::kIdCount> ids = {
            frame.WindowId(),           WM_APP_TASK_BASE,           WM_APP_TASK_KEYLOGSETUP,
            WM_APP_TASK_KEYLOGDATAOUT,  WM_APP_TASK_KEYLOGDATAIN,   WM_APP_TASK_GETCOPYDATA,
            WM_APP_TASK_SETCOPYDATA,    WM_APP_TASK_DISPLAYCAPTURE, WM_APP_TASK_DIRECTKEY,
            WM_APP_TASK_GETSPREADSDATA, WM_APP_TASK_SETSPREADSDATA, WM_APP_TASK_CHECK,
            WM_APP_TASK_GETSDCARDPATH};
        if (app.GetStateDiagram().Start(ids, data + QStringLiteral("/TM214.dlp")) != 0)
            return Fail("the engine did not start");
        frame.AttachLCDFrame();
        Settle();

        for (const KeyLog& keyLog : kKeyLogs) {
            const QString path = output + QLatin1Char('/') + QLatin1String(keyLog.name);
            // Each log starts from a new key-log document; the loop stops at the first step that
            // fails, keeping exit code 1.
            if (!frame.Router().Execute(Cmd::FileNew) || !app.GetKeyLogDoc()) {
                result = Fail("no new key log");
                break;
            }
            Settle();
            frame.Router().Execute(Cmd::Record);
            Settle();
            // Recording is confirmed from the state diagram's state, not from the command's
            // result.
            if (app.GetStateDiagram().GetStateID() != STATE_RECORD) {
                result = Fail("not recording");
                break;
            }
            for (uint32_t code : keyLog.keys) {
                // The button is found by the control id that KeyControlId::Encode gives the key
                // code.
                QWidget* key = FindChildByControlId(frame.KeyBar(), int(KeyControlId::Encode(uint8_t(code))));
                if (!key) {
                    result = Fail("a key button is missing");
                    break;
                }
                Click(key);
            }
            frame.Router().Execute(Cmd::Stop);
            Settle();
            // The old file is removed first, so the existence check below shows that this Save As
            // wrote it.
            QFile::remove(path);
            dialogs.path = path;
            frame.Router().Execute(Cmd::FileSaveAs);
            Settle();
            if (!QFileInfo::exists(path)) {
                result = Fail("not saved");
                break;
            }
            std::printf("%s\n", qPrintable(path));
            // Closing the documents before the next New.
            app.CloseAllDocuments();
            Settle();
        }
        // Teardown order: documents closed, pending deferred deletes run while the frame still
        // exists, then the frame destroyed and the engine stopped, and last the events these steps
        // posted.
        app.CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.OnDestroy();
        app.GetStateDiagram().Stop();
        QCoreApplication::sendPostedEvents();
    }
    SetFileDialogPresenter(nullptr);
    SetMessageBoxPresenter(nullptr);
    return result;
}
