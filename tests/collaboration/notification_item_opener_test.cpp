/*
 * Runs a notification item opener against fakes and checks how each notification ends. The fakes
 * write what they were asked into one OpenerRecord, so a test can compare the returned outcome
 * with the calls that led to it. The cache is tried before the service; a found item goes to the
 * file or folder callback, while for a missing one the notification's type picks the ending. One
 * case revokes the view's watch before opening.
 */
#include "features/collaboration/application/notification_item_opener.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Ids or paths in call order, one list per callback. An expected empty list is a check too: it
// shows that the callback was not reached.
struct OpenerRecord {
    QStringList cachedLookups;
    QStringList remoteLookups;
    QStringList opened;
    QStringList folders;
    QStringList routes;
};

DriveItem openerItem(const QString& id, bool folder)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d2");
    item.name = QStringLiteral("Plan ") + id;
    item.kind = folder ? ItemKind::Folder : ItemKind::File;
    return item;
}

// The id decides the answer: "cached-1" gives a file, "cached-folder" a folder, and "remote-1" or
// "gone" a miss as nullopt, not an exception. The id is taken by value so that the coroutine frame
// owns it.
QCoro::Task<std::optional<DriveItem>> cachedOnly(QString itemId, OpenerRecord* record)
{
    record->cachedLookups << itemId;
    if (itemId.startsWith(QLatin1String("cached")))
        co_return openerItem(itemId, itemId.endsWith(QLatin1String("folder")));
    co_return std::nullopt;
}

QCoro::Task<DriveItem> remoteOnly(QString itemId, OpenerRecord* record)
{
    record->remoteLookups << itemId;
    // Thrown inside a coroutine, the failure is kept in the task and rethrown where it is awaited.
    // "gone" ends here, with its lookup already logged.
    if (!itemId.startsWith(QLatin1String("remote")))
        throw NotFoundFailure(QStringLiteral("introuvable"));
    co_return openerItem(itemId, false);
}

QCoro::Task<> recordOpen(DriveItem item, OpenerRecord* record)
{
    record->opened << item.id;
    co_return;
}

AppNotification openerNotification(const QString& type, std::optional<QString> itemId)
{
    AppNotification notification;
    notification.id = QStringLiteral("n1");
    notification.rawType = type;
    notification.type = app_notification_type::fromWire(type);
    notification.itemId = std::move(itemId);
    return notification;
}

} // namespace

// The roads from a notification to its item.
class NotificationItemOpenerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("routes");
        using O = NotificationItemOpener::Outcome;
        // The empty remote list is the point here: a cache hit must not cost a request.
        QTest::newRow("cached file, no request") << "MENTION"
                                                 << "cached-1" << int(O::openedFile) << QStringList {}
                                                 << QStringList { "cached-1" } << QStringList {} << QStringList {};
        QTest::newRow("cached folder shown on its drive")
            << "GENERIC"
            << "cached-folder" << int(O::showedFolder) << QStringList {} << QStringList {}
            << QStringList { "cached-folder" } << QStringList {};
        QTest::newRow("looked up on the service") << "MENTION"
                                                  << "remote-1" << int(O::openedFile) << QStringList { "remote-1" }
                                                  << QStringList { "remote-1" } << QStringList {} << QStringList {};
        // Same missing id as in the next row; the type alone changes the ending, a route here and
        // no navigation there.
        QTest::newRow("missing received share")
            << "SHARE_RECEIVED"
            << "gone" << int(O::sentToSharedWithMe) << QStringList { "gone" } << QStringList {} << QStringList {}
            << QStringList { "/shared-with-me" };
        QTest::newRow("missing revoked share") << "SHARE_REVOKED"
                                               << "gone" << int(O::unavailable) << QStringList { "gone" }
                                               << QStringList {} << QStringList {} << QStringList {};
        // The null id becomes nullopt in roads(), so not even a remote lookup may follow.
        QTest::newRow("no item") << "MENTION" << QString() << int(O::nothing) << QStringList {} << QStringList {}
                                 << QStringList {} << QStringList {};
    }
    void roads()
    {
        QFETCH(QString, type);
        QFETCH(QString, itemId);
        OpenerRecord record;
        // The lambdas hold a reference to record, which is declared first and so outlives the
        // opener.
        NotificationItemOpener opener(NotificationItemOpenerDependencies {
            .cachedItem = [&record](QString id) { return cachedOnly(std::move(id), &record); },
            .remoteItem = [&record](QString id) { return remoteOnly(std::move(id), &record); },
            .openFile = [&record](DriveItem item) { return recordOpen(std::move(item), &record); },
            .showFolder = [&record](DriveItem folder) { record.folders << folder.id; },
            .go = [&record](QString path) { record.routes << path; },
        });
        LifetimeGuard view;
        const NotificationItemOpener::Result result = runTask(opener.open(
            openerNotification(type, itemId.isEmpty() ? std::nullopt : std::optional(itemId)), view.watch()));
        QTEST(int(result.outcome), "outcome");
        QTEST(record.remoteLookups, "remote");
        QTEST(record.opened, "opened");
        QTEST(record.folders, "folders");
        QTEST(record.routes, "routes");
    }

    void goneViewOpensNothing()
    {
        OpenerRecord record;
        NotificationItemOpener opener(NotificationItemOpenerDependencies {
            .cachedItem = [&record](QString id) { return cachedOnly(std::move(id), &record); },
            .openFile = [&record](DriveItem item) { return recordOpen(std::move(item), &record); },
        });
        LifetimeGuard view;
        // The watch is taken while the view is alive and revoked afterwards, so the opener starts
        // with a stale one. "cached-1" opens as a file in roads(), which ties the empty opened
        // list below to the revoked view.
        const LifetimeGuard::Watch watch = view.watch();
        view.revoke();
        const NotificationItemOpener::Result result
            = runTask(opener.open(openerNotification("MENTION", QStringLiteral("cached-1")), watch));
        QCOMPARE(result.outcome, NotificationItemOpener::Outcome::viewGone);
        QVERIFY(record.opened.isEmpty());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included at the end, or its
// meta-object code is not compiled in.
KORVANE_TEST(NotificationItemOpenerTest)
#include "notification_item_opener_test.moc"
