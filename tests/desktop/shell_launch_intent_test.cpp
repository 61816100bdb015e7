/*
 * Checks how a command line becomes a shell intent and how an intent is kept until something takes
 * it. The first class runs a table of argument lists through the parser and compares the result,
 * then asks the lookups that start from an action or intent for the matching answers. The second
 * class takes one intents object through its states in sequence, so each step there builds on the
 * state the step before it left behind.
 */
#include "core/intents/launch_flags.h"
#include "core/intents/shell_launch_intent.h"
#include "core/intents/shell_launch_intents.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;

// Lets the optional travel through QTest's addColumn and QFETCH, which store values by meta-type.
// The macro has to stand outside every namespace, hence the full name.
Q_DECLARE_METATYPE(std::optional<korvane::ShellLaunchIntent>)

class ShellLaunchIntentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole flag table, the start-hidden rule and the parse rules in one place.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<std::optional<ShellLaunchIntent>>("intent");
        QTest::addColumn<int>("presentation"); // -1: no intent
        QTest::addColumn<bool>("explorerVerb");

        struct Row {
            const char* flag;
            ShellAction action;
            ShellActionPresentation presentation;
            bool verb;
        };
        // Each row is named after its flag, so a failure points straight at the entry. A new flag
        // is covered only once it has a row here.
        const Row rows[] = {
            { "--share", ShellAction::share, ShellActionPresentation::popup, true },
            { "--copy-link", ShellAction::copyLink, ShellActionPresentation::silent, true },
            { "--password-link", ShellAction::passwordLink, ShellActionPresentation::popup, true },
            { "--expiry-link", ShellAction::expiryLink, ShellActionPresentation::popup, true },
            { "--send-to-user", ShellAction::sendToUser, ShellActionPresentation::popup, false },
            { "--show-shares", ShellAction::showShares, ShellActionPresentation::popup, true },
            { "--sync-now", ShellAction::syncNow, ShellActionPresentation::silent, true },
            { "--open-in-app", ShellAction::openInApp, ShellActionPresentation::fullApp, true },
            { "--open-in-browser", ShellAction::openInBrowser, ShellActionPresentation::silent, true },
            { "--show-details", ShellAction::showDetails, ShellActionPresentation::popup, true },
            { "--show-activity", ShellAction::showActivity, ShellActionPresentation::popup, true },
            { "--remove-shares", ShellAction::removeShares, ShellActionPresentation::popup, true },
            { "--manage-permissions", ShellAction::managePermissions, ShellActionPresentation::popup, false },
        };
        const QString path = QStringLiteral("C:\\Users\\me\\Korvane\\a b.txt");
        // The trailing "ignored" argument must leave no trace: the expected intent holds just the
        // action and the path. The path's space and backslashes must come through unchanged.
        for (const Row& row : rows) {
            QTest::newRow(row.flag) << QStringList { QLatin1String(row.flag), path, QStringLiteral("ignored") }
                                    << std::optional<ShellLaunchIntent>({ row.action, path }) << int(row.presentation)
                                    << row.verb;
        }
        // Rejected command lines share this empty optional. Their verb column is a filler, because
        // parse() returns before comparing it.
        const std::optional<ShellLaunchIntent> none;
        QTest::newRow("empty path") << QStringList { "--share", "" } << none << -1 << false;
        QTest::newRow("flag in capitals") << QStringList { "--SHARE", "/a" } << none << -1 << false;
        QTest::newRow("path first") << QStringList { "/a", "--share" } << none << -1 << false;
        QTest::newRow("flag alone") << QStringList { "--share" } << none << -1 << false;
        QTest::newRow("nothing") << QStringList {} << none << -1 << false;
        // These flags belong to the application, not to the shell actions, so even a path behind
        // one must not produce an intent.
        QTest::newRow("quit") << QStringList { "--quit", "/a" } << none << -1 << false;
        QTest::newRow("uninstall") << QStringList { "--uninstall-cleanup", "--keep-files" } << none << -1 << false;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(std::optional<ShellLaunchIntent>, intent);
        QFETCH(int, presentation);
        QFETCH(bool, explorerVerb);

        const std::optional<ShellLaunchIntent> parsed = ShellLaunchIntent::parse(args);
        QCOMPARE(parsed, intent);
        // Silent and popup actions expect a hidden window, so --sync-now and --share give true.
        // --open-in-app is fullApp and gives false, as does a row without an intent.
        QCOMPARE(ShellLaunchIntent::windowStartsHidden(parsed),
            presentation == int(ShellActionPresentation::silent)
                || presentation == int(ShellActionPresentation::popup));
        // The checks below dereference the optional, which is empty for the rejected rows.
        if (!parsed)
            return;
        QCOMPARE(int(parsed->presentation()), presentation);
        QCOMPARE(isExplorerVerb(parsed->action), explorerVerb);
        // The round trip: the action found by the parser must lead back to the flag it came from.
        QCOMPARE(ShellLaunchIntent::flagFor(parsed->action), args.first());
    }

    void commandLineFlagsCountAnywhere()
    {
        // Both uninstall flags sit behind a complete share command, so a lookup that read only the
        // first argument would fail here.
        const QStringList args { "--share", "/a", "--keep-files", "--uninstall-cleanup" };
        QVERIFY(LaunchFlags::wantsUninstallCleanup(args));
        QVERIFY(LaunchFlags::keepsFiles(args));
        QVERIFY(!LaunchFlags::isQuitRequest(args));
        QVERIFY(LaunchFlags::isQuitRequest({ "x", "--quit" }));
        // Cleaning up alone must not imply keeping the files.
        QVERIFY(!LaunchFlags::keepsFiles({ "--uninstall-cleanup" }));
    }
};

class ShellLaunchIntentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pendingUntilSomeoneListens()
    {
        ShellLaunchIntents intents;
        const ShellLaunchIntent first { ShellAction::share, QStringLiteral("/a") };
        const ShellLaunchIntent second { ShellAction::syncNow, QStringLiteral("/b") };
        intents.setPending(first);
        QVERIFY(!intents.push(second)); // replaces, not published
        // There is a single slot, not a queue: the second intent displaced the first, and taking
        // it leaves the slot empty for the next call.
        QCOMPARE(intents.take(), std::optional<ShellLaunchIntent>(second));
        QCOMPARE(intents.take(), std::nullopt);

        QList<ShellLaunchIntent> received;
        // Serves as the connection's context object. Qt drops the connection when it is destroyed,
        // which lets the test remove the listener midway.
        auto listener = std::make_unique<QObject>();
        connect(&intents, &ShellLaunchIntents::intentPublished, listener.get(),
            [&](const ShellLaunchIntent& intent) { received.append(intent); });
        // True means delivered. The list is compared without running the event loop, so the signal
        // has to reach the listener during the call, and nothing may stay pending.
        QVERIFY(intents.push(first));
        QCOMPARE(received, QList<ShellLaunchIntent> { first });
        QVERIFY(!intents.pending());

        // Once the listener is gone, intents are kept again.
        listener.reset();
        QVERIFY(!intents.push(second));
        QCOMPARE(intents.pending(), std::optional<ShellLaunchIntent>(second));
        // Still the one intent from before: the second was kept, not delivered.
        QCOMPARE(received.size(), 1);
    }
};

KORVANE_TEST(ShellLaunchIntentTest)
KORVANE_TEST(ShellLaunchIntentsTest)

#include "shell_launch_intent_test.moc"
