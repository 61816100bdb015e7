#include "app/config/app_config.h"
#include "app/errors/global_error_hooks.h"
#include "app/errors/guarded_region.h"
#include "app/root/korvane_app.h"
#include "app/startup/bootstrap.h"
#include "app/startup/startup_steps.h"
#include "app/view/friendly_error_widget.h"
#include "app/view/misconfigured_app.h"
#include "core/common/fire_and_forget.h"
#include "core/storage/secure_token_storage.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "platform_adapter/deferred_start_gate.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/secure_store.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_service.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace korvane;

namespace {

// The type is kept because one error can arrive twice, as a prefixed debug copy and as the
// original.
struct LoggedMessage {
    QtMsgType type;
    QString text;
};

// Stands in for whatever handler was installed before the hooks.
QList<LoggedMessage>* recorded = nullptr;

// A Qt message handler is a plain function and cannot carry state, so it reaches the current list
// through the global pointer. With no list set, messages are dropped.
void recordingHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (recorded)
        recorded->append({ type, text });
}

// Installs the recorder, then the hooks on top of it, for one test.
class HookedLog {
public:
    HookedLog()
    {
        // Set before the handler goes in, so that no message reaching it is lost.
        recorded = &m_messages;
        // A test run earlier in this process may have started the application, which
        // installs the hooks for good: start from Qt's handler so they chain onto ours.
        uninstallGlobalErrorHooks();
        m_outer = qInstallMessageHandler(recordingHandler);
        installGlobalErrorHooks();
    }
    // Undone in reverse order: the hooks chain onto the recorder and go first, then the earlier
    // handler returns. The pointer is cleared before m_messages is destroyed, so it is not left
    // dangling.
    ~HookedLog()
    {
        uninstallGlobalErrorHooks();
        qInstallMessageHandler(m_outer);
        recorded = nullptr;
    }
    const QList<LoggedMessage>& messages() const { return m_messages; }
    // Matches the type exactly and the text by substring, so a prefix added in front does not
    // matter.
    bool contains(QtMsgType type, const QString& part) const
    {
        return std::any_of(m_messages.begin(), m_messages.end(),
            [&](const LoggedMessage& m) { return m.type == type && m.text.contains(part); });
    }

private:
    QList<LoggedMessage> m_messages;
    QtMessageHandler m_outer;
};

// Collects the labels at any depth below the root, in the order findChildren returns them. Empty
// labels are left out.
QStringList labelTexts(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// Suspends first, so the exception is raised after the caller has returned and has to be picked up
// from the task. The gate must outlive the task.
QCoro::Task<int> failAfter(test::Gate* gate)
{
    co_await qCoro(gate, &test::Gate::opened);
    throw std::runtime_error("disque plein");
}

// A credential store that holds every read until released and records the keys read;
// nothing is stored.
class HeldSecureStore final : public SecureStore {
public:
    // A key is added when its read is asked for, before the wait, so a read still held back is
    // already listed.
    QStringList reads;

    void release()
    {
        // The flag is set before the gate opens: a resumed read may lead straight to another one,
        // which must find the store released.
        m_released = true;
        m_gate.open();
    }

protected:
    QCoro::Task<std::optional<QString>> readEntry(QString key) override
    {
        reads.append(key);
        // Later reads skip the wait, because the opened signal has already been sent and would not
        // wake them.
        if (!m_released)
            co_await qCoro(&m_gate, &test::Gate::opened);
        // Answers as a store without the key does, so the session restore finds nothing saved.
        co_return std::nullopt;
    }
    QCoro::Task<> writeEntry(QString, QString) override { co_return; }
    QCoro::Task<> deleteEntry(QString) override { co_return; }
    QCoro::Task<> deleteAllEntries() override { co_return; }

private:
    test::Gate m_gate;
    bool m_released = false;
};

// Counts what has painted, by the page it belongs to.
class PaintedPages final : public QObject {
public:
    int splash = 0;
    int signIn = 0;

    // A filter on the application object sees the events of the widgets before they do. The
    // application must therefore exist before this object.
    PaintedPages() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintedPages() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts paint events rather than pages, so the tests only ask whether a count is above
        // zero.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // The painted widget is often a child of the page, so the search climbs through its
            // parents. A label inside the splash page adds one to splash.
            for (QObject* object = watched; object; object = object->parent()) {
                splash += qobject_cast<SplashPage*>(object) != nullptr;
                signIn += qobject_cast<LoginPage*>(object) != nullptr;
            }
        }
        // The base class returns false, which lets the paint go on to the widget.
        return QObject::eventFilter(watched, event);
    }
};

// A deployable start-up over stand-ins, with the gate of the deferred work closed.
void prepareDeferredStart(StartupContext& context, const QTemporaryDir& folder, const test::FakeService& service,
    std::shared_ptr<SecureStore> store)
{
    // Two public https addresses raise no deployment problem, so bootstrap builds the real root
    // view.
    context.config = AppConfigValues { "https://api.example.com", "https://share.example.com", {}, {} };
    context.services.environment = std::make_shared<FakeEnvironment>();
    context.services.paths = std::make_shared<FakePlatformPaths>(folder.path());
    context.services.preferences = std::make_shared<InMemoryPreferences>();
    context.services.secureStore = std::move(store);
    context.services.databasePath = folder.filePath(QStringLiteral("korvane_files.sqlite"));
    // Requests go to the fake service, whatever the configuration says. A loopback address there
    // would count as undeployable.
    context.services.http.baseUrl = service.baseUrl();
    context.services.http.pins = TlsPinningConfig();
    context.services.afterFirstFrame = std::make_shared<DeferredStartGate>(DeferredStartGate::Initially::Closed);
    // Only a paint may open it here.
    context.longestWaitForFirstFrame = std::chrono::hours(1);
    QTcpServer probe; // a free port, so no running instance is reached
    // Port 0 lets the system choose one. The probe closes when this function returns, which frees
    // the port before bootstrap needs it.
    if (probe.listen(QHostAddress::LocalHost, 0))
        context.instancePort = probe.serverPort();
}

} // namespace

class GlobalErrorHooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frameworkErrorsAreLoggedThenHandedOn()
    {
        HookedLog log;
        installGlobalErrorHooks(); // a second install must not chain twice
        qCritical("rendu impossible");
        qWarning("simple avertissement");

        const QString prefix = QString::fromUtf16(frameworkErrorPrefix);
        // Two calls give three messages: the critical one arrives as a prefixed debug copy and
        // then unchanged, the warning passes once without a copy. A doubled hook would add more.
        QCOMPARE(log.messages().size(), 3);
        QCOMPARE(log.messages()[0].type, QtDebugMsg);
        QCOMPARE(log.messages()[0].text, prefix + QStringLiteral("rendu impossible"));
        QCOMPARE(log.messages()[1].type, QtCriticalMsg);
        QCOMPARE(log.messages()[1].text, QStringLiteral("rendu impossible"));
        QCOMPARE(log.messages()[2].type, QtWarningMsg);
    }

    void failingRegionIsReplaced()
    {
        HookedLog log;
        QWidget screen;
        // An exception in the builder does not reach the caller; a replacement widget with the
        // same parent is returned instead.
        QWidget* region
            = buildGuardedRegion([]() -> std::unique_ptr<QWidget> { throw std::runtime_error("vue cassee"); }, &screen);
        QVERIFY(qobject_cast<FriendlyErrorWidget*>(region));
        QCOMPARE(region->parentWidget(), &screen);
        QVERIFY(labelTexts(*region).contains(QStringLiteral("Une erreur est survenue dans cette zone de l'écran.")));
        // The exception's own text is looked for in the log, while the label carries a general
        // sentence.
        QVERIFY(log.contains(QtDebugMsg, QStringLiteral("vue cassee")));

        // A builder that returns null is treated like one that throws.
        QVERIFY(
            qobject_cast<FriendlyErrorWidget*>(buildGuardedRegion([] { return std::unique_ptr<QWidget>(); }, &screen)));

        // The raw pointer is kept only for the comparison. The lambda hands ownership over, so it
        // may run once only, and the screen owns the label afterwards.
        auto* label = new QLabel(QStringLiteral("ok"));
        QWidget* built = buildGuardedRegion([label] { return std::unique_ptr<QWidget>(label); }, &screen);
        QCOMPARE(built, label);
        QCOMPARE(built->parentWidget(), &screen);
    }

    void detachedTaskErrorIsReported()
    {
        HookedLog log;
        test::Gate gate;
        fireAndForget(failAfter(&gate), QStringLiteral("synchronisation"));
        // Nothing may be reported while the task is merely suspended; the error comes only after
        // the gate opens.
        QVERIFY(!log.contains(QtCriticalMsg, QStringLiteral("disque plein")));
        gate.openLater();
        QVERIFY(test::waitUntil([&] { return log.contains(QtCriticalMsg, QStringLiteral("synchronisation")); }));
        // The report names the task and also gives the text of the exception.
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("disque plein")));
    }
};
KORVANE_TEST(GlobalErrorHooksTest)

class MisconfiguredAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsEveryProblemInOrder()
    {
        // The markup in the first problem must come through as literal text.
        const QStringList problems { QStringLiteral("premier <b>probleme</b>"), QStringLiteral("second probleme") };
        MisconfiguredApp screen(problems);
        const QStringList texts = labelTexts(screen);
        const QStringList expectedOrder {
            QStringLiteral("Build non deployable"),
            QStringLiteral("Cette version de Korvane a ete compilee avec une configuration de developpement. Elle ne "
                           "peut pas etre distribuee en l\u2019etat."),
            problems[0],
            problems[1],
            QStringLiteral("Rebuild attendu"),
            MisconfiguredApp::rebuildInstructions(AppConfig::compiledValues()),
        };
        // Starting at -1 makes one comparison cover two faults: a missing text gives indexOf -1,
        // which is not above last, and a text out of order gives a position at or below it.
        qsizetype last = -1;
        for (const QString& text : expectedOrder) {
            const qsizetype at = texts.indexOf(text);
            QVERIFY2(at > last, qPrintable(text));
            last = at;
        }
        // Under Qt's default automatic format, "<b>" would be taken as markup and vanish from the
        // screen.
        for (const QLabel* label : screen.findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }

        const auto* block = screen.findChild<QLabel*>(QStringLiteral("rebuildInstructions"));
        QVERIFY(block);
        QVERIFY(block->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(block->font().pixelSize(), 12);
        const QFontMetrics metrics(block->font());
        // Equal widths for a narrow and a wide letter show that the font is monospaced, which
        // keeps the aligned values in line.
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')));
    }

    void instructionsShowTheCompiledValues()
    {
        const QStringList lines = MisconfiguredApp::rebuildInstructions(
            AppConfigValues { QStringLiteral("http://localhost:8080"), QStringLiteral("http://127.0.0.1"), {},
                {} }).split(QLatin1Char('\n'));
        // The blank line separates the build command from the compiled values. It must exist and
        // not come first, hence above zero.
        const qsizetype blank = lines.indexOf(QString());
        QVERIFY(blank > 0);
        for (qsizetype i = 0; i + 1 < blank; ++i)
            QVERIFY2(lines[i].endsWith(QLatin1Char('\\')), qPrintable(lines[i]));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("<cible>")));
        QVERIFY(lines.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("-DDOCS_EDITOR_HOSTS=\"<hote du Document Server>\"")));
        // The whole tail is compared, so the lists left empty must add no line of their own.
        QCOMPARE(lines.mid(blank + 1),
            QStringList({ QStringLiteral("Valeurs actuellement compilees :"),
                QStringLiteral("  API_BASE_URL     = http://localhost:8080"),
                QStringLiteral("  PUBLIC_SHARE_URL = http://127.0.0.1") }));
    }

    // The configuration is handed to start-up, so both outcomes run in any build. With
    // a deployable one the root view starts restoring the session; the window goes while
    // the restore still waits on the credential store, and its late answer must reach
    // nothing that went with it.
    void startupShowsTheViewForItsConfiguration_data()
    {
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<QString>("publicShareUrl");
        QTest::addColumn<bool>("deployable");
        QTest::newRow("development build") << QString() << QString() << false;
        // Uses https on purpose, so the local host is the only reason to refuse it.
        QTest::newRow("loopback service") << "https://127.0.0.1:8443"
                                          << "https://share.example.com" << false;
        QTest::newRow("deployable build") << "https://api.example.com"
                                          << "https://share.example.com" << true;
    }
    void startupShowsTheViewForItsConfiguration()
    {
        QFETCH(QString, apiBaseUrl);
        QFETCH(QString, publicShareUrl);
        QFETCH(bool, deployable);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::FakeService service;
        QVERIFY(service.start());
        // Declared outside the block below so that the store, with its held read, outlives the
        // window and the context.
        auto store = std::make_shared<HeldSecureStore>();
        {
            StartupContext context;
            context.config = AppConfigValues { apiBaseUrl, publicShareUrl, {}, {} };
            context.services.environment = std::make_shared<FakeEnvironment>();
            context.services.paths = std::make_shared<FakePlatformPaths>(folder.path());
            context.services.preferences = std::make_shared<InMemoryPreferences>();
            context.services.secureStore = store;
            context.services.databasePath = folder.filePath(QStringLiteral("korvane_files.sqlite"));
            context.services.http.baseUrl = service.baseUrl();
            context.services.http.pins = TlsPinningConfig();
            {
                // The inner block closes the probe, freeing the port before bootstrap listens on
                // it.
                QTcpServer probe; // a free port, so no running instance is reached
                QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
                context.instancePort = probe.serverPort();
            }

            const StartupOutcome outcome = test::runTask(bootstrap(&context));
            // Done before the checks, since a failing one returns at once and would leave the
            // hooks in place for later tests.
            uninstallGlobalErrorHooks();

            QCOMPARE(outcome, StartupOutcome::Running);
            QVERIFY(context.instanceServer);
            QVERIFY(context.window);
            const auto* screen = context.window->findChild<MisconfiguredApp*>();
            // Together with the next check this demands exactly one of the two views, never both
            // or neither.
            QCOMPARE(screen != nullptr, !deployable);
            QCOMPARE(context.window->findChild<KorvaneApp*>() != nullptr, deployable);
            if (screen) {
                QCOMPARE(screen->problems(), AppConfig(context.config).deploymentProblems());
                QVERIFY(labelTexts(*screen).contains(MisconfiguredApp::rebuildInstructions(context.config)));
            }
        }
        // The restore is stopped at its first read, that of the app token. The screen for an
        // undeployable build does not touch the store.
        const QStringList waiting = deployable ? QStringList { SecureTokenStorage::appTokenKey } : QStringList();
        QCOMPARE(store->reads, waiting);

        // The window and the context are gone by now, so the held read resumes with nothing left
        // to update.
        store->release();
        // Queued behind whatever the resumed restore asks the store next.
        const QString probe = QStringLiteral("korvane.test.probe");
        test::runTask(store->read(probe));

        QCOMPARE(store->reads, waiting + QStringList { probe }); // the restore went no further
        // No request may leave in any of the rows, since the restore ends before it needs the
        // service.
        QVERIFY(service.requests().isEmpty());
    }

    // What the first screen does without (the network-information plug-ins) waits until
    // that screen is painted: the splash shown while the session is looked for is not it.
    void deferredWorkWaitsForTheFirstScreenPastTheSplash()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::FakeService service;
        QVERIFY(service.start());
        auto store = std::make_shared<HeldSecureStore>();
        // Must exist before bootstrap, or it could miss the first paint of the splash.
        PaintedPages painted;
        StartupContext context;
        prepareDeferredStart(context, folder, service, store);
        // A plain pointer is enough, as the context keeps the gate alive to the end of the test.
        DeferredStartGate* gate = context.services.afterFirstFrame.get();
        QSignalSpy opened(gate, &DeferredStartGate::opened);

        QCOMPARE(test::runTask(bootstrap(&context)), StartupOutcome::Running);
        uninstallGlobalErrorHooks();
        // Without a painted splash the closed gate below would prove nothing.
        QTRY_VERIFY(painted.splash > 0);
        // What that paint queued, and what that queued in turn, has run.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QVERIFY(!gate->isOpen());

        store->release(); // no stored session: the sign-in page follows
        QVERIFY(opened.wait());
        // The gate opened only once the sign-in page had painted, not merely once it was created.
        QVERIFY(painted.signIn > 0);
    }

    // The root view names the application "Korvane Files" for the toolkit; the window
    // itself is "Korvane".
    void theWindowKeepsItsTitleWhenTheViewArrives()
    {
        StartupContext context;
        context.startHidden = true;
        // Creates the window that the view is placed into, so it has to run before
        // showApplicationView.
        test::runTask(startup::initializeWindow(&context));
        auto view = std::make_unique<QWidget>();
        view->setWindowTitle(QStringLiteral("Korvane Files"));
        startup::showApplicationView(&context, std::move(view));
        QCOMPARE(context.window->windowTitle(), QStringLiteral("Korvane"));
    }
};
KORVANE_TEST(MisconfiguredAppTest)

#include "app_view_test.moc"
