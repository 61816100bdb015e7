#include "app/startup/startup_steps.h"

#include <QVBoxLayout>

namespace korvane::startup {

namespace {
constexpr QSize normalWindowSize(1200, 780);
} // namespace

QCoro::Task<bool> runUninstallCleanupIfAsked(StartupContext* /*context*/)
{
    co_return false;
}

QCoro::Task<bool> claimSingleInstance(StartupContext* /*context*/)
{
    co_return false;
}

void resolveLaunchIntent(StartupContext* /*context*/)
{
}

QCoro::Task<> initializeWindow(StartupContext* /*context*/)
{
    co_return;
}

QCoro::Task<> initializeNotifications(StartupContext* /*context*/)
{
    co_return;
}

QCoro::Task<> setupServices(StartupContext* /*context*/)
{
    co_return;
}

void listenForForwardedCommandLines(StartupContext* /*context*/)
{
}

QCoro::Task<> registerBackgroundSync(StartupContext* /*context*/)
{
    co_return;
}

QCoro::Task<> initializeTray(StartupContext* /*context*/)
{
    co_return;
}

QCoro::Task<> startLocalSync(StartupContext* /*context*/)
{
    co_return;
}

QCoro::Task<> startShellStatus(StartupContext* /*context*/)
{
    co_return;
}

std::unique_ptr<QWidget> createRootView(StartupContext* /*context*/)
{
    return nullptr;
}

void showApplicationView(StartupContext* context, std::unique_ptr<QWidget> view)
{
    if (!context->window) {
        context->window = std::make_unique<QWidget>();
        context->window->setWindowTitle(QStringLiteral("Korvane"));
        context->window->resize(normalWindowSize);
        auto* layout = new QVBoxLayout(context->window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (view)
        context->window->layout()->addWidget(view.release());
    if (!context->startHidden)
        context->window->show();
}

} // namespace korvane::startup
