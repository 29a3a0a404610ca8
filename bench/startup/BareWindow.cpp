// The yardstick of the whole-process figures: a bare Qt Widgets main window built by the
// same build as the program, with a menu bar, a status bar and a focused line edit whose
// caret blinks as a text box's does. At its first paint it writes "first-frame" on
// standard output, which the figures wait for; then it runs until it is ended.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>

namespace {

class FirstPaintLineEdit : public QLineEdit {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (m_told)
            return;
        m_told = true;
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
    }

private:
    bool m_told = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* edit = new FirstPaintLineEdit;
    window.setCentralWidget(edit);
    window.resize(900, 700);
    window.show();
    edit->setFocus();
    return app.exec();
}
