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
#include "design_system/theme/theme_cubit.h"
#include "design_system/theme/type_scale.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/instance_lock.h"
#include "desktop/single_instance.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_backdrop.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAccessible>
#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QHostAddress>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QScreen>
#include <QSize>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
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

// The pane as painted, what lies on it included.
QImage paneAsPainted(QWidget* pane)
{
    QImage painted(pane->size(), QImage::Format_RGB32);
    painted.fill(Qt::magenta);
    pane->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return painted;
}

// The brand column's stored pixels, as brand::paintedColumn() reads them: the pixels'
// container, then "KVPN" and what they were painted with.
bool writeBrandColumn(const QString& path, const QImage& pixels, const QPoint& at, const QString& family,
    const QString& shownFamily)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write("KVPX", 4);
    for (const quint32 field : { quint32(pixels.width()), quint32(pixels.height()), quint32(pixels.format()),
             quint32(pixels.bytesPerLine()) }) {
        const quint32 le = qToLittleEndian(field);
        out.write(reinterpret_cast<const char*>(&le), sizeof le);
    }
    out.write(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
    out.write("KVPN", 4);
    QByteArray note
        = QStringLiteral("at=%1,%2\nfamily=%3\nshown=%4\n").arg(at.x()).arg(at.y()).arg(family, shownFamily).toUtf8();
    // The resources are laid one after the other: a length not a multiple of 16 would
    // leave the next pictures' rows unaligned, and so copied rather than mapped.
    while ((20 + pixels.sizeInBytes() + 4 + note.size()) % 16 != 0)
        note.append('\n');
    out.write(note);
    return out.error() == QFile::NoError;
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
        // A remark left by an earlier version no longer spares the credential store.
        const QString nothingStored = QStringLiteral("korvane.secure_store.may_hold_entries=false");
        QTest::newRow("new profile") << QStringList() << true << false << false << "none" << FirstScreen::SignIn;
        QTest::newRow("store remarked empty")
            << QStringList() << true << false << false << nothingStored << FirstScreen::Splash;
        QTest::newRow("profile with preferences")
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

    // At the size every window opens with, the brand pane's column is the stored picture
    // of its widgets (made again by scripts/brand-pixels/make when a text, a font or the
    // column's layout changes): it must be what they paint there, in either theme, and
    // the widgets take over as soon as the pane has another size.
    // KORVANE_BRAND_COLUMN_OUT=<file> writes that picture instead (the make script).
    void theBrandColumnIsStoredAsItsWidgetsPaintIt_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theBrandColumnIsStoredAsItsWidgetsPaintIt()
    {
        QFETCH(bool, dark);
        const QString out = qEnvironmentVariable("KORVANE_BRAND_COLUMN_OUT");
        if (!out.isEmpty() && dark)
            QSKIP("the picture is written from the light theme");
        InMemoryPreferences preferences;
        if (dark)
            preferences.setString(ThemeCubit::kModeKey, QStringLiteral("dark"));
        FirstFrame painted(FirstScreen::SignIn, preferences);
        painted.waitUntilPainted();
        QVERIFY(painted.hasPainted());
        QPointer<LoginPage> page = painted.signInPage();
        QVERIFY(page);
        auto* pane = page->findChild<BrandBackdrop*>(QStringLiteral("brandPane"));
        QVERIFY(pane);
        QCOMPARE(pane->size(), brand::paintedBackdrop().size());
        const brand::PaintedColumn& stored = brand::paintedColumn();
        const QString shownFamily = QFontInfo(page->font()).family();
        const bool storedHere = !stored.pixels.isNull() && stored.family == TypeScale::uiFontFamily()
            && stored.shownFamily == shownFamily;
        if (out.isEmpty()) {
            if (!storedHere)
                QSKIP("the stored column was painted with other fonts than this system's: the widgets paint it");
            // Nothing made for the column; what it says is on the pane.
            QVERIFY(pane->hasStoredOverlay());
            QVERIFY(!page->findChild<QWidget*>(QStringLiteral("brandColumn")));
            QCOMPARE(pane->accessibleName(), brand::productName);
            QVERIFY(pane->accessibleDescription().startsWith(brand::tagline));
            QVERIFY(pane->accessibleDescription().endsWith(QStringLiteral("Vos données hébergées et chiffrées en France")));
        }
        const QImage fromStore = paneAsPainted(pane);

        // Another size: the widgets, and the texts are theirs.
        QWidget* window = painted.window();
        const QSize opened = window->size();
        window->resize(opened + QSize(60, 0));
        QTRY_COMPARE(pane->size(), brand::paintedBackdrop().size() + QSize(30, 0));
        auto* column = page->findChild<QWidget*>(QStringLiteral("brandColumn"));
        QVERIFY(column);
        QVERIFY(column->isVisible());
        QVERIFY(!pane->hasStoredOverlay());
        QVERIFY(pane->accessibleName().isEmpty());
        QVERIFY(pane->accessibleDescription().isEmpty());
        QVERIFY(pane->rect().contains(column->geometry()));
        // Back at the size it opened with, the widgets stay and paint the column.
        window->resize(opened);
        QTRY_COMPARE(pane->size(), brand::paintedBackdrop().size());
        QCoreApplication::processEvents();
        const QImage fromWidgets = paneAsPainted(pane);

        if (!out.isEmpty()) {
            const QRect area = column->geometry();
            QVERIFY(writeBrandColumn(out, fromWidgets.copy(area), area.topLeft(), TypeScale::uiFontFamily(), shownFamily));
            QSKIP("written");
        }
        QCOMPARE(stored.at, column->geometry().topLeft());
        QCOMPARE(stored.pixels.size(), column->geometry().size());
        qsizetype differing = 0;
        for (int y = 0; y < fromStore.height(); ++y) {
            for (int x = 0; x < fromStore.width(); ++x)
                differing += fromStore.pixel(x, y) != fromWidgets.pixel(x, y);
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // An assistive technology that starts listening finds the column's texts as widgets.
    void theBrandColumnIsMadeForAnAssistiveTechnology()
    {
        FirstFrame painted(FirstScreen::SignIn, InMemoryPreferences());
        painted.waitUntilPainted();
        QPointer<LoginPage> page = painted.signInPage();
        QVERIFY(page);
        auto* pane = page->findChild<BrandBackdrop*>(QStringLiteral("brandPane"));
        QVERIFY(pane);
        if (!pane->hasStoredOverlay())
            QSKIP("the stored column was painted with other fonts than this system's: the widgets paint it");
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("brandColumn")));
        QVERIFY(!pane->hasStoredOverlay());
        QStringList texts;
        for (const QLabel* label : pane->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisible())
                texts << label->text();
        }
        QCOMPARE(texts,
            QStringList({ brand::productName, brand::tagline, QStringLiteral("Synchronisation desktop et mobile"),
                QStringLiteral("Partage sécurisé, liens protégés"),
                QStringLiteral("Vos données hébergées et chiffrées en France") }));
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

    // On a display smaller than the opening size (the second display of this program's
    // screens), the first window is cut to the display's free area and centred on it; on a
    // large one it opens at its own size.
    void theFirstWindowFitsTheDisplayUnderThePointer_data()
    {
        QTest::addColumn<int>("display");
        QTest::newRow("desktop") << 0;
        QTest::newRow("small") << 1;
    }
    void theFirstWindowFitsTheDisplayUnderThePointer()
    {
        QFETCH(int, display);
        const QList<QScreen*> screens = QGuiApplication::screens();
        QVERIFY2(screens.size() > display, "the test program's displays are not configured");
        const QRect area = screens.at(display)->availableGeometry();
        const QPoint pointer = QCursor::pos();
        auto restorePointer = qScopeGuard([pointer] { QCursor::setPos(pointer); });
        QCursor::setPos(area.center());
        QCOMPARE(QCursor::pos(), area.center());

        FirstFrame painted(FirstScreen::SignIn, InMemoryPreferences());
        painted.waitUntilPainted();
        QWidget* window = painted.window();
        QVERIFY2(area.contains(window->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
        QCOMPARE(window->size(), DesktopWindowController::normalSize.boundedTo(area.size()));
        QCOMPARE(window->geometry().center(), area.center());
        QVERIFY(window->minimumWidth() <= area.width() && window->minimumHeight() <= area.height());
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
