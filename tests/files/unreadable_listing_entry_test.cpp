/*
 * Serves damaged folder listings from a fake HTTPS service and checks what comes out at three
 * levels: the repository, the remote data source and the refresh of the SQLite cache. A test first
 * registers its canned answer on the service, then makes the call and compares items, counts and
 * errors. The log is part of the result: a Qt message handler fills a shared list of lines, so
 * that list is cleared before a read and the former handler put back on both the normal and the
 * failing way out. The cache test seeds rows straight into the database, so that it can see which
 * of them a refresh leaves in place.
 */
#include "data_engine/app_database.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/files/data/children_page.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "files_fixture.h"
#include "shared_models/failure.h"
#include "shared_models/unreadable_answer.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kFolderChildren = QStringLiteral("/api/v1/drives/:d/items/:i/children");
// A name no log line may show: the entry's payload stays out of the log.
const QString kPrivateName = QStringLiteral("Bilan-confidentiel.pdf");

// A Qt message handler is a plain function pointer and carries no state of its own, so the lines
// it keeps live in a static list that the handler and the test body both reach through this
// reference.
QStringList& listingLogLines()
{
    static QStringList lines;
    return lines;
}

void keepListingLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Both sides are wrapped so that the texts are compared; two bare char pointers would compare
    // by address. While this handler is installed, messages of another level or category are
    // dropped, as nothing is passed on to the former handler.
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("korvane.files"))
        listingLogLines().append(message);
}

// A folder of four readable children with `malformed` third, in one page.
QJsonArray childrenAround(const QJsonValue& malformed)
{
    // Two good entries stand on either side of the bad one, so a reader that stopped at the
    // failure would lose c and d and show up in the compared ids.
    return QJsonArray { itemJson(QStringLiteral("a"), QStringLiteral("A.txt")),
        itemJson(QStringLiteral("b"), QStringLiteral("B.txt")), malformed,
        itemJson(QStringLiteral("c"), QStringLiteral("C.txt")),
        itemJson(QStringLiteral("d"), QStringLiteral("D.txt")) };
}

// Builds an entry with id "bad" and one wrong member. An Undefined value takes the key out
// altogether, while a number, text or list replaces what itemJson put there.
QJsonObject entryWith(const QString& key, const QJsonValue& value)
{
    QJsonObject entry = itemJson(QStringLiteral("bad"), kPrivateName);
    if (value.isUndefined())
        entry.remove(key);
    else
        entry.insert(key, value);
    return entry;
}

// Keeps the order of the items, so a comparison with its result checks the order of the listing as
// well as its content.
QStringList idsOf(const QList<DriveItem>& items)
{
    QStringList ids;
    for (const DriveItem& item : items)
        ids.append(item.id);
    return ids;
}

// The name is set to the id, which differs from the "A.txt" that the service sends for "a"; the
// cache test uses that difference to tell a refreshed row from an untouched one.
DriveItem cachedChild(const QString& id)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = id;
    item.parentId = QStringLiteral("folder");
    item.createdAt = QDateTime::fromSecsSinceEpoch(1);
    item.updatedAt = QDateTime::fromSecsSinceEpoch(2);
    return item;
}

} // namespace

// A folder listing that holds one entry the client cannot read, over HTTPS through the
// real data source and repository: the user keeps the other children, the log says
// which entry went and why, and the refresh of the cached tree drops nothing for it.
class UnreadableListingEntryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FilesFixture> f;
    // One directory serves the whole test object; the database files of the test functions sit
    // side by side in it.
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FilesFixture>(FakeService::Tls);
        QVERIFY(f->start());
        // The data rows of one function share its name, and so the same path. The file is removed
        // before it is opened, which gives each row an empty database instead of the children
        // cached by the row before.
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
    }
    void cleanup()
    {
        // The database object has to be gone before the next init removes and reopens the same
        // path.
        m_db.reset();
        f.reset();
    }

    void theOtherChildrenAreListed_data()
    {
        QTest::addColumn<QJsonValue>("malformed");
        // The text also sets what the second half of the test expects: when it starts with "id
        // bad", the entry's id could still be read and must be reported.
        QTest::addColumn<QString>("noted"); // what the warning says of the entry
        // With the id itself at fault there is no id to name, so the expected text is the member
        // alone.
        QTest::newRow("id a number") << QJsonValue(entryWith(QStringLiteral("id"), 5)) << QStringLiteral("\"id\"");
        QTest::newRow("id missing") << QJsonValue(entryWith(QStringLiteral("id"), QJsonValue::Undefined))
                                    << QStringLiteral("\"id\"");
        QTest::newRow("name a number") << QJsonValue(entryWith(QStringLiteral("name"), 12))
                                       << QStringLiteral("id bad, \"name\"");
        QTest::newRow("size a text") << QJsonValue(entryWith(QStringLiteral("sizeBytes"), QStringLiteral("big")))
                                     << QStringLiteral("id bad, \"sizeBytes\"");
        QTest::newRow("type a list") << QJsonValue(entryWith(QStringLiteral("type"), QJsonArray {}))
                                     << QStringLiteral("id bad, \"type\"");
        QTest::newRow("shared a text") << QJsonValue(entryWith(QStringLiteral("shared"), QStringLiteral("oui")))
                                       << QStringLiteral("id bad, \"shared\"");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("objet attendu");
        QTest::newRow("a number") << QJsonValue(7) << QStringLiteral("objet attendu");
    }
    void theOtherChildrenAreListed()
    {
        QFETCH(QJsonValue, malformed);
        QFETCH(QString, noted);
        // The announced total counts the bad entry: 4 readable children and 1 left out make 5.
        f->service.on("GET", kFolderChildren, FakeResponse::page(childrenAround(malformed), 1, 200, 5));
        FilesRepositoryImpl repository(*f->remote, f->clock, m_db.get(), nullptr);

        listingLogLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepListingLogLine);
        ChildrenResult result;
        try {
            result = runTask(repository.listChildren(QStringLiteral("d1"), QStringLiteral("folder"), 200));
        } catch (...) {
            // The handler goes back before QFAIL, which returns from the function; in the other
            // order the later tests would run with their messages swallowed.
            qInstallMessageHandler(previous);
            QFAIL("the listing failed whole");
        }
        // Restored before the comparisons too, since a failed QCOMPARE also returns at once.
        qInstallMessageHandler(previous);

        QCOMPARE(idsOf(result.items), (QStringList { "a", "b", "c", "d" }));
        QCOMPARE(result.leftOut, qint64(1));
        // The total stays as announced and is not lowered to the 4 items that were kept.
        QCOMPARE(result.totalElements, qint64(5));
        QCOMPARE(listingLogLines().size(), 1);
        QVERIFY2(listingLogLines().first().contains(noted), qPrintable(listingLogLines().first()));
        QVERIFY2(!listingLogLines().first().contains(kPrivateName), qPrintable(listingLogLines().first()));

        // The mirror's pull takes what a listing does not name as gone: its reading names
        // the entry instead, with the member that failed, and leaves the log to the pull,
        // which says it once however many pulls meet it.
        listingLogLines().clear();
        qInstallMessageHandler(keepListingLogLine);
        ChildrenPage page;
        try {
            // Asks the data source directly, without the repository, so the page still carries its
            // list of unreadable entries.
            page = runTask(f->remote->listChildren(QStringLiteral("d1"), QStringLiteral("folder"), 1, 200));
        } catch (...) {
            qInstallMessageHandler(previous);
            QFAIL("the mirror's page failed whole");
        }
        qInstallMessageHandler(previous);
        QStringList mirrored;
        for (const DriveItemDto& item : std::as_const(page.items))
            mirrored.append(item.id);
        QCOMPARE(mirrored, (QStringList { "a", "b", "c", "d" }));
        QCOMPARE(page.unreadable.size(), 1);
        // For a row noted as `id bad, "name"` the id is "bad"; for a wrong or missing id, a null
        // or a bare number it is empty.
        QCOMPARE(page.unreadable.first().id, noted.startsWith(QStringLiteral("id bad")) ? "bad" : QString());
        // Section -1 is the part after the last ", ": `id bad, "sizeBytes"` gives `"sizeBytes"`,
        // and a text without that separator, such as `"id"`, comes back whole.
        QVERIFY2(page.unreadable.first().reason.contains(noted.section(QStringLiteral(", "), -1)),
            qPrintable(page.unreadable.first().reason));
        QVERIFY(!page.unreadable.first().reason.contains(kPrivateName));
        QCOMPARE(listingLogLines(), QStringList());
    }

    // An answer the client cannot read at all is an error, never an empty folder.
    void anUnreadablePageIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("items an object") << QByteArray(R"({"data":{"items":{"id":"a"}}})");
        QTest::newRow("data a text") << QByteArray(R"({"data":"a"})");
        // The entry and the page counts are well formed here; the total sent as the text "1" is
        // enough to make the answer an error.
        QTest::newRow("total a text") << QByteArray(
            R"({"data":[{"id":"a"}],"pagination":{"page":1,"totalPages":1,"totalElements":"1"}})");
        QTest::newRow("page count a text")
            << QByteArray(R"({"data":[{"id":"a"}],"pagination":{"page":1,"totalPages":"2"}})");
        // The three entries fail one by one: a number as id, a null, and an object without id.
        // With no child left to show, the result has to be an error, where a single bad entry
        // among good ones is just left out.
        QTest::newRow("every entry unreadable") << QByteArray(R"({"data":[{"id":1},null,{"name":"x"}]})");
    }
    void anUnreadablePageIsAnError()
    {
        QFETCH(QByteArray, body);
        f->service.on("GET", kFolderChildren, FakeResponse::raw(200, body, "application/json"));
        FilesRepositoryImpl repository(*f->remote, f->clock, m_db.get(), nullptr);
        try {
            runTask(repository.listChildren(QStringLiteral("d1"), QStringLiteral("folder"), 200));
            QFAIL("read as a folder");
        } catch (const Failure& failure) {
            // Reaching this line already proves the type of the exception, as the catch takes
            // Failure alone; the message is then compared with the shared constant.
            QCOMPARE(failure.message(), kUnreadableAnswerMessage);
        }
    }

    // The refresh drops a cached child only after a listing that names every child; an
    // entry left out may be any of them, whatever total the service announces.
    void aCachedChildWhoseEntryIsUnreadableStays_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::addColumn<qint64>("announced");
        QTest::newRow("total counting the entry") << true << qint64(3);
        // The hard case: 2 announced and 2 readable look like a complete listing, so comparing the
        // counts would wrongly allow "bad" to be dropped.
        QTest::newRow("total leaving it out") << true << qint64(2);
        // The 0 is a filler, since without paging the answer carries no total.
        QTest::newRow("no paging block") << false << qint64(0);
    }
    void aCachedChildWhoseEntryIsUnreadableStays()
    {
        QFETCH(bool, paged);
        QFETCH(qint64, announced);
        for (const QString& id : { QStringLiteral("a"), QStringLiteral("bad"), QStringLiteral("b") })
            runTask(m_db->upsertItem(DriveItemCompanionMapper::toCompanion(cachedChild(id))));
        // The second entry has the id of a cached child but a number as its name, so the service
        // still lists "bad" while the client cannot read it.
        const QJsonArray listed { itemJson(QStringLiteral("a"), QStringLiteral("A.txt")),
            entryWith(QStringLiteral("name"), 12), itemJson(QStringLiteral("b"), QStringLiteral("B.txt")) };
        f->service.on(
            "GET", kFolderChildren, paged ? FakeResponse::page(listed, 1, 200, announced) : FakeResponse::data(listed));
        FilesRepositoryImpl repository(*f->remote, f->clock, m_db.get(), nullptr);
        LocalDriveRepositoryImpl local(*m_db, repository, f->clock);

        runTask(local.hydrateFolder(QStringLiteral("d1"), QStringLiteral("folder")));

        // Shows that the refresh did ask the service, and that one page was enough.
        QCOMPARE(f->service.requestsTo("GET", kFolderChildren).size(), 1);
        QStringList kept;
        for (const auto& row : runTask(m_db->getChildren(QStringLiteral("d1"), QStringLiteral("folder"))))
            kept.append(row.id);
        // Sorted because the order of the rows is not under test; "b" comes before "bad".
        kept.sort();
        QCOMPARE(kept, (QStringList { "a", "b", "bad" }));
        // The cached name was "a". Without this check, a refresh that wrote nothing at all would
        // also keep the three rows and pass.
        QCOMPARE(runTask(m_db->findItem(QStringLiteral("a")))->name, QStringLiteral("A.txt"));
    }
};

KORVANE_TEST(UnreadableListingEntryTest)
#include "unreadable_listing_entry_test.moc"
