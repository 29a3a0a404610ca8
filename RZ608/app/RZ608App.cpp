#include "app/RZ608App.h"

#include "models/CalcModelDlg.h"
#include "documents/CRZDocManager.h"
#include "documents/RecentFileList.h"
#include "mainframe/MainFrame.h"
#include "update/AppUpdateManager.h"

#include <QCoreApplication>
#include <utility>

#include <QtGlobal>

namespace {
// The innermost live instance; a test's own instance hides main()'s and restores it.
CRZ608App* g_app = nullptr;
} // namespace

CRZ608App::CRZ608App(QObject* parent) : QObject(parent), m_previousApp(g_app)
{
    g_app = this;
    SetInstance(g_app);
    // Messages posted to the application object (the update check's) reach it here.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

CRZ608App::~CRZ608App()
{
    // Instances nest; one that goes out of turn is unlinked from the chain, so the
    // innermost stays current and no instance keeps a pointer to this one.
    if (g_app == this) {
        g_app = m_previousApp;
        SetInstance(g_app);
        return;
    }
    for (CRZ608App* app = g_app; app; app = app->m_previousApp) {
        if (app->m_previousApp == this) {
            app->m_previousApp = m_previousApp;
            break;
        }
    }
}

CRZ608App* CRZ608App::Instance()
{
    return g_app;
}

bool CRZ608App::TakeCaptureAndCopy()
{
    return std::exchange(m_bCaptureAndCopy, false);
}

void CRZ608App::SetModelDialogRunner(ModelDialogRunner runner)
{
    m_modelDialogRunner = std::move(runner);
}

int CRZ608App::RunModelDialog(CCalcModelDlg& dialog)
{
    return m_modelDialogRunner ? m_modelDialogRunner(dialog) : dialog.DoModal();
}

void CRZ608App::SetAppName(const QString& name)
{
    constexpr qsizetype kMaxBytes = 255;
    QString cut = name;
    while (cut.toUtf8().size() > kMaxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    m_strAppName = cut;
}
