// Shows the signed-in frame around the file browser of drive "d1" over the loopback
// fake service: `--scene root` (the root listing), `drawer` (the navigation drawer
// open), `overlay` (the narrow layout's rail open), `collapsed` (the rail folded to its
// handle), `conflicts` (three conflicts waiting), `update` (a newer release announced
// after the first frame) or `new-folder` (the drawer's "Réglages" opened, then Ctrl+N:
// the files back on screen under the name dialog); `--width`, `--theme dark`.
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "shell/shell_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

QCoro::Task<std::optional<QString>> newerRelease()
{
    co_return QStringLiteral("3.1.0");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("root, drawer, overlay, collapsed, conflicts, update or new-folder"), QStringLiteral("root"), 1400);
    commandLine.process(app);
    const QString scene = commandLine.scene();

    korvane::test::ShellFixture fixture;
    if (!fixture.start())
        qFatal("the loopback service could not start");
    fixture.page.selectDrive();
    if (scene == QLatin1String("collapsed"))
        fixture.rail->toggleUserCollapsed();
    if (scene == QLatin1String("conflicts"))
        fixture.conflicts.set(3);
    if (scene == QLatin1String("update"))
        fixture.availableUpdate = [] { return newerRelease(); };
    korvane::RootScaffold& scaffold = fixture.show(commandLine.width(), 860);
    QWidget* window = fixture.router->view();
    korvane::AppL10n::provide(window, QStringLiteral("fr"));
    window->move(0, 0);
    if (scene == QLatin1String("drawer"))
        QTimer::singleShot(0, &scaffold, [&scaffold] { scaffold.openDrawer(); });
    if (scene == QLatin1String("overlay")) {
        QTimer::singleShot(0, &scaffold, [&scaffold] {
            if (auto* handle = scaffold.findChild<QAbstractButton*>(QStringLiteral("context-rail-handle-narrow")))
                handle->click();
        });
    }
    if (scene == QLatin1String("new-folder")) {
        QTimer::singleShot(300, &scaffold, [&scaffold] {
            scaffold.openFromDrawer(QStringLiteral("settings"));
            // The frame's own Ctrl+N binding, as the key press sets it off.
            for (QAction* action : scaffold.actions()) {
                if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_N))
                    action->trigger();
            }
        });
    }
    return app.exec();
}
