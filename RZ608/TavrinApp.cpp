/*
 * Starts the program: installs the English texts, loads libVessil.so from the program folder as
 * the language module when that file exists, and shows a titled main window. It then runs the
 * event loop and unloads the language module before returning the loop's exit code.
 */
#include "TavrinApp.h"

#include "EnglishTexts.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

int TavrinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallEnglishTexts();
    const QString french = ProgramFolder() + QStringLiteral("libVessil.so");
    if (QFileInfo::exists(french))
        ResourceModule::LoadLanguageModule(french);

    QMainWindow window;
    window.setWindowTitle(ResourceModule::LoadString(StringId::AppTitle));
    window.resize(640, 480);
    window.show();
    const int result = app.exec();
    ResourceModule::UnloadLanguageModule();
    return result;
}
