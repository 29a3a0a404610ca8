#pragma once
// What the benchmarks that run the real main window share: a private home, message boxes
// that answer at once, and the main window started on the stand-in engine.
#include "CopyTree.h"
#include "JornControl.h"
#include "AnsweringBoxes.h"
#include "NextTurnTimerHost.h"
#include "ProgramFolder.h"
#include "RZMessages.h"
#include "StandInProject.h"
#include "app/RZ608App.h"
#include "enginehost/StateDiagram.h"
#include "mainframe/MainFrame.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace bench {

// Points user data, configuration and both settings scopes into `home`, and the program
// folder at the build's; `extra` names further folders to make there.
inline void UsePrivateHome(const QString& home, std::initializer_list<const char*> extra = {})
{
    for (const char* name : {"data", "config", "user", "system"})
        QDir().mkpath(home + '/' + name);
    for (const char* name : extra)
        QDir().mkpath(home + '/' + name);
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + "/user");
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, home + "/system");
    SetProgramFolderOverride(QStringLiteral(TAVRIN_BENCH_PROGRAM_DIR));
}

// The application as start-up leaves it for the Lumbra model, before its main window.
inline std::unique_ptr<CRZ608App> MakeLumbraApp()
{
    auto app = std::make_unique<CRZ608App>();
    app->SetModel(QStringLiteral("Lumbra"), QStringLiteral("Lumbra"));
    app->SetInitialized(true);
    return app;
}

// Copies the installed emulator data into `home`, makes `app`'s main window (900 x 700,
// shown) and starts the engine on it. False at the first step that fails.
inline bool StartOnStandInEngine(CRZ608App& app, std::unique_ptr<CMainFrame>& frame, const QString& home)
{
    const QString data = home + QStringLiteral("/EmulatorData");
    if (!CopyTree(QStringLiteral(TAVRIN_BENCH_PROGRAM_DIR) + QStringLiteral("/Lumbra/EmulatorData"), data) ||
        !WriteStandInProject(data + QStringLiteral("/TM214.dlp")))
        return false;
    frame = std::make_unique<CMainFrame>(&app.GetStateDiagram(), &app.GetAppParams());
    frame->SetTimerHost(std::make_unique<NextTurnTimerHost>());
    if (frame->OnCreate() != 0)
        return false;
    frame->resize(900, 700);
    frame->show();
    const auto ids = CStateDiagram::TaskIds(frame->WindowId());
    if (app.GetStateDiagram().Start(ids, data + QStringLiteral("/TM214.dlp")) != 0)
        return false;
    frame->AttachLCDFrame();
    return true;
}

// Ends what MakeLumbraApp and StartOnStandInEngine began, in a close's order: the window
// destroyed, the engine stopped (nothing when it never started), the events they posted
// delivered, both objects freed; then the stand-in engine and the program folder as the next
// run expects to find them. The caller closes its documents first.
inline void EndMainWindow(std::unique_ptr<CRZ608App>& app, std::unique_ptr<CMainFrame>& frame)
{
    if (frame)
        frame->OnDestroy();
    app->GetStateDiagram().Stop();
    QCoreApplication::sendPostedEvents();
    frame.reset();
    app.reset();
    jorn::control::Reset();
    SetProgramFolderOverride({});
}

} // namespace bench
