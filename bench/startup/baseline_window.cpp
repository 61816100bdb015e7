// The baseline of the start-up benchmark: the least a Qt Widgets program does to put a
// window of the application's size on screen.
#include "app/startup/first_paint_reporter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::FirstPaintReporter reporter;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    window.resize(1200, 780);
    window.show();
    return app.exec();
}
