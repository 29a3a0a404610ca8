#include "app/TavrinApp.h"

#include "messages/EnglishTexts.h"
#include "app/RZ608App.h"
#include "settings/SettingsFile.h"
#include "app/TestHooks.h"
#include "mainframe/MainFrame.h"

#include <QApplication>

int TavrinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The loop ends when the main window is destroyed, not when its last window closes
    // (message boxes of start-up and exit come and go before and after it).
    app.setQuitOnLastWindowClosed(false);
    InstallEnglishTexts();
    InstallTestHooks();
    TestHookStart(app.arguments());

    int exitCode = 0;
    {
        CRZ608App application;
        if (application.InitInstance(app.arguments().mid(1))) {
            TestHookStartedUp(application);
            CMainFrame* frame = application.GetMainFrame();
            QObject::connect(frame, &CMainFrame::frameDestroyed, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            if (!frame->IsDestroyed())
                app.exec();
            exitCode = 0;
        } else {
            exitCode = application.ExitCode();
        }
        application.ExitInstance();
        CSettingsFileImportSwitch::ReleaseAtExit();
        // The window, and with it the plug-in, goes after the engine has stopped.
        application.DeleteMainWindow();
    }
    TestHookExit(exitCode);
    return exitCode;
}
