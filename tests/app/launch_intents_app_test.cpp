#include "core/intents/shell_launch_intents.h"
#include "desktop/system_notifier.h"
#include "features/shell/application/shell_intent_dispatcher.h"
#include "signed_in_app.h"
#include "support/test_registry.h"

#include <QTest>

namespace korvane::test {

// Explorer's verbs as the signed-in application carries them out, with its own sync
// folder and path resolver.
class LaunchIntentsAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Synchronise-now synchronises whatever path it comes with; the other verbs refuse a
    // path outside the sync folder.
    void pathsOutsideTheSyncFolder_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("synchronises");
        QTest::newRow("--sync-now") << int(ShellAction::syncNow) << true;
        QTest::newRow("--copy-link") << int(ShellAction::copyLink) << false;
        QTest::newRow("--share") << int(ShellAction::share) << false;
    }
    void pathsOutsideTheSyncFolder()
    {
        QFETCH(int, action);
        QFETCH(bool, synchronises);
        QList<QStringList> shown;
        std::vector<std::unique_ptr<NotificationSink>> sinks;
        sinks.push_back(std::make_unique<FakeNotificationSink>(true, &shown));
        SystemNotifier notifier(std::move(sinks));
        notifier.init();
        SignedInApp s;
        s.f.notifier = &notifier;
        QVERIFY(s.start(1280));
        QVERIFY(s.f.locator->get<ShellLaunchIntents>().push(
            ShellLaunchIntent { ShellAction(action), QStringLiteral("/tmp/ailleurs/notes.txt") }));
        QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
        const QString body = shown.first().at(2);
        if (synchronises) {
            // Started, or told why not (the folder may not be mirrored yet): a sync either way.
            QVERIFY2(body == QLatin1String("Synchronisation lancee.")
                    || body == QLatin1String("Impossible de lancer la synchronisation."),
                qPrintable(body));
        } else {
            QCOMPARE(body, ShellIntentDispatcher::kNotSynced);
        }
    }
};

KORVANE_TEST(LaunchIntentsAppTest)

} // namespace korvane::test

#include "launch_intents_app_test.moc"
