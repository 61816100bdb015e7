// Shows every design-system component; `--theme dark`, `--page feedback`, `--toasts`
// and `--dialog` set the scene for screenshots.
#include "core/common/fire_and_forget.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_cubit.h"
#include "gallery_window.h"
#include "platform_adapter/in_memory_preferences.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

// Locals are destroyed in reverse order, so the cubit goes before the preferences it was given,
// and both go before the application.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-gallery"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption toastsOption(QStringLiteral("toasts"), QStringLiteral("Show sample toasts"));
    const QCommandLineOption dialogOption(QStringLiteral("dialog"), QStringLiteral("Open the sample dialog"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("controls or feedback"),
        QStringLiteral("page"), QStringLiteral("controls"));
    const QCommandLineOption flipOption(
        QStringLiteral("flip"), QStringLiteral("Switch to the other theme one second after start"));
    parser.addOptions({ themeOption, toastsOption, dialogOption, pageOption, flipOption });
    parser.process(app);

    // Preferences kept in memory: the gallery leaves the user's settings alone.
    korvane::InMemoryPreferences preferences;
    // Written before the cubit is built, because the first theme is taken from its state a few
    // lines below.
    preferences.setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    korvane::ThemeCubit themes(preferences);
    // Captures nothing, so the slot below can keep its own copy. A mode other than Dark gives the
    // light theme.
    const auto themeFor = [](const korvane::ThemePreferences& prefs) {
        return prefs.mode == korvane::ThemeMode::Dark ? korvane::AppTheme::dark(prefs.seed)
                                                      : korvane::AppTheme::light(prefs.seed);
    };
    // Applied directly since there is no window yet; later changes go through applyAnimated, which
    // needs one.
    korvane::ThemeApplier::apply(app, themeFor(themes.state()));

    auto* window = new korvane::GalleryWindow(&themes);
    // The window is the context object, so the connection ends with it. The slot reads the state
    // when the signal arrives.
    QObject::connect(&themes, &korvane::ThemeCubit::stateChanged, window, [&app, &themes, window, themeFor] {
        korvane::ThemeApplier::applyAnimated(app, window, themeFor(themes.state()));
    });
    window->setGeometry(0, 0, 1440, 900);
    // A value other than "feedback", even a misspelt one, shows page 0.
    window->showPage(parser.value(pageOption) == QStringLiteral("feedback") ? 1 : 0);
    window->show();
    // These timers fire once exec() runs. With both options the toasts are due 100 ms after the
    // dialog.
    if (parser.isSet(dialogOption))
        QTimer::singleShot(300, window, &korvane::GalleryWindow::openSampleDialog);
    if (parser.isSet(toastsOption))
        QTimer::singleShot(400, window, &korvane::GalleryWindow::showSampleToasts);
    if (parser.isSet(flipOption)) {
        // The mode is read when the timer fires, not at start: with `--theme dark` it finds Dark
        // after 1000 ms and asks for Light. The stateChanged slot above then applies the theme.
        QTimer::singleShot(1000, window, [&themes] {
            const auto next = themes.state().mode == korvane::ThemeMode::Dark ? korvane::ThemeMode::Light
                                                                              : korvane::ThemeMode::Dark;
            korvane::fireAndForget(themes.setMode(next), QStringLiteral("theme de la galerie"));
        });
    }
    const int code = QApplication::exec();
    // Deleted by hand because it has no parent, and here because it still points to the cubit on
    // this stack.
    delete window;
    return code;
}
