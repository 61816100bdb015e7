// The baseline of the start-up benchmark: the least a Qt Widgets program does to put a
// main window with a table on screen, at the application's size.
#include "app/startup/first_paint_reporter.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::FirstPaintReporter reporter;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    QStandardItemModel model(0, 3);
    auto* table = new QTableView(&window);
    table->setModel(&model);
    window.setCentralWidget(table);
    window.resize(1200, 780);
    window.show();
    return app.exec();
}
