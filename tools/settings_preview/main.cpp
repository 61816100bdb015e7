// korvane_settings_preview --scene settings|about|notifications|help|help-results|help-article|bug
//   [--width N] [--height N] [--theme light|dark] [--locale fr|en] [--signed-out]
//   [--unlink-fails] [--map <file>]
// The settings pages over canned holders: a signed-in business administrator with one
// open conflict, an update check that finds version 2.0.0, and maintenance steps that
// change nothing on this machine.
//   --unlink-fails: "Dissocier ce PC" fails to delete the sync folder, after the local
//     data went: the message says so, and that the sync goes on.
//   --map <file>: the centres of the named widgets on screen and of the buttons by their
//     text, twice a second, as "name x y" lines in screen coordinates (the first line
//     names the widget holding the focus), for walks with xdotool.
#include "preview_support/walk_map.h"
#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "design_system/theme/theme_cubit.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/settings/presentation/about_page.h"
#include "features/settings/presentation/bug_report_page.h"
#include "features/settings/presentation/help_pages.h"
#include "features/settings/presentation/notifications_settings_page.h"
#include "features/settings/presentation/settings_navigator.h"
#include "features/settings/presentation/settings_page.h"
#include "l10n/app_l10n.h"
#include "platform_adapter/in_memory_preferences.h"
#include "preview_support/preview_command_line.h"
#include "services/auth/auth_repository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

using namespace korvane;

namespace {

// Session repository that answers from memory. login() ignores its credentials and accepts
// whatever it is given, while restoreSession() depends on signedIn. Both hand out the same user(),
// so the pages see one identity however the session began.
class PreviewSession final : public AuthRepository {
public:
    // Read at the moment restoreSession() runs, so main sets it before it starts bootstrap().
    bool signedIn = true;
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    // An empty optional, not an exception, says that there is no session to restore; --signed-out
    // takes that branch.
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        co_return signedIn ? std::optional<AuthUser>(user()) : std::nullopt;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

    // The tier and the role together make the business administrator. Change either one and the
    // settings page is given another kind of account.
    static AuthUser user()
    {
        AuthUser user;
        user.sub = QStringLiteral("u1");
        user.name = QStringLiteral("Jeanne Martin");
        user.email = QStringLiteral("jeanne.martin@exemple.fr");
        user.tenantTier = QStringLiteral("BUSINESS");
        user.roles = { QStringLiteral("TENANT_ADMIN") };
        return user;
    }
};

// Reports that no biometric check is available, so the lock settings are previewed as on a machine
// without a sensor.
class PreviewBiometrics final : public BiometricService {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
};

// Finishes at once with no effect. It serves both as the stopSync and as the signOut step of the
// maintenance below.
QCoro::Task<> previewNoStep() { co_return; }

// Reports a purge that removed zero rows; no database is opened.
QCoro::Task<LocalDataPurgeOutcome> previewPurge() { co_return LocalDataPurgeOutcome { .deletedRows = 0 }; }

// Builds the answer of the cleanup step without touching the disk. With fails false it comes back
// as declined and the other fields keep their defaults. With fails true it describes a half-done
// unlinking: the database is purged and the stored paths are forgotten, but one sync folder could
// not be deleted.
QCoro::Task<UninstallCleanupResult> previewCleanup(bool fails)
{
    UninstallCleanupResult result;
    if (!fails) {
        result.declined = true;
        co_return result;
    }
    result.syncFoldersKnown = true;
    // The path is text for the message only; nothing looks for this folder or tries to delete it.
    result.failed = { QStringLiteral("/home/jeanne/Korvane") };
    result.databasePurged = true;
    result.storedPathsForgotten = true;
    co_return result;
}

// Completes without any request, so the check for updates has its answer at once. The manifest's
// 2.0.0 is above the 1.4.2 of previewVersion(), which makes it a newer release.
QCoro::Task<UpdateStatus> previewUpdate()
{
    ReleaseManifest manifest;
    manifest.version = QStringLiteral("2.0.0");
    manifest.notes = QStringLiteral("Synchronisation plus rapide des gros dossiers.");
    // What this system is answered: its releases come with its packages.
    co_return UpdateFromSystemPackages { manifest };
}

// Passed as a plain function to the settings, about and bug report pages, so the three show the
// same version and build.
InstalledVersion previewVersion() { return InstalledVersion { QStringLiteral("1.4.2"), QStringLiteral("57") }; }

// Every address goes nowhere: the walk sees the "no mail application" answers.
bool previewOpenNothing(const QUrl& url)
{
    // The encoded form is plain ASCII, which suits %s whatever accents the address holds. The
    // temporary byte array lives until the end of the statement, so constData() stays valid during
    // the call.
    qInfo("would open %s", url.toEncoded().constData());
    return false;
}

} // namespace

// Builds the canned holders first, then the window, then one page chosen by the scene. The order
// also matters at the end: locals are destroyed in reverse, so the window and its pages go before
// the holders they refer to.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("settings|about|notifications|help|help-results|help-article|bug"), QStringLiteral("settings"),
        1200);
    const QCommandLineOption localeOption(QStringLiteral("locale"), QStringLiteral("fr or en"), QStringLiteral("code"),
        QStringLiteral("fr"));
    const QCommandLineOption signedOutOption(QStringLiteral("signed-out"), QStringLiteral("No signed-in user"));
    const QCommandLineOption globalOffOption(QStringLiteral("global-off"), QStringLiteral("Notifications off"));
    const QCommandLineOption unlinkFailsOption(
        QStringLiteral("unlink-fails"), QStringLiteral("The unlinking fails to delete the sync folder"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("Window height"), QStringLiteral("pixels"), QStringLiteral("860"));
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    commandLine.addOption(localeOption);
    commandLine.addOption(signedOutOption);
    commandLine.addOption(globalOffOption);
    commandLine.addOption(unlinkFailsOption);
    commandLine.addOption(heightOption);
    commandLine.addOption(mapOption);
    // The key completes the object name of a button in the rail: "account" leads to
    // "railEntry-account". It is used by the settings scene alone.
    const QCommandLineOption sectionOption(QStringLiteral("section"), QStringLiteral("Section shown beside the rail"),
        QStringLiteral("key"), QStringLiteral("account"));
    commandLine.addOption(sectionOption);
    // The options are all added before this call parses the arguments, and their values are read
    // after it.
    commandLine.process(app);
    const QString scene = commandLine.scene();

    InMemoryPreferences preferences;
    // Written before LocaleCubit is built over the same preferences, so the chosen language is
    // already in place when the cubit reads them.
    preferences.setString(LocaleCubit::key, commandLine.value(localeOption));
    PreviewSession sessionRepository;
    sessionRepository.signedIn = !app.arguments().contains(QStringLiteral("--signed-out"));
    AuthCubit session(sessionRepository);
    // main is no coroutine and cannot await the task, so it is started here and left to finish by
    // itself.
    fireAndForget(session.bootstrap(), QStringLiteral("session"));
    LocaleCubit locale(preferences);
    NotificationsPreferencesCubit notifications(preferences);
    // Loading comes first, and the switches below are then changed on top of the loaded state.
    notifications.load();
    if (app.arguments().contains(QStringLiteral("--global-off")))
        notifications.setGlobal(false);
    // Leaves one category switched off in every run, so the page shows both positions of a switch
    // unless --global-off is given too.
    notifications.setDownloads(false);
    // The theme menu shows the theme the picture is taken in.
    if (app.arguments().contains(QStringLiteral("dark")))
        preferences.setString(ThemeCubit::kModeKey, QStringLiteral("dark"));
    // Has to follow the write above: the mode must be in the preferences before the cubit is built
    // over them.
    ThemeCubit theme(preferences);
    // As the root view does: the theme chosen in the menu applies at once.
    QObject::connect(&theme, &StateHolderBase::stateChanged, &app, [&] {
        // Any mode other than Dark is drawn with the light theme.
        const bool dark = theme.state().mode == ThemeMode::Dark;
        ThemeApplier::apply(app, dark ? AppTheme::dark() : AppTheme::light());
    });
    PreviewBiometrics biometrics;
    SystemClock clock;
    const bool unlinkFails = app.arguments().contains(QStringLiteral("--unlink-fails"));
    AppLockCubit appLock(preferences, biometrics, clock);
    // The steps come from lambdas that do nothing on this machine. The two that receive a
    // DiscardConfirmation leave it unused, so no question is asked through it. unlinkFails is
    // copied into the cleanup step, which gives the same outcome at each attempt.
    DeviceMaintenance maintenance(DeviceMaintenanceSteps {
        .stopSync = [] { return previewNoStep(); },
        .resumeSync = [] {},
        .purge = [](DiscardConfirmation&) { return previewPurge(); },
        .cleanup = [unlinkFails](DiscardConfirmation&) { return previewCleanup(unlinkFails); },
        .signOut = [] { return previewNoStep(); },
    });
    const ProductTexts texts;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    // The texts are attached to the window before any page is put in it, and attached again on
    // each locale change, so a language picked in the settings reaches the open window.
    AppL10n::provide(&window, locale.state());
    QObject::connect(&locale, &StateHolderBase::stateChanged, &window,
        [&] { AppL10n::provide(&window, locale.state()); });
    // Placing the window at the screen's origin keeps the coordinates of the map the same from one
    // run to the next, as far as the window manager allows.
    window.setGeometry(0, 0, commandLine.width(), commandLine.value(heightOption).toInt());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stands in for the security, encryption and administration pages. The page is returned
    // without a parent, so whoever receives it must take ownership. The back callback is dropped,
    // so the placeholder offers no way back of its own.
    const auto placeholder = [](std::function<void()> back) -> QWidget* {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(QStringLiteral("Page d'une autre fonction"), page));
        Q_UNUSED(back);
        return page;
    };
    if (scene == QLatin1String("settings")) {
        // The page works on the holders above and does not copy those given by address, so they
        // must outlive it. canOpen accepts "/activity" and refuses every other path; open merely
        // logs the path it is given.
        auto* settings = new SettingsPage(SettingsPageDependencies {
            .session = session,
            .locale = locale,
            .notifications = notifications,
            .theme = theme,
            .appLock = &appLock,
            .biometrics = &biometrics,
            .maintenance = &maintenance,
            .version = previewVersion,
            .checkForUpdate = [] { return previewUpdate(); },
            .texts = texts,
            .canOpen = [](const QString& path) { return path == QLatin1String("/activity"); },
            .open = [](const QString& path) { qInfo("would open %s", qPrintable(path)); },
            .makeSecurityPage = placeholder,
            .makeE2eePage = placeholder,
            .makeAdminPage = placeholder,
            .openPublicLink = [](QWidget*) { qInfo("would open /p"); },
            .openUrl = previewOpenNothing,
        });
        // Adding the page to the layout makes it a child of the window, which then deletes it.
        layout->addWidget(settings);
        // The click goes through the button's own handler, as a user's would. A key without a
        // matching rail entry finds nothing, and the page stays on the section it opened with.
        if (auto* entry = settings->findChild<QAbstractButton*>(QStringLiteral("railEntry-") + commandLine.value(sectionOption)))
            entry->click();
    } else if (scene == QLatin1String("about")) {
        // Unlike the settings page, the smaller pages are wrapped in a navigator here, which holds
        // the pages opened from them.
        layout->addWidget(new SettingsNavigator(
            new AboutPage(texts, previewVersion, [] { return previewUpdate(); }, {}, previewOpenNothing)));
    } else if (scene == QLatin1String("notifications")) {
        layout->addWidget(new SettingsNavigator(new NotificationsSettingsPage(notifications)));
    } else if (scene.startsWith(QLatin1String("help"))) {
        // The three help scenes begin with the same page; "help-results" and "help-article" then
        // move it on to a later state.
        auto* help = new HelpPage(texts, {}, previewOpenNothing);
        layout->addWidget(new SettingsNavigator(help));
        if (scene == QLatin1String("help-results"))
            help->findChild<AppTextField*>(QStringLiteral("helpSearch"))->setText(QStringLiteral("partage"));
        if (scene == QLatin1String("help-article")) {
            // Emitting the tile's signal runs its directly connected handlers before the next
            // line, so the navigator can be asked at once for the category page. The page must
            // already sit in its navigator, and the tile names must match those the pages set.
            Q_EMIT help->findChild<AppListTile*>(QStringLiteral("helpCategory-security"))->clicked();
            auto* category = SettingsNavigator::of(help)->currentWidget();
            Q_EMIT category->findChild<AppListTile*>(QStringLiteral("helpArticle-e2ee"))->clicked();
        }
    } else if (scene == QLatin1String("bug")) {
        layout->addWidget(new SettingsNavigator(new BugReportPage(texts, previewVersion, {}, previewOpenNothing)));
    } else {
        // An unknown scene ends the program with code 2 before a window appears.
        return 2;
    }
    window.show();
    QTimer mapWriter;
    const QString mapPath = commandLine.value(mapOption);
    if (!mapPath.isEmpty()) {
        // The path is captured by value, and the window is the context object, so the connection
        // ends with the window.
        QObject::connect(&mapWriter, &QTimer::timeout, &window, [mapPath] { korvane::preview::writeWalkMap(mapPath, korvane::preview::writeReachableWidgets); });
        // 500 ms gives two writes a second; the first comes half a second after the start, once
        // the event loop runs.
        mapWriter.start(500);
    }
    return QApplication::exec();
}
