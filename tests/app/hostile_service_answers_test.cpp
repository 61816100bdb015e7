/*
 * Runs a local fake HTTP service that gives one prepared body to each request, and points the real
 * remote data sources at it over a single client. Small coroutines wrap one data source call each,
 * and tables of function pointers let a test run the same body through many lists. Helper
 * functions build the bodies, from wrong types and extreme numbers to very large or very deep
 * JSON. The tests then check three things: that a reading ends in a result or in a Failure with a
 * message, that one bad entry is dropped alone, and that long answers are cut to a page. Problems
 * are mostly gathered as text and asserted once per row, so one run names all the lists at fault.
 */
#include "core/common/clock.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "features/collaboration/data/activity_remote_datasource.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/data/notifications_remote_datasource.h"
#include "features/collaboration/data/recent_remote_datasource.h"
#include "features/collaboration/data/shared_with_me_remote_datasource.h"
#include "features/drives/data/drive_remote_datasource.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/groups/data/group_remote_datasource.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/search/data/search_remote_datasource.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/trash/data/trash_remote_datasource.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "shared_models/unreadable_answer.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest/QTest>

#include <exception>
#include <memory>
#include <typeinfo>

using namespace korvane;
using namespace korvane::test;

namespace {

// The data sources of the lists a user opens, all over one client of the fake service.
struct HostileSources {
    // Members are built in the order they are declared below, whatever the order written here. The
    // clock and the client must therefore stay ahead of the data sources that receive them, and
    // organizations ahead of groups, or a constructor would be handed an object that does not
    // exist yet.
    explicit HostileSources(const QUrl& baseUrl)
        : client(HttpClientOptions { baseUrl })
        , files(client, clock)
        , search(client, clock)
        , publicLinks(client)
        , shares(client)
        , sharedWithMe(client, clock)
        , activity(client, clock)
        , notifications(client)
        , versions(client, clock)
        , trash(client, clock)
        , recent(client, clock)
        , drives(client)
        , organizations(client)
        , groups(client, organizations)
        , webhooks(client)
    {
    }

    // Starts at a set instant, so a reading that depends on the current time gives the same result
    // on any day the tests run.
    ManualClock clock { QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };
    HttpClient client;
    FilesRemoteDatasource files;
    SearchRemoteDatasource search;
    PublicConsumerRemoteDatasource publicLinks;
    ShareRemoteDatasource shares;
    SharedWithMeRemoteDatasource sharedWithMe;
    ActivityRemoteDatasource activity;
    NotificationsRemoteDatasource notifications;
    VersionRemoteDatasource versions;
    TrashRemoteDatasource trash;
    RecentRemoteDatasource recent;
    DriveRemoteDatasource drives;
    OrganizationRemoteDatasource organizations;
    GroupRemoteDatasource groups;
    WebhooksAdminDatasource webhooks;
};

// Like the other read functions, it drops the result: the caller only learns whether the call
// ended normally or threw. The arguments are named locals so that they live in the coroutine frame
// until the awaited call is done.
QCoro::Task<> readListing(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString folder = QStringLiteral("root");
    co_await s.files.listChildren(drive, folder, 1, 200);
}
QCoro::Task<> readDriveSearch(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString text = QStringLiteral("rapport");
    co_await s.search.driveSearch(drive, text);
}
QCoro::Task<> readGlobalSearch(HostileSources& s)
{
    const QString text = QStringLiteral("rapport");
    const SearchFilters filters;
    co_await s.search.globalSearch(text, filters);
}
QCoro::Task<> readPublicLanding(HostileSources& s)
{
    const QString token = QStringLiteral("tok");
    co_await s.publicLinks.getMetadata(token);
}
QCoro::Task<> readPublicFolder(HostileSources& s)
{
    const QString token = QStringLiteral("tok");
    const std::optional<QString> none;
    co_await s.publicLinks.getChildren(token, none, none);
}
QCoro::Task<> readShareList(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString item = QStringLiteral("i1");
    co_await s.shares.list(drive, item);
}
QCoro::Task<> readSharedWithMe(HostileSources& s)
{
    co_await s.sharedWithMe.loadShared(1);
}
QCoro::Task<> readActivity(HostileSources& s)
{
    co_await s.activity.feed();
}
QCoro::Task<> readNotifications(HostileSources& s)
{
    co_await s.notifications.list(30, false, 0);
}

// Pairs a coroutine with the label used in fault messages. The coroutine takes the sources by
// reference, so they must outlive the task; the tests run each task to its end inside the scope
// that owns them.
struct Reader {
    const char* what;
    QCoro::Task<> (*read)(HostileSources&);
};

// The lists that leave an unreadable entry out, each giving how many entries it kept.
QCoro::Task<qsizetype> countFolder(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString folder = QStringLiteral("root");
    // Calls listReadableChildren, not the listChildren of readListing: this one leaves out what it
    // cannot read, so its count can be compared with the number of good entries sent.
    const ChildrenPage page = co_await s.files.listReadableChildren(drive, folder, 1, 200);
    co_return page.items.size();
}
QCoro::Task<qsizetype> countDriveSearch(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString text = QStringLiteral("rapport");
    const QList<SearchHit> hits = co_await s.search.driveSearch(drive, text);
    co_return hits.size();
}
QCoro::Task<qsizetype> countPublicFolder(HostileSources& s)
{
    const QString token = QStringLiteral("tok");
    const std::optional<QString> none;
    const auto entries = co_await s.publicLinks.getChildren(token, none, none);
    co_return entries.size();
}
QCoro::Task<qsizetype> countSharedWithMe(HostileSources& s)
{
    const auto page = co_await s.sharedWithMe.loadShared(1);
    co_return page.items.size();
}
QCoro::Task<qsizetype> countRecent(HostileSources& s)
{
    const auto page = co_await s.recent.loadRecent(0);
    co_return page.items.size();
}
QCoro::Task<qsizetype> countActivity(HostileSources& s)
{
    const auto entries = co_await s.activity.feed();
    co_return entries.size();
}
QCoro::Task<qsizetype> countNotifications(HostileSources& s)
{
    const auto page = co_await s.notifications.list(30, false, 0);
    co_return page.items.size();
}
QCoro::Task<qsizetype> countVersions(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const QString item = QStringLiteral("i1");
    const auto versions = co_await s.versions.list(drive, item);
    co_return versions.size();
}
QCoro::Task<qsizetype> countTrash(HostileSources& s)
{
    const QString drive = QStringLiteral("d1");
    const auto page = co_await s.trash.listTrashed(drive, 1);
    co_return page.items.size();
}
QCoro::Task<qsizetype> countDrives(HostileSources& s)
{
    const auto drives = co_await s.drives.listMyDrives();
    co_return drives.size();
}
QCoro::Task<qsizetype> countGroups(HostileSources& s)
{
    const QString organization = QStringLiteral("o1");
    const auto groups = co_await s.groups.listGroups(organization);
    co_return groups.size();
}
QCoro::Task<qsizetype> countWebhooks(HostileSources& s)
{
    const auto page = co_await s.webhooks.list(1);
    co_return page.items.size();
}

// Same idea as Reader, except that the coroutine hands back the number of entries kept, which the
// test compares with the number of good ones it sent.
struct CountingReader {
    const char* what;
    QCoro::Task<qsizetype> (*count)(HostileSources&);
};

// A list that promises to skip bad entries is covered once it has a row here. A new one may also
// need its own members added to entry(), or its good entries could be dropped and the count fall
// short of 2.
const CountingReader kLenientLists[] = {
    { "folder", countFolder },
    { "drive search", countDriveSearch },
    { "public folder", countPublicFolder },
    { "shared with me", countSharedWithMe },
    { "recent", countRecent },
    { "activity", countActivity },
    { "notifications", countNotifications },
    { "versions", countVersions },
    { "trash", countTrash },
    { "drives", countDrives },
    { "groups", countGroups },
    { "webhooks", countWebhooks },
};

// The order matters: unreadableAnswersSaySoInFrench picks rows 4, 5, 7 and 8 by position (public
// folder, share list, activity, notifications). Add new rows at the end, or update those indexes.
const Reader kReaders[] = {
    { "listing", readListing },
    { "drive search", readDriveSearch },
    { "search across drives", readGlobalSearch },
    { "public link landing", readPublicLanding },
    { "public folder", readPublicFolder },
    { "share list", readShareList },
    { "shared with me", readSharedWithMe },
    { "activity", readActivity },
    { "notifications", readNotifications },
};

// One entry of every list at once: the members each of them reads.
QJsonObject entry(const QString& id, const QJsonValue& name, const QJsonValue& size, const QJsonValue& date)
{
    // One value is repeated under the several keys that different lists use, so a single bad
    // argument reaches each of them: size also fills sizeBytes and sequence, and date fills three
    // timestamps. A name that is not text gives an empty toString(), so entry("bad", 12, "big", 3)
    // has the path "/" while its name stays the number 12.
    return QJsonObject {
        { "id", id },
        { "driveId", "d1" },
        { "itemId", id },
        { "name", name },
        { "title", name },
        { "message", name },
        { "path", QStringLiteral("/") + name.toString() },
        { "type", "FILE" },
        { "size", size },
        { "sizeBytes", size },
        { "createdAt", date },
        { "updatedAt", date },
        { "expiresAt", date },
        { "sequence", size },
        { "permission", "VIEWER" },
        { "role", "VIEWER" },
        { "principalId", id },
        { "principalType", "USER" },
        { "actorName", name },
        { "item", QJsonObject { { "id", id }, { "name", name }, { "type", "FILE" } } },
    };
}

// Wraps the data in the outer object of an answer. envelope("x") gives
// {"data":"x","pagination":{"page":1,"totalPages":1}}; announcing a single page means that a
// reader which follows pages has no reason to ask for another.
QByteArray envelope(const QJsonValue& data)
{
    return QJsonDocument(QJsonObject { { "data", data },
                                       { "pagination", QJsonObject { { "page", 1 }, { "totalPages", 1 } } } })
        .toJson(QJsonDocument::Compact);
}

// Entries i0, i1 and so on, all well formed, so that their number is the one unusual thing about
// the answer.
QByteArray listOf(qsizetype count)
{
    QJsonArray items;
    // Small entries: the whole answer stays below the size the client accepts.
    for (qsizetype i = 0; i < count; ++i) {
        // The id stands both on the entry and in its nested item, for lists that read either
        // place. With five-digit ids an entry takes about 85 bytes, so 100 000 of them come to
        // roughly 8.5 MB.
        const QString id = QStringLiteral("i%1").arg(i);
        items.append(QJsonObject { { "id", id }, { "name", id }, { "type", "FILE" },
            { "item", QJsonObject { { "id", id }, { "name", id } } } });
    }
    return envelope(items);
}

// Put together as raw bytes, so no deeply nested QJsonArray has to be built and serialised first.
// A depth of 2 gives {"data":[[]]}: the brackets balance, and the depth alone is what makes the
// answer unusual.
QByteArray nestedDeep(int depth)
{
    return "{\"data\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// Valid JSON of a plausible shape: 50 entries, each with a name of 1 MiB. Nothing but its size can
// justify refusing it, which is what the row marked as unusable expects.
QByteArray fiftyMebibytes()
{
    const QByteArray name(1024 * 1024, 'a');
    QByteArray body = "{\"data\":[";
    for (int i = 0; i < 50; ++i) {
        // The comma goes before each entry but the first; a stray one would make the JSON invalid
        // and the body would then be refused for the wrong reason.
        if (i > 0)
            body += ',';
        body += "{\"id\":\"i" + QByteArray::number(i) + "\",\"name\":\"" + name + "\"}";
    }
    return body + "]}";
}

} // namespace

// Whatever the service answers to the lists a user opens (wrong types, absurd numbers,
// enormous or endless structures), reading it either gives a result or fails with a
// Failure that says what happened: never another exception, a crash or a hang.
class HostileServiceAnswersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this first, then runs the test of the same name once for each row.
    void everyListReadsOrFailsCleanly_data()
    {
        QTest::addColumn<QByteArray>("body");
        // False does not promise a successful reading: such a row accepts either a result or a
        // proper Failure. True demands that each reader in kReaders fail.
        QTest::addColumn<bool>("unusable"); // must fail
        const QString day = QStringLiteral("2026-01-01T00:00:00Z");
        QTest::newRow("data is text") << envelope("x") << false;
        QTest::newRow("data is a number") << envelope(5) << false;
        QTest::newRow("items of every type") << envelope(QJsonArray { 1, "a", QJsonValue(), QJsonArray {}, true })
                                             << false;
        QTest::newRow("items under a number") << envelope(QJsonObject { { "items", 5 } }) << false;
        QTest::newRow("members of wrong types")
            << envelope(QJsonArray { QJsonObject { { "id", QJsonObject {} }, { "name", 12 }, { "size", "big" },
                { "createdAt", 3 }, { "type", QJsonArray {} }, { "item", "x" }, { "sequence", "s" } } })
            << false;
        // The last two sizes lie just outside the signed 64-bit range, which ends near 9.22e18 on
        // either side, and 1e300 lies far outside it. JSON numbers arrive as doubles, and
        // converting one of these to a 64-bit integer without a range check is undefined behaviour
        // in C++.
        QTest::newRow("negative and huge numbers")
            << envelope(QJsonArray { entry("a", "a", -1, day), entry("b", "b", 1e300, day),
                   entry("c", "c", 9.3e18, day), entry("d", "d", -9.3e18, day) })
            << false;
        // Covers a five-digit year, a negative year, a month 13 with day 45, and two numbers where
        // text is expected. Each goes into createdAt, updatedAt and expiresAt alike.
        QTest::newRow("dates out of range")
            << envelope(QJsonArray { entry("a", "a", 1, "99999-12-31T23:59:59Z"), entry("b", "b", 1, "-0001-01-01T00:00:00Z"),
                   entry("c", "c", 1, "2026-13-45T99:99:99Z"), entry("d", "d", 1, 1e300), entry("e", "e", 1, -1) })
            << false;
        QTest::newRow("empty ids") << envelope(QJsonArray { entry("", "a", 1, day), entry("", "b", 1, day) }) << false;
        // The two entries share an id but differ in name and size, so they are not plain copies of
        // each other.
        QTest::newRow("duplicate ids") << envelope(QJsonArray { entry("x", "a", 1, day), entry("x", "b", 2, day) })
                                       << false;
        // The name is 40 000 characters long and, after the leading slash, gives a path of 20 000
        // one-letter segments.
        QTest::newRow("very deep path") << envelope(QJsonArray { entry("a", QString("a/").repeated(20000), 1, day) })
                                        << false;
        QTest::newRow("100 000 items") << listOf(100000) << false;
        QTest::newRow("JSON nested 10 000 deep") << nestedDeep(10000) << true;
        QTest::newRow("50 MiB") << fiftyMebibytes() << true;
    }
    void everyListReadsOrFailsCleanly()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, unusable);
        FakeService service;
        QVERIFY(service.start());
        // Bodies reach 50 MiB in this test and several readers fetch the same one, so they are
        // kept out of the log.
        service.setBodiesLogged(false);
        // No other route is set up, so the fallback answers whatever address a data source asks
        // for. The lambda keeps its own copy of the body.
        service.setFallback([body](const RecordedRequest&) { return FakeResponse::raw(200, body, "application/json"); });
        HostileSources sources(service.baseUrl());
        QStringList faults;
        for (const Reader& reader : kReaders) {
            bool failed = false;
            try {
                runTask(reader.read(sources), 60000);
            } catch (const Failure& failure) {
                // A Failure is an accepted outcome even on a row that could be read, provided it
                // tells the user something: a message made of spaces counts as missing.
                failed = true;
                if (failure.message().trimmed().isEmpty())
                    faults << QStringLiteral("%1: a failure without a message").arg(QLatin1String(reader.what));
            } catch (const std::exception& other) {
                // typeid on a reference to a polymorphic object names its dynamic type, so the
                // report shows the exception really thrown and not just std::exception.
                faults << QStringLiteral("%1: %2 (%3)").arg(QLatin1String(reader.what), QString::fromUtf8(other.what()),
                    QString::fromLatin1(typeid(other).name()));
                // Without this, a wrong exception on an unusable row would be reported twice,
                // since failed is still false and the check below would add "read as usable".
                continue;
            }
            if (unusable && !failed)
                faults << QStringLiteral("%1: read as usable").arg(QLatin1String(reader.what));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // One entry that a list cannot read costs the user that entry only, in every list that
    // reads many of them.
    void oneUnreadableEntryCostsOnlyItself_data()
    {
        QTest::addColumn<QJsonValue>("unreadable");
        // The id stays valid text; the name, size and dates have the wrong type. The loop then
        // adds five keys that entry() never sets, as arrays. The good entries lack those keys
        // altogether and must still be kept.
        QJsonObject mistyped = entry("bad", 12, "big", 3);
        for (const char* key : { "url", "memberCount", "versionNumber", "enabled", "subscribedEvents" })
            mistyped.insert(QLatin1String(key), QJsonArray {});
        QTest::newRow("members of wrong types") << QJsonValue(mistyped);
        // A separate copy, so the first row keeps its id. Only the top-level id goes: itemId and
        // the id of the nested item still read "bad".
        QJsonObject idless = mistyped;
        idless.remove("id");
        QTest::newRow("no id, members of wrong types") << QJsonValue(idless);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void oneUnreadableEntryCostsOnlyItself()
    {
        QFETCH(QJsonValue, unreadable);
        const QString day = QStringLiteral("2026-01-01T00:00:00Z");
        // The bad entry sits between two good ones so that the count tells the outcomes apart: 2
        // when it alone is skipped, 1 when reading stops at it, 3 when it is let through.
        const QByteArray body = envelope(QJsonArray { entry("a", "a", 1, day), unreadable, entry("b", "b", 2, day) });
        FakeService service;
        QVERIFY(service.start());
        service.setFallback(
            [body](const RecordedRequest&) { return FakeResponse::raw(200, body, "application/json"); });
        HostileSources sources(service.baseUrl());
        QStringList faults;
        for (const CountingReader& reader : kLenientLists) {
            try {
                const qsizetype kept = runTask(reader.count(sources));
                if (kept != 2)
                    faults << QStringLiteral("%1: %2 entries kept").arg(QLatin1String(reader.what)).arg(kept);
            } catch (const std::exception& error) {
                // A list that throws is recorded like a wrong count, and the loop goes on to the
                // next one.
                faults << QStringLiteral("%1: %2").arg(QLatin1String(reader.what), QString::fromUtf8(error.what()));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A page holds what was asked for, so that an endless answer is never all drawn.
    void listsKeepThePageAskedFor()
    {
        FakeService service;
        QVERIFY(service.start());
        service.setBodiesLogged(false);
        // Far more entries than the pages compared below, so a source that returned all it
        // received would be caught.
        const QByteArray body = listOf(100000);
        service.setFallback([body](const RecordedRequest&) { return FakeResponse::raw(200, body, "application/json"); });
        HostileSources s(service.baseUrl());
        // Here the expected size is the argument itself; the other comparisons use the constants
        // of the data sources, so they follow a change of page size.
        QCOMPARE(runTask(s.notifications.list(30, false, 0)).items.size(), 30);
        QCOMPARE(runTask(s.activity.feed()).size(), ActivityRemoteDatasource::kFeedSize);
        QCOMPARE(runTask(s.activity.itemHistory(QStringLiteral("i1"))).size(), ActivityRemoteDatasource::kHistorySize);
        QCOMPARE(runTask(s.sharedWithMe.loadShared(1)).items.size(), SharedWithMeRemoteDatasource::kPageSize);
        // No entry name contains "f", since they run i0, i1 and so on: a full page shows that the
        // search takes the service's entries as they come, without matching the text again.
        QCOMPARE(runTask(s.search.driveSearch(QStringLiteral("d1"), QStringLiteral("f"))).size(),
            SearchRemoteDatasource::kPageSize);
    }

    // An answer of the wrong shape says so in French; the reader's words stay in the log.
    void unreadableAnswersSaySoInFrench()
    {
        FakeService service;
        QVERIFY(service.start());
        QByteArray body = envelope("x");
        // The body is captured by reference here, unlike in the other tests, so the assignment
        // further down changes what the same running service answers next.
        service.setFallback([&body](const RecordedRequest&) { return FakeResponse::raw(200, body, "application/json"); });
        HostileSources s(service.baseUrl());
        // Runs a task and turns its Failure into the message. A task that succeeds gives an empty
        // string, which fails the comparison, and an exception that is not a Failure goes through
        // and fails the test.
        const auto messageOf = [](QCoro::Task<> task) {
            try {
                runTask(std::move(task));
            } catch (const Failure& failure) {
                return failure.message();
            }
            return QString();
        };
        QCOMPARE(messageOf(readListing(s)), kUnreadableAnswerMessage);
        // A list none of whose entries can be read is no empty list. The mirror's listing is
        // the exception: it names each entry it cannot read, and its pull keeps what they
        // may stand for rather than stop for the whole drive.
        body = envelope(QJsonArray { QJsonObject { { "id", 5 }, { "name", 12 } } });
        // The only entry has a number for both id and name. These four lists must report that as
        // an unreadable answer, because an empty result would tell the user that nothing is there.
        for (const Reader& reader : { kReaders[4], kReaders[5], kReaders[7], kReaders[8] })
            QCOMPARE(messageOf(reader.read(s)), kUnreadableAnswerMessage);
    }
};

KORVANE_TEST(HostileServiceAnswersTest)

#include "hostile_service_answers_test.moc"
