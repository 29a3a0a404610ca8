/*
 * Shares the set-up for the model tests. ModelChoice gives each test a sandboxed program folder,
 * English texts, message boxes recorded instead of shown, and an app loaded from that folder's
 * profile with an installed version of 3.10. It replaces the dialog's modal run with a runner that
 * initialises and shows the dialog, counts the run, records the preselected index and calls the
 * test's script, so the script decides the user's answer by clicking or pressing Escape. Tests
 * write the list and plug-ins, set the saved state, call the app, then read back SavedModelName
 * and MessageCodes.
 */
#pragma once

#include "models/CalcModelDlg.h"
#include "messages/EnglishTexts.h"
#include "FakeMessageBoxes.h"
#include "app/RZ608App.h"
#include "TempSettings.h"
#include "UserLocale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

inline void PressEscape(QWidget& widget)
{
    // sendEvent delivers the event synchronously, so the dialog has reacted when this returns, and
    // an event on the stack is enough.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &escape);
}

// A program folder with a model list, a settings sandbox, recorded message boxes and a
// scripted model dialog.
class ModelChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.IsValid());
        InstallEnglishTexts();
        app.SetProgramFolderName(settings.ProgramFolderName());
        // The saved params start from the sandbox profile, as the app would find it.
        app.GetAppParams().m_SaveParams.LoadAppProfile(app.GetProgramFolderName());
        app.GetAppParams().m_ConstParams.m_nMajor = 3;
        app.GetAppParams().m_ConstParams.m_nMinor = 10;
        app.SetModelDialogRunner([this](CCalcModelDlg& dialog) {
            dialog.OnInitDialog();
            dialog.show();
            ++dialogRuns;
            preselected = dialog.GetSelectedIndex();
            if (script)
                script(dialog);
            // A dialog still visible after the script was never answered, so it counts as 0, and
            // any answer other than IDOK is reported as IDCANCEL.
            const int answer = dialog.isVisible() ? 0 : dialog.result();
            // Hidden so that every run ends with the dialog closed.
            dialog.hide();
            return answer == IDOK ? IDOK : IDCANCEL;
        });
    }
    void TearDown() override { SetUserDefaultLangIdOverride(std::nullopt); }

    void WriteList(const QByteArray& text) { Write("ModelData.ini", text); }
    // A plug-in file; only its existence counts here.
    void Write(const QString& relative, const QByteArray& bytes = "plug-in")
    {
        const QString path = settings.ProgramFolderPath() + relative;
        // Creates parent folders such as Lumbra/ first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Sets only the in-memory saved state; nothing reaches the profile until the app writes it.
    void SaveState(const char* modelName, int major, int minor)
    {
        app.GetAppParams().m_SaveParams.m_strModelName = QString::fromUtf8(modelName);
        app.GetAppParams().m_SaveParams.m_nMajor = major;
        app.GetAppParams().m_SaveParams.m_nMinor = minor;
    }
    // The ModelName the program-folder profile holds now.
    QString SavedModelName() const
    {
        // A fresh params object rereads the profile, so this shows what the app wrote rather than
        // its in-memory state.
        CRZ608_SaveParams saved;
        saved.LoadAppProfile(app.GetProgramFolderName());
        return saved.m_strModelName;
    }
    std::vector<int> MessageCodes() const
    {
        std::vector<int> codes;
        for (const MessageBoxRequest& request : boxes.Requests())
            codes.push_back(request.code);
        return codes;
    }

    TempSettings settings;
    FakeMessageBoxes boxes;
    CRZ608App app;
    // Runs inside the dialog runner; left empty, the dialog stays unanswered and is cancelled.
    std::function<void(CCalcModelDlg&)> script;
    int dialogRuns = 0;
    // Stays -1 until a dialog has run.
    int preselected = -1;
};

// Three models; Lumbra is the base model.
inline const QByteArray kThreeModels =
    "[Orvik]\nPath=Orvik\nDllName=libORVIK.so\nPCLang=9\n"
    "[Lumbra]\nPath=Lumbra\nDllName=libLUMBRA.so\nBaseMODEL=1\nABSMark=0x1F3\n"
    "userROM=1\nPCLang=12\n"
    "[Sendal]\nPath=Sendal\nDllName=libSENDAL.so\nPCLang=12\n";
