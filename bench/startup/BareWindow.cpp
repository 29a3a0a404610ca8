// The yardsticks of the whole-process figures, built by the same build as the program. At
// its first paint each writes "first-frame" on standard output, which the figures wait
// for; then it runs until it is ended.
//  - bare_window: a bare QMainWindow with nothing in it, the least a Qt Widgets program
//    shows: the start-up's yardstick. Both are 900 x 700, a desktop window's size (the
//    program's own follows the screen).
//  - bare_window --caret: with a menu bar, a status bar and a focused line edit whose
//    caret blinks as a text box's does: the idle yardstick, since a window that does
//    nothing at all when idle gives no ratio.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>
#include <cstring>

namespace {

// The widget, telling its first paint.
template <class Widget> class FirstPaint : public Widget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        Widget::paintEvent(event);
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
    const bool caret = argc > 1 && std::strcmp(argv[1], "--caret") == 0;
    if (!caret) {
        FirstPaint<QMainWindow> window;
        window.resize(900, 700);
        window.show();
        return app.exec();
    }
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* edit = new FirstPaint<QLineEdit>;
    window.setCentralWidget(edit);
    window.resize(900, 700);
    window.show();
    edit->setFocus();
    return app.exec();
}
