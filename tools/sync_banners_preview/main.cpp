// Shows the sync banners stacked as on the file browser page, over a sync status set
// by the scene: all three at once, each alone, or none (nothing takes space).
#include "core/common/state_holder.h"
#include "design_system/theme/app_theme.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "preview_support/preview_command_line.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class PreviewSyncStatus final : public korvane::StateHolder<korvane::SyncStatusState> {
public:
    explicit PreviewSyncStatus(korvane::SyncStatusState state) : StateHolder(std::move(state)) {}
};

korvane::SyncStatusState stateFor(const QString& scene)
{
    using korvane::SyncMode;
    korvane::SyncStatusState state;
    if (scene == QLatin1String("all") || scene == QLatin1String("offline"))
        state.mode = SyncMode::offline;
    if (scene == QLatin1String("all") || scene == QLatin1String("unmaterializable")) {
        state.illegalNameCount = 3;
        state.caseCollisionCount = 1;
        state.nameTooLongCount = 1;
        state.symbolicLinkCount = 2;
    }
    if (scene == QLatin1String("all")) {
        state.quotaBlockedCount = 2;
        state.permissionBlockedCount = 3;
    } else if (scene == QLatin1String("push-blocked")) {
        state.quotaBlockedCount = 1;
    }
    return state;
}

// Stands for the file list under the banners.
class ListPlaceholder final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const korvane::ColorScheme scheme = korvane::AppTheme::of(this).colors();
        QPainter painter(this);
        painter.fillRect(rect(), scheme.surface);
        painter.setPen(scheme.outlineVariant);
        for (int y = 44; y < height(); y += 44)
            painter.drawLine(16, y, width() - 16, y);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("all, offline, unmaterializable, push-blocked or none"), QStringLiteral("all"), 760);
    commandLine.process(app);
    PreviewSyncStatus status(stateFor(commandLine.scene()));

    QWidget window;
    window.setGeometry(0, 0, commandLine.width(), 320);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new korvane::OfflineBanner(status, &window));
    column->addWidget(new korvane::UnmaterializableBanner(status, &window));
    column->addWidget(new korvane::PushBlockedBanner(status, &window));
    column->addWidget(new ListPlaceholder(&window), 1);
    window.show();
    return app.exec();
}
