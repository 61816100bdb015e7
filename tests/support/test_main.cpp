/*
 * Runs the registered test classes under one QApplication and returns their result.
 */
#include "support/test_registry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("korvane-tests"));
    return korvane::test::runRegisteredTests(argc, argv);
}
