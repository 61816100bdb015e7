// Shows one settings view in a window for the screenshot script:
//   korvane_settings_screens discard [dark]   the question before unsynced work is dropped
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "features/settings/presentation/unsynced_work_confirmation.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

using namespace korvane;

namespace {

// Awaits the one answer, then ends the event loop with it as the exit code: 0 when agreed, 1 when
// refused.
QCoro::Task<> askOnce(UnsyncedWorkConfirmation* confirmation)
{
    const UnsyncedLocalWork work { 2, 1 };
    const bool agreed = co_await confirmation->confirmDiscard(work);
    QApplication::exit(agreed ? 0 : 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    const bool dark = app.arguments().value(2) == QLatin1String("dark");
    ThemeApplier::apply(app, dark ? AppTheme::dark() : AppTheme::light());
    // Code 2 tells a wrong or absent mode from the two answers, and leaves before a window is
    // built.
    if (mode != QLatin1String("discard"))
        return 2;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    window.resize(1000, 680);
    auto* column = new QVBoxLayout(&window);
    auto* page = new QLabel(QStringLiteral("Réglages"), &window);
    page->setAlignment(Qt::AlignCenter);
    page->setStyleSheet(QStringLiteral("font-size: 18px;"));
    column->addWidget(page, 1);
    window.move(200, 100);
    window.show();

    UnsyncedWorkConfirmation confirmation(&window);
    // Keeps the coroutine alive in main while the loop runs; declared after confirmation, it is
    // destroyed before it.
    std::optional<QCoro::Task<>> asking;
    // The question starts from inside exec, because an exit called before the loop runs would have
    // no effect.
    QTimer::singleShot(0, &window, [&] { asking.emplace(askOnce(&confirmation)); });
    return QApplication::exec();
}
