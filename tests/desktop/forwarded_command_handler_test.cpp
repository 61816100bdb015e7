/*
 * Feeds command lines to the handler as a second start of the program would, and checks what
 * reaches the window, the stored intent and the notifications. The handler, controller, intents
 * and notifier are the real ones; only the window and the sink are fakes. Whether something is
 * connected to intentPublished decides between the two main outcomes: the intent is delivered at
 * once, or it is kept while the user is asked to sign in. The notifier's choice of sink is tested
 * separately at the end.
 */
#include "core/intents/shell_launch_intents.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/forwarded_command_handler.h"
#include "desktop/system_notifier.h"
#include "fake_desktop_window.h"
#include "fake_tray_icon.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;
using korvane::test::FakeDesktopWindow;
using korvane::test::FakeNotificationSink;

namespace {

// Returns a notifier that is already initialised, since one that is not would drop messages. The
// list must outlive it.
std::unique_ptr<SystemNotifier> notifierInto(QList<QStringList>* shown)
{
    std::vector<std::unique_ptr<NotificationSink>> sinks;
    sinks.push_back(std::make_unique<FakeNotificationSink>(true, shown));
    auto notifier = std::make_unique<SystemNotifier>(std::move(sinks));
    notifier->init();
    return notifier;
}

// Members are built in declaration order, so whatever the controller, notifier and handler refer
// to comes before them. The exit callback is the exception: exits is declared last, so the
// callback may run only once the whole struct exists. It captures this, so a Running must stay
// where it was built.
struct Running {
    FakeDesktopWindow window;
    DesktopWindowController controller { window, [this](int code) { exits.append(code); } };
    ShellLaunchIntents intents;
    QList<QStringList> notifications;
    std::unique_ptr<SystemNotifier> notifier = notifierInto(&notifications);
    ForwardedCommandHandler handler { controller, intents, *notifier };
    QList<int> exits;
};

// One row as the fake sink stores it: application name, title, body.
const QStringList kSignInNotice { QStringLiteral("Korvane"), QStringLiteral("Korvane"),
    QStringLiteral("Connectez-vous à Korvane pour terminer l'action.") };

} // namespace

class ForwardedCommandHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The quit flag comes last on the line, after a complete share request, and still takes
    // effect: the window is destroyed and the intent is neither kept nor announced.
    void quitWinsOverAnIntent()
    {
        Running app;
        app.handler.handle({ QStringLiteral("--share"), QStringLiteral("/a"), QStringLiteral("--quit") });
        QVERIFY(app.window.destroyed);
        QVERIFY(!app.intents.pending());
        QVERIFY(app.notifications.isEmpty());
    }

    // In the first line nothing follows --share, so it has no path and yields no intent; the
    // second is empty. Neither may touch the window.
    void commandLineWithoutIntentIsIgnored()
    {
        Running app;
        app.handler.handle({ QStringLiteral("/a"), QStringLiteral("--share") });
        app.handler.handle({});
        QVERIFY(app.window.calls.isEmpty());
        QVERIFY(app.notifications.isEmpty());
        QVERIFY(!app.intents.pending());
    }

    // Nothing is connected to intentPublished here, which is what signed out means to the handler.
    // There is room for one intent, so /second replaces /first, yet both requests produce a
    // notice.
    void signedOutKeepsTheLastIntentAndNotifiesEachTime()
    {
        Running app;
        app.handler.handle({ QStringLiteral("--share"), QStringLiteral("/first") });
        app.handler.handle({ QStringLiteral("--copy-link"), QStringLiteral("/second") });

        QCOMPARE(app.notifications, (QList<QStringList> { kSignInNotice, kSignInNotice }));
        QVERIFY(app.window.visible);
        QCOMPARE(app.intents.take(),
            (std::optional<ShellLaunchIntent> { { ShellAction::copyLink, QStringLiteral("/second") } }));
    }

    // The fake window throws from show(). The error must not leave handle() or keep the notice
    // from being sent.
    void notificationIsSentEvenWhenShowingFails()
    {
        Running app;
        app.window.failOn = QStringLiteral("show");
        app.handler.handle({ QStringLiteral("--share"), QStringLiteral("/a") });
        QCOMPARE(app.notifications, QList<QStringList> { kSignInNotice });
    }

    // Only --open-in-app is expected to show the window; the other two are delivered while it
    // stays hidden.
    void listeningRootLayoutGetsTheIntent_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("broughtForward");
        QTest::newRow("open in app") << QStringLiteral("--open-in-app") << true;
        QTest::newRow("copy link") << QStringLiteral("--copy-link") << false;
        QTest::newRow("share") << QStringLiteral("--share") << false;
    }
    void listeningRootLayoutGetsTheIntent()
    {
        QFETCH(QString, flag);
        QFETCH(bool, broughtForward);
        Running app;
        QList<ShellLaunchIntent> published;
        // This connection makes the root layout count as listening, so it must exist before
        // handle() runs.
        connect(&app.intents, &ShellLaunchIntents::intentPublished, this,
            [&](const ShellLaunchIntent& intent) { published.append(intent); });

        app.handler.handle({ flag, QStringLiteral("/docs/a.txt") });

        QCOMPARE(published.size(), 1);
        QCOMPARE(published.first().path, QStringLiteral("/docs/a.txt"));
        QCOMPARE(app.window.visible, broughtForward);
        QVERIFY(app.notifications.isEmpty());
        // A delivered intent must not also stay pending, or a later take() would return it a
        // second time.
        QVERIFY(!app.intents.pending());
    }
};

class SystemNotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usesTheFirstSinkThatSetsUp()
    {
        QList<QStringList> first, second;
        std::vector<std::unique_ptr<NotificationSink>> sinks;
        // Refuses to set up, so init() has to move on to the second sink.
        sinks.push_back(std::make_unique<FakeNotificationSink>(false, &first));
        sinks.push_back(std::make_unique<FakeNotificationSink>(true, &second));
        SystemNotifier notifier(std::move(sinks));

        notifier.notify(QStringLiteral("before"), QStringLiteral("init")); // not ready: nothing
        notifier.init();
        QVERIFY(notifier.isReady());
        notifier.notify(QStringLiteral("throw"), QString()); // a failure is swallowed
        // The tags arrive unchanged: the notifier does not escape, and leaves that to a sink whose
        // server reads markup.
        notifier.notify(QStringLiteral("Titre"), QStringLiteral("<b>corps</b>"));

        QVERIFY(first.isEmpty());
        QCOMPARE(second, (QList<QStringList> { { "Korvane", "Titre", "<b>corps</b>" } }));
    }

    // When each sink refuses, init() still returns normally and later messages are dropped.
    void withoutAnySinkNothingIsShown()
    {
        QList<QStringList> shown;
        std::vector<std::unique_ptr<NotificationSink>> sinks;
        sinks.push_back(std::make_unique<FakeNotificationSink>(false, &shown));
        SystemNotifier notifier(std::move(sinks));
        notifier.init();
        QVERIFY(!notifier.isReady());
        notifier.notify(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(shown.isEmpty());
    }
};

KORVANE_TEST(ForwardedCommandHandlerTest)
KORVANE_TEST(SystemNotifierTest)

#include "forwarded_command_handler_test.moc"
