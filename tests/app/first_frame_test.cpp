#include "app/config/app_config.h"
#include "app/errors/global_error_hooks.h"
#include "app/launch/first_frame.h"
#include "app/launch/launcher.h"
#include "app/root/korvane_app.h"
#include "app/startup/bootstrap.h"
#include "app/startup/startup_steps.h"
#include "auth_session/auth_cubit.h"
#include "core/locator/service_locator.h"
#include "design_system/controls/app_text_field.h"
#include "desktop/instance_lock.h"
#include "desktop/single_instance.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "platform_adapter/secure_store_keychain.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <variant>

using namespace korvane;

Q_DECLARE_METATYPE(korvane::FirstScreen)

namespace {

const AppConfigValues kDeployable { "https://api.example.com", "https://share.example.com", {}, {} };

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << widget;
    }
    return shown;
}

// A deployable start-up over stand-ins: a store that holds nothing, the service on
// loopback, a free port for the single-instance channel.
void prepareStart(StartupContext& context, const QTemporaryDir& folder, const test::FakeService& service)
{
    context.config = kDeployable;
    context.services.environment = std::make_shared<FakeEnvironment>();
    context.services.paths = std::make_shared<FakePlatformPaths>(folder.path());
    context.services.preferences = std::make_shared<InMemoryPreferences>();
    context.services.secureStore = std::make_shared<InMemorySecureStore>();
    context.services.databasePath = folder.filePath(QStringLiteral("korvane_files.sqlite"));
    context.services.http.baseUrl = service.baseUrl();
    context.services.http.pins = TlsPinningConfig();
    context.services.afterFirstFrame = std::make_shared<DeferredStartGate>(DeferredStartGate::Initially::Closed);
    QTcpServer probe; // a free port, so no running instance is reached
    if (probe.listen(QHostAddress::LocalHost, 0))
        context.instancePort = probe.serverPort();
}

} // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        uninstallGlobalErrorHooks();
        // Each test leaves no window behind for the next one's count.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
    }

    // The program paints ahead only what today's start shows first; every other start
    // (a command line, a rejected build, another engine on the folder, another language)
    // is left to the full start-up, which paints.
    void theFirstScreenIsDecidedBeforeStartUp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("deployable");
        QTest::addColumn<bool>("folderLocked");
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<QString>("preferences"); // "none" (a new profile) or key=value
        QTest::addColumn<FirstScreen>("expected");
        const QString nothingStored = KeychainSecureStore::mayHoldEntriesKey + QStringLiteral("=false");
        const QString mayHold = KeychainSecureStore::mayHoldEntriesKey + QStringLiteral("=true");
        QTest::newRow("new profile") << QStringList() << true << false << false << "none" << FirstScreen::SignIn;
        QTest::newRow("store known empty")
            << QStringList() << true << false << false << nothingStored << FirstScreen::SignIn;
        QTest::newRow("store may hold a session")
            << QStringList() << true << false << false << mayHold << FirstScreen::Splash;
        QTest::newRow("profile from before the marker")
            << QStringList() << true << false << false << "korvane.theme.mode=dark" << FirstScreen::Splash;
        QTest::newRow("another language")
            << QStringList() << true << false << false << "korvane.locale.code=en" << FirstScreen::None;
        QTest::newRow("uninstall cleanup")
            << QStringList { "--uninstall-cleanup" } << true << false << false << "none" << FirstScreen::None;
        QTest::newRow("launch intent") << QStringList { "korvane://open?path=/a" } << true << false << false << "none"
                                       << FirstScreen::None;
        QTest::newRow("rejected build") << QStringList() << false << false << false << "none" << FirstScreen::None;
        QTest::newRow("another engine on the folder")
            << QStringList() << true << true << false << nothingStored << FirstScreen::None;
        QTest::newRow("another instance on the port")
            << QStringList() << true << false << true << nothingStored << FirstScreen::None;
    }
    void theFirstScreenIsDecidedBeforeStartUp()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, deployable);
        QFETCH(bool, folderLocked);
        QFETCH(bool, portHeld);
        QFETCH(QString, preferences);
        QFETCH(FirstScreen, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        std::optional<InstanceLock::Outcome> held;
        if (folderLocked) {
            held = InstanceLock::acquire(folder.path());
            QVERIFY(std::holds_alternative<std::unique_ptr<InstanceLock>>(*held));
        }
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 port = other.serverPort();
        if (!portHeld)
            other.close();
        std::unique_ptr<InMemoryPreferences> stored;
        if (preferences != u"none") {
            stored = std::make_unique<InMemoryPreferences>();
            const QStringList pair = preferences.split(u'=');
            stored->setString(pair.at(0), pair.at(1));
        }
        const AppConfigValues config = deployable ? kDeployable : AppConfigValues {};

        {
            const FirstScreenClaim claim = claimFirstScreen(args, config, folder.path(), port, stored.get());
            QCOMPARE(claim.screen, expected);
            // What is painted ahead is this process's: the port and the folder are taken.
            const bool painted = expected != FirstScreen::None;
            QCOMPARE(claim.dataFolderLock != nullptr, painted);
            QCOMPARE(claim.instanceSocket >= 0, painted);
            if (painted) {
                QVERIFY(std::holds_alternative<InstanceLock::Held>(InstanceLock::acquire(folder.path())));
                QTcpServer second;
                QVERIFY(!second.listen(QHostAddress::LocalHost, port));
            }
        }
        // Released with the claim, or never taken: free for the start that follows.
        if (!folderLocked)
            QVERIFY(std::holds_alternative<std::unique_ptr<InstanceLock>>(InstanceLock::acquire(folder.path())));
        if (!portHeld) {
            QTcpServer next;
            QVERIFY(next.listen(QHostAddress::LocalHost, port));
        }
    }

    // Start-up takes the painted window and sign-in page as they are: one window, the
    // same page with what was typed in it and the keyboard where it was, and a sign-in
    // asked for before the session holder existed reaches the service once it does;
    // later ones go straight to it.
    void startUpAdoptsThePaintedSignInPage_data()
    {
        QTest::addColumn<bool>("submittedEarly");
        QTest::newRow("typing when the rest is loaded") << false;
        QTest::newRow("signed in before the rest is loaded") << true;
    }
    void startUpAdoptsThePaintedSignInPage()
    {
        QFETCH(bool, submittedEarly);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::FakeService service;
        QVERIFY(service.start());
        service.on("POST", "/api/v1/auth/login", test::FakeResponse::error(401, "Identifiants invalides"));
        StartupContext context;
        prepareStart(context, folder, service);
        const QString dataFolder = startup::dataFolder(context);

        FirstFrame painted(
            claimFirstScreen({}, kDeployable, dataFolder, context.instancePort, nullptr), InMemoryPreferences());
        painted.waitUntilPainted();
        QVERIFY(painted.hasPainted());
        QPointer<QWidget> window = painted.window();
        QPointer<LoginPage> page = painted.signInPage();
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowActive(window));
        page->emailField()->setText(QStringLiteral("jeanne@example.com"));
        page->passwordField()->setText(QStringLiteral("motdepasse1"));
        QWidget* passwordEditor = page->passwordField()->editor();
        passwordEditor->setFocus(Qt::TabFocusReason);
        if (submittedEarly) {
            page->submit();
            QVERIFY(!page->emailField()->isEnabled()); // waiting, shown busy
        }

        context.firstFrame = &painted;
        QCOMPARE(test::runTask(bootstrap(&context)), StartupOutcome::Running);

        QCOMPARE(context.window.get(), window.data());
        QCOMPARE(visibleWindows(), QList<QWidget*> { window.data() });
        QVERIFY(window->findChild<KorvaneApp*>());
        QCOMPARE(window->findChildren<LoginPage*>(), QList<LoginPage*> { page.data() });
        QVERIFY(page->isVisible());
        QCOMPARE(page->emailField()->text(), QStringLiteral("jeanne@example.com"));
        // The keys go on where the user was typing, not to the page's first field.
        if (!submittedEarly)
            QCOMPARE(QApplication::focusWidget(), passwordEditor);
        // The port and the folder the program took are start-up's: a second launch
        // forwards to this one, and no other engine gets the folder.
        QVERIFY(context.instanceServer && context.instanceServer->isListening());
        QCOMPARE(context.instanceServer->serverPort(), context.instancePort);
        QVERIFY(test::runTask(SingleInstance::forward({}, context.instancePort)));
        QVERIFY(std::holds_alternative<InstanceLock::Held>(InstanceLock::acquire(dataFolder)));

        AuthCubit& session = context.locator->get<AuthCubit>();
        if (submittedEarly) {
            // The sign-in asked for before the hand-over, then its failure on the page.
            QTRY_VERIFY(session.is<AuthError>());
            QCOMPARE(service.requests().size(), 1);
            QCOMPARE(service.requests().first().json()[QStringLiteral("email")].toString(),
                QStringLiteral("jeanne@example.com"));
            QTRY_VERIFY(page->emailField()->isEnabled());
        }
        QVERIFY(service.requests().size() == (submittedEarly ? 1 : 0));
        page->passwordField()->setText(QStringLiteral("motdepasse2"));
        page->submit();
        QTRY_COMPARE(service.requests().size(), submittedEarly ? 2 : 1);
        QTRY_VERIFY(session.is<AuthError>());
    }

    // A painted splash is replaced by the root view's screens in the same window.
    void startUpReplacesThePaintedSplash()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::FakeService service;
        QVERIFY(service.start());
        FirstFrame painted(FirstScreen::Splash, InMemoryPreferences());
        painted.waitUntilPainted();
        QPointer<QWidget> window = painted.window();
        QPointer<SplashPage> splash = window->findChild<SplashPage*>();
        QVERIFY(splash);

        StartupContext context;
        prepareStart(context, folder, service);
        context.firstFrame = &painted;
        QCOMPARE(test::runTask(bootstrap(&context)), StartupOutcome::Running);

        QVERIFY(!splash); // gone with the painted screen
        QCOMPARE(context.window.get(), window.data());
        QCOMPARE(visibleWindows(), QList<QWidget*> { window.data() });
        QTRY_VERIFY(window->findChild<LoginPage*>()); // nothing stored: the sign-in page follows
    }

    // Without its module the program says what is missing and ends, whether it painted
    // first or not: no window stays up.
    void aMissingModuleIsToldAndEndsTheProgram_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("painted first") << QStringList();
        QTest::newRow("a command line") << QStringList { "--quit" };
    }
    void aMissingModuleIsToldAndEndsTheProgram()
    {
        QFETCH(QStringList, args);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The program alone, without the module beside it.
        const QString program = temp.filePath(QStringLiteral("korvane_app"));
        QVERIFY(QFile::copy(QStringLiteral(KORVANE_APP_EXECUTABLE), program));
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", temp.filePath("home"));
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
            environment.insert(name, temp.filePath(QString::fromLatin1(name)));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("KORVANE_REPORT_FIRST_PAINT", "1");
        // A user of its own, whose single-instance port no running instance holds.
        for (int attempt = 0;; ++attempt) {
            const QString user
                = QStringLiteral("korvane-frame-%1-%2").arg(QCoreApplication::applicationPid()).arg(attempt);
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, SingleInstance::portForUser(user))) {
                environment.insert("USER", user);
                environment.insert("USERNAME", user);
                break;
            }
        }
        app.setProcessEnvironment(environment);
        app.start(program, args);
        QVERIFY(app.waitForFinished(60'000));

        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), kMissingModuleExitCode);
        const QString told = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(told.contains(QStringLiteral("Korvane ne peut pas démarrer")), qPrintable(told));
        QVERIFY2(told.contains(kAppModuleFile), qPrintable(told));
        // Painted only when it could tell the first screen alone (a build configured for
        // a service, started without a command line).
        const bool deployable = AppConfig(AppConfig::compiledValues()).deploymentProblems().isEmpty();
        QCOMPARE(app.readAllStandardOutput().contains("first-paint"), args.isEmpty() && deployable);
    }

    // The same told in process, with the painted window taken down.
    void aMissingModuleTakesThePaintedWindowDown()
    {
        FirstFrame painted(FirstScreen::SignIn, InMemoryPreferences());
        painted.waitUntilPainted();
        QPointer<QWidget> window = painted.window();
        QVERIFY(window->isVisible());
        QCOMPARE(reportMissingModule(&painted, kAppModuleFile), kMissingModuleExitCode);
        QVERIFY(!window); // no half-working window
        QVERIFY(visibleWindows().isEmpty());
    }
};
KORVANE_TEST(FirstFrameTest)

#include "first_frame_test.moc"
