// Shows the sync banners stacked as on the file browser page, over a sync status set
// by the scene: all three at once, each alone, or none (nothing takes space), with the
// browser's status bar below the list saying the same.
#include "core/common/state_holder.h"
#include "design_system/desktop/desktop_status_bar.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/files_status_bar_model.h"
#include "features/files/presentation/files_desktop_status_bar.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "preview_support/preview_command_line.h"
#include "preview_support/preview_status_bar.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Holds one fixed state behind the interface the banners listen to, in place of a running sync.
// Nothing here changes the state after construction, so a scene stays still.
class PreviewSyncStatus final : public korvane::StateHolder<korvane::SyncStatusState> {
public:
    explicit PreviewSyncStatus(korvane::SyncStatusState state) : StateHolder(std::move(state)) {}
};

// Starts from the default state and sets only what the scene needs, so "none", or a name that is
// not known, shows the default. The first two tests stand apart because "all" must pass through
// them as well as through the chain below.
korvane::SyncStatusState stateFor(const QString& scene)
{
    using korvane::SyncMode;
    korvane::SyncStatusState state;
    if (scene == QLatin1String("all") || scene == QLatin1String("offline"))
        state.mode = SyncMode::offline;
    if (scene == QLatin1String("all") || scene == QLatin1String("unmaterializable")) {
        // Different numbers per reason, 3 + 1 + 1 + 2 + 1 = 8 entries, mix singular and plural
        // wording in one banner.
        state.illegalNameCount = 3;
        state.caseCollisionCount = 1;
        state.nameTooLongCount = 1;
        state.symbolicLinkCount = 2;
        state.unreadableCount = 1;
    }
    if (scene == QLatin1String("all")) {
        // Adds blocked and failed pushes to the offline mode and the name problems already set
        // above, so the three banners have something to say together.
        state.quotaBlockedCount = 2;
        state.permissionBlockedCount = 3;
        state.failedPushCount = 2;
    } else if (scene == QLatin1String("refused")) {
        // New local files the service would not take, beside one the mirror cannot write.
        state.refusedUploadCount = 2;
        state.illegalNameCount = 1;
    } else if (scene == QLatin1String("push-blocked")) {
        state.quotaBlockedCount = 1;
    } else if (scene == QLatin1String("given-up")) {
        // Error mode together with failed pushes, but no mirror error text, unlike the three
        // scenes that follow.
        state.mode = SyncMode::error;
        state.permissionBlockedCount = 1;
        state.failedPushCount = 3;
    } else if (scene == QLatin1String("mirror-error")) {
        state.mode = SyncMode::error;
        state.mirrorError = korvane::SyncStatusCubit::mirrorErrorText;
    } else if (scene == QLatin1String("disk-full")) {
        state.mode = SyncMode::error;
        // One byte short of 1 GiB (1,073,741,824), a value where the rounding and the choice of
        // unit show.
        state.mirrorError = korvane::SyncStatusCubit::diskFullText(1'073'741'823);
    } else if (scene == QLatin1String("folder-held")) {
        state.mode = SyncMode::error;
        state.mirrorError = korvane::SyncStatusCubit::folderHeldElsewhereText(QStringLiteral("/home/camille/Korvane"));
    }
    return state;
}

// The status bar as the application's feed fills it from the same status.
korvane::DesktopStatusBar* statusBarFor(const korvane::SyncStatusState& state, QWidget* parent)
{
    korvane::FilesStatusBarInputs inputs;
    inputs.drive = korvane::FilesStatusBarInputs::DriveSummary { true, QString() };
    // 2.4 of 10 billion bytes is a share of 0.24, well under 0.85, so the quota does not compete
    // with the sync message.
    inputs.quota = korvane::FilesQuotaSummary { true, 2'400'000'000, 10'000'000'000, 0.85 };
    // There is no default case: a mode added to the enum would leave inputs.sync at its initial
    // value, and compilers can warn about the missing case.
    switch (state.mode) {
    case korvane::SyncMode::idle:
        inputs.sync = korvane::FilesStatusBarInputs::Sync::idle;
        break;
    case korvane::SyncMode::syncing:
        inputs.sync = korvane::FilesStatusBarInputs::Sync::syncing;
        break;
    case korvane::SyncMode::error:
        inputs.sync = korvane::FilesStatusBarInputs::Sync::error;
        break;
    case korvane::SyncMode::offline:
        inputs.sync = korvane::FilesStatusBarInputs::Sync::offline;
        break;
    }
    // Text, count and reasons are all asked of the state that the banners also read, so the bar
    // and the banners cannot drift apart.
    inputs.syncProblem = state.problemText();
    inputs.unsyncedCount = state.unsyncedCount();
    inputs.unsyncedReasons = state.unsyncedReasons();
    // The scenes show the status after a pass.
    inputs.syncSettled = true;
    return korvane::preview::statusBar(inputs, parent);
}

// Stands for the file list under the banners.
class ListPlaceholder final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up on each paint, so a change of theme shows at the next repaint.
        const korvane::ColorScheme scheme = korvane::AppTheme::of(this).colors();
        QPainter painter(this);
        painter.fillRect(rect(), scheme.surface);
        painter.setPen(scheme.outlineVariant);
        // Draws a line every 44 pixels, none at the top or on the bottom edge: a height of 200
        // gives lines at 44, 88, 132 and 176, a height of 44 or less gives none.
        for (int y = 44; y < height(); y += 44)
            painter.drawLine(16, y, width() - 16, y);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("all, offline, unmaterializable, refused, push-blocked, given-up, mirror-error, disk-full, folder-held or none"), QStringLiteral("all"), korvane::FilesDesktopStatusBar::kMinimumWindowWidth);
    // The width the sidebar and the rail take beside the file browser's column.
    const QCommandLineOption besideOption(QStringLiteral("beside"), QStringLiteral("width left of the column"),
        QStringLiteral("px"), QStringLiteral("0"));
    // Must come before process(), which reads the arguments against the options known by then.
    commandLine.addOption(besideOption);
    commandLine.process(app);
    // Declared before the window, so it is destroyed after the banners that refer to it.
    PreviewSyncStatus status(stateFor(commandLine.scene()));

    QWidget window;
    window.setGeometry(0, 0, commandLine.width(), 360);
    auto* frame = new QHBoxLayout(&window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // Text that is not a number becomes 0, which adds no panel, just like the default.
    const int beside = commandLine.value(besideOption).toInt();
    if (beside > 0) {
        // An empty block that takes its width out of the window's: with a width of 1200 and 300
        // beside, the column keeps 900.
        auto* panels = new QWidget(&window);
        panels->setFixedWidth(beside);
        frame->addWidget(panels);
    }
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    frame->addLayout(column, 1);
    // The order of these calls is the order on screen. A hidden banner takes no room in the
    // layout, and with zero spacing it leaves no gap either.
    column->addWidget(new korvane::OfflineBanner(status, &window));
    column->addWidget(new korvane::UnmaterializableBanner(status, &window));
    column->addWidget(new korvane::PushBlockedBanner(status, &window));
    // The only stretched item: it takes the height the banners leave and keeps the status bar at
    // the bottom edge.
    column->addWidget(new ListPlaceholder(&window), 1);
    // The bar gets a snapshot of the state while the banners get its holder; both agree because
    // the state stays fixed.
    column->addWidget(statusBarFor(status.state(), &window));
    window.show();
    return app.exec();
}
