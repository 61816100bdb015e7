// Shows the compact pop-up window of an Explorer action at the window's default pop-up
// size: the waiting page alone, or with the remove-shares question over it.
#include "design_system/controls/app_dialog.h"
#include "desktop/desktop_window_controller.h"
#include "features/shell/presentation/shell_intent_presenter.h"
#include "features/shell/presentation/shell_popup_host.h"
#include "preview_support/preview_command_line.h"

#include <QApplication>
#include <QWidget>

namespace {

// The host must be alive on entry, as its target is read at once without a null check. It is not
// touched after the await, so it may disappear while the question is open.
QCoro::Task<> askToRemoveShares(QPointer<korvane::ShellPopupHost> host)
{
    using korvane::ShellIntentPresenter;
    const QString question = ShellIntentPresenter::removeQuestion(host->target().name);
    const QString confirm = QStringLiteral("Supprimer");
    QWidget* context = host;
    QCoro::Task<std::optional<bool>> asking
        = korvane::AppDialog::destructiveConfirm(context, ShellIntentPresenter::kRemoveTitle, question, confirm);
    // The answer is dropped: confirming or declining ends the task in the same way, and no share
    // is removed here.
    const std::optional<bool> answer = co_await std::move(asking);
    Q_UNUSED(answer);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"), QStringLiteral("waiting or remove"),
        QStringLiteral("waiting"), korvane::DesktopWindowController::defaultPopupSize.width());
    commandLine.process(app);

    QWidget window;
    window.setWindowTitle(korvane::DesktopWindowController::title);
    window.resize(commandLine.width(), korvane::DesktopWindowController::defaultPopupSize.height());
    const korvane::ShellShareTarget target { QStringLiteral("d1"), QStringLiteral("i1"),
        QStringLiteral("Compte rendu du comité de pilotage.docx") };
    // Only "remove" selects the question; any other scene value that reaches this point gives the
    // waiting page.
    const bool remove = commandLine.scene() == QLatin1String("remove");
    // The window owns the host as its parent. The callback is passed in both scenes, but start()
    // is called only for the remove one.
    auto* host = new korvane::ShellPopupHost(
        remove ? korvane::ShellAction::removeShares : korvane::ShellAction::showDetails, target,
        [](QPointer<korvane::ShellPopupHost> page) { return askToRemoveShares(page); }, &window);
    window.show();
    // The window is already visible here, so the question opens over it. The waiting scene skips
    // start() and just shows the page.
    if (remove)
        host->start();
    else
        host->show();
    return app.exec();
}
