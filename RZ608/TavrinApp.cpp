#include "TavrinApp.h"

#include <QApplication>
#include <QMainWindow>

int TavrinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavrin"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
