#include "app/launch/launcher.h"
#include "app/startup/first_paint_reporter.h"
#include "core/common/common_log.h"
#include "core/common/module_beside_app.h"
#include "l10n/qt_translations.h"

#include <QApplication>
#include <memory>

// The application program links only what its first frame needs; the rest of the
// application is the module beside it, loaded once that frame is on screen.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs (the file pickers) speak the application's language.
    korvane::QtTranslations::install(app, QStringLiteral("fr"));

    // The document editor's web-view window is a program of its own (korvane_docs_editor,
    // beside this one), so no launch of this program is one of its windows.

    std::unique_ptr<korvane::FirstPaintReporter> firstPaint;
    if (korvane::FirstPaintReporter::isRequested())
        firstPaint = std::make_unique<korvane::FirstPaintReporter>();

    korvane::ModuleBesideApp module(
        korvane::kAppModuleFile, korvane::kAppModuleEntry, QStringLiteral("application"), &lcApp);
    return korvane::runLauncher(app, module);
}
