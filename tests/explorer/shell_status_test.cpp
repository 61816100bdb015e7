/*
 * Checks how rows of a local item database, mapping files and a shared-items list become the JSON
 * status file that Explorer reads, down to the exact bytes. A fixture builds these inputs in a
 * temporary folder; the provider maps item ids to statuses, the publisher writes them out, and the
 * service decides when to publish. Tests fill the fixture first and then make a publisher or
 * service over it, so the fixture has to outlive both. Time stays under the test's control:
 * delayed publications go to a scheduler fired by hand, and coroutines are run to their end with
 * runTask.
 */
#include "data_engine/app_database.h"
#include "data_engine/drive_tree_store.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/in_memory_preferences.h"
#include "services/explorer/shared_items_store.h"
#include "services/explorer/shell_status_provider.h"
#include "services/explorer/shell_status_publisher.h"
#include "services/explorer/shell_status_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace korvane::test {

namespace {

// The local database, the preferences and the folders of one machine, in a temporary
// folder; mapping files are written as the sync engine writes them.
struct StatusFixture {
    // Declared first so that it is destroyed last: the SQLite file lives in it, and the database
    // has to be closed before the folder is removed.
    QTemporaryDir dir;
    FakePlatformPaths paths { dir.path() };
    FakeEnvironment environment;
    InMemoryPreferences preferences;
    SharedItemsStore sharedItems { preferences };
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<DriveTreeStore> tree;

    // LOCALAPPDATA is pointed inside the temporary folder, so a publication lands there and not in
    // the real profile of whoever runs the tests.
    StatusFixture()
    {
        environment.set("LOCALAPPDATA", dir.filePath("local"));
        database = std::make_unique<AppDatabase>(dir.filePath("korvane_files.sqlite"));
        tree = std::make_unique<DriveTreeStore>(*database);
    }

    QString statusFile() const { return dir.filePath("local/Korvane/shell_status.json"); }

    QByteArray statusContent() const
    {
        QFile file(statusFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QString& path, const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // mappingMembers: the members of "mappings", as JSON text, in file order.
    void writeMappings(const QString& driveId, const QByteArray& mappingMembers) const
    {
        // The members are pasted in as text because a QJsonObject would sort the keys and drop
        // duplicates, while the tests depend on file order. For drive d1 the file is
        // sync_mappings_d1.json. The drive id is not escaped, so it must be plain text.
        writeFile(paths.applicationSupportDir() + "/sync_mappings_" + driveId + ".json",
            R"({"version":1,"driveId":")" + driveId.toUtf8() + R"(","mappings":{)" + mappingMembers + "}}");
    }

    // Writes by upsert, so calling it again with the same id changes the existing row; the service
    // tests use this to move an item from pending to synced.
    void putItem(const QString& id, const QString& syncStatus, bool localDirty = false)
    {
        auto row = DriveItemsCompanion::insert({ .id = id,
            .driveId = "d1",
            .name = id,
            .kind = "file",
            .createdAt = QDateTime::fromSecsSinceEpoch(1),
            .updatedAt = QDateTime::fromSecsSinceEpoch(2) });
        row.syncStatus = syncStatus;
        row.localDirty = localDirty;
        runTask(database->upsertItem(row));
    }

    void markShared(const QString& id)
    {
        DriveItem item;
        item.id = id;
        item.shared = true;
        QVERIFY(sharedItems.applyListing({ item }));
    }

    // The publisher works on the fixture's own environment object: a LOCALAPPDATA changed after
    // this call still takes effect at the next publication.
    std::unique_ptr<ShellStatusPublisher> makePublisher()
    {
        return std::make_unique<ShellStatusPublisher>(
            std::make_unique<ShellStatusProvider>(*tree, sharedItems), paths, environment);
    }
};

// Timers that fire when the test says so.
struct ManualScheduler {
    struct Pending {
        int delayMs;
        // Becomes null when the context object is destroyed, which lets fireAll skip a callback
        // whose owner is gone.
        QPointer<QObject> context;
        std::function<void()> fire;
    };
    std::vector<Pending> pending;

    // The returned function captures this, so the ManualScheduler must be declared before the
    // service that uses it.
    ShellStatusService::Scheduler scheduler()
    {
        return [this](int delayMs, QObject* context, std::function<void()> fire) {
            pending.push_back(Pending { delayMs, context, std::move(fire) });
        };
    }
    void fireAll()
    {
        // The list is taken out first because a callback may schedule again: pushing into the
        // vector being walked could invalidate the loop. Timers added meanwhile wait for the next
        // fireAll.
        std::vector<Pending> due = std::move(pending);
        pending.clear();
        for (Pending& timer : due) {
            if (timer.context)
                timer.fire();
        }
    }
};

// Global because qInstallMessageHandler takes a plain function pointer, which can carry no state;
// the test resets the count for each data row.
int g_localAppDataWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countLocalAppDataWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("LOCALAPPDATA"))
        ++g_localAppDataWarnings;
    g_previousHandler(type, context, message);
}

} // namespace

class ShellStatusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the precedence: error and conflict come first, then a dirty or pending item is
    // syncing, and sharing shows only on an item that is synced and not dirty.
    void statusOfOneItem_data()
    {
        QTest::addColumn<QString>("syncStatus");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("status");
        QTest::newRow("error") << "error" << true << true << "error";
        QTest::newRow("conflict") << "conflict" << false << false << "error";
        QTest::newRow("dirty synced") << "synced" << true << true << "syncing";
        QTest::newRow("pending") << "pending" << false << false << "syncing";
        QTest::newRow("pending shared stays syncing") << "pending" << false << true << "syncing";
        QTest::newRow("synced") << "synced" << false << false << "synced";
        QTest::newRow("synced shared") << "synced" << false << true << "shared";
        QTest::newRow("other text") << "inflight" << false << true << "unknown";
    }

    void statusOfOneItem()
    {
        QFETCH(QString, syncStatus);
        QFETCH(bool, dirty);
        QFETCH(bool, shared);
        QFETCH(QString, status);
        StatusFixture f;
        f.putItem("i1", syncStatus, dirty);
        if (shared)
            f.markShared("i1");
        ShellStatusProvider provider(*f.tree, f.sharedItems);
        // The second path maps to an id without a row; it still gets an entry, unknown, rather
        // than being dropped.
        const QHash<QString, ShellFileStatus> statuses
            = runTask(provider.snapshot({ { "C:\\Sync\\a", "i1" }, { "C:\\Sync\\b", "not-in-db" } }));
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(shellFileStatusName(statuses.value("C:\\Sync\\a")), status);
        QCOMPARE(statuses.value("C:\\Sync\\b"), ShellFileStatus::unknown);
    }

    void theFileHoldsExactlyTheKnownStatuses()
    {
        StatusFixture f;
        f.putItem("a", "synced");
        f.putItem("b", "pending");
        f.putItem("c", "synced");
        f.putItem("e", "error");
        f.putItem("x", "synced", true);
        f.markShared("c");
        // Read in name order; a path met again takes the later item id in its first place.
        f.writeMappings("d1",
            R"("C:\\Sync\\b.txt":"b","C:\\Sync\\a.txt":"a","C:\\Sync\\été.txt":"c","C:\\Sync\\gone":"d",)"
            R"("C:\\Sync\\n":7,"C:\\Sync\\later":"a")");
        // Moves C:\Sync\later from item a to item e: the output shows error, in the place d1 gave
        // it, ahead of D:\x.
        f.writeMappings("d2", R"("C:\\Sync\\later":"e","D:\\x":"x")");
        // From here on, files that must add nothing: cut-off JSON, mappings as an array, a .tmp
        // suffix, another name, a subfolder. Item a exists and is synced, so reading one of the
        // last three by mistake would show as an extra entry.
        f.writeFile(f.paths.applicationSupportDir() + "/sync_mappings_bad.json", "{\"mappings\":");
        f.writeFile(f.paths.applicationSupportDir() + "/sync_mappings_list.json", R"({"mappings":["C:\\y"]})");
        f.writeFile(f.paths.applicationSupportDir() + "/sync_mappings_d3.json.tmp", R"({"mappings":{"C:\\t":"a"}})");
        f.writeFile(f.paths.applicationSupportDir() + "/other.json", R"({"mappings":{"C:\\o":"a"}})");
        f.writeFile(f.paths.applicationSupportDir() + "/sub/sync_mappings_d4.json", R"({"mappings":{"C:\\s":"a"}})");

        auto publisher = f.makePublisher();
        QVERIFY(runTask(publisher->publishSnapshot()));
        // C:\Sync\gone has no row and would be unknown, and C:\Sync\n maps to a number; both are
        // left out. Item x is synced but dirty, hence syncing.
        QCOMPARE(f.statusContent(),
            QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\b.txt":"syncing","C:\\Sync\\a.txt":"synced",)"
                       R"("C:\\Sync\\été.txt":"shared","C:\\Sync\\later":"error","D:\\x":"syncing"}})"));
    }

    void withoutMappingsNothingIsWritten()
    {
        StatusFixture f;
        auto publisher = f.makePublisher();
        QVERIFY(!runTask(publisher->publishSnapshot())); // no application-support folder
        QVERIFY(!QFileInfo::exists(f.statusFile()));

        // With no mapping file the publisher leaves an earlier status file as it was instead of
        // emptying it.
        f.writeFile(f.statusFile(), "earlier");
        QVERIFY(QDir().mkpath(f.paths.applicationSupportDir()));
        QVERIFY(!runTask(publisher->publishSnapshot()));
        QCOMPARE(f.statusContent(), QByteArray("earlier"));
    }

    // Explorer reads the file whenever it likes: it must see the old file or the new one,
    // never a part of either.
    void theFileIsReplacedWhole()
    {
        StatusFixture f;
        f.putItem("a", "synced");
        f.writeMappings("d1", R"("C:\\Sync\\a":"a")");
        f.writeFile(f.statusFile(), "old status, still complete");
        // Opened before the publication: writing into the same file in place would change what
        // this handle reads, replacing the file does not.
        QFile reader(f.statusFile());
        QVERIFY(reader.open(QIODevice::ReadOnly));

        auto publisher = f.makePublisher();
        QVERIFY(runTask(publisher->publishSnapshot()));
        QCOMPARE(reader.readAll(), QByteArray("old status, still complete"));
        QCOMPARE(f.statusContent(), QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a":"synced"}})"));
        // Hidden files are listed too, so a temporary file left behind would show.
        QCOMPARE(QDir(QFileInfo(f.statusFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "shell_status.json" });

        // A folder that cannot be made: nothing written, no error escapes.
        f.environment.set("LOCALAPPDATA", f.dir.filePath("blocked"));
        // A plain file named Korvane keeps the folder from being created.
        f.writeFile(f.dir.filePath("blocked/Korvane"), "a file where the folder should be");
        QVERIFY(!runTask(publisher->publishSnapshot()));
    }

    void withoutLocalAppDataNothingLandsInTheWorkingFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << "" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("relative") << "AppData/Local" << true;
    }

    void withoutLocalAppDataNothingLandsInTheWorkingFolder()
    {
        QFETCH(QString, value);
        QFETCH(bool, set);
        StatusFixture f;
        f.putItem("a", "synced");
        f.writeMappings("d1", R"("C:\\Sync\\a":"a")");
        if (set)
            f.environment.set("LOCALAPPDATA", value);
        else
            f.environment.unset("LOCALAPPDATA");
        // A relative or missing base could resolve against the current folder, so an empty one is
        // made current and inspected afterwards.
        QTemporaryDir workingFolder;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingFolder.path()));
        g_localAppDataWarnings = 0;
        g_previousHandler = qInstallMessageHandler(countLocalAppDataWarnings);

        auto publisher = f.makePublisher();
        const bool first = runTask(publisher->publishSnapshot());
        const bool second = runTask(publisher->publishSnapshot());

        // The handler and the folder are restored before the checks, because a failing QVERIFY or
        // QCOMPARE returns from the function at once.
        qInstallMessageHandler(g_previousHandler);
        QDir::setCurrent(previous);
        QVERIFY(!first && !second);
        // Two publications, one warning: the publisher reports the problem once.
        QCOMPARE(g_localAppDataWarnings, 1);
        QCOMPARE(QDir(workingFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A publication asked for while one runs is not lost and does not write beside it:
    // the running one starts over and writes the newest statuses.
    void overlappingPublicationsEndWithTheNewest()
    {
        StatusFixture f;
        f.putItem("a", "synced");
        f.putItem("b", "pending");
        f.writeMappings("d1", R"("C:\\Sync\\a":"a")");
        auto publisher = f.makePublisher();

        QCoro::Task<bool> first = publisher->publishSnapshot(); // waits for the database
        // Item b becomes mapped only after the first publication has begun, so its presence in the
        // file shows that the work was redone.
        f.writeMappings("d1", R"("C:\\Sync\\a":"a","C:\\Sync\\b":"b")");
        // The second call returns false since it writes nothing itself; the first one returns true
        // for both.
        QCOMPARE(runTask(publisher->publishSnapshot()), false);
        QVERIFY(runTask(std::move(first)));
        QCOMPARE(f.statusContent(),
            QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a":"synced","C:\\Sync\\b":"syncing"}})"));
    }

    void startPublishesOnceAndWorksWithoutASyncSource()
    {
        StatusFixture f;
        f.putItem("a", "synced");
        f.writeMappings("d1", R"("C:\\Sync\\a":"a")");
        ManualScheduler timers;
        ShellStatusService service(f.makePublisher(), nullptr, ShellStatusService::defaultDelay, timers.scheduler());
        runTask(service.start());
        QCOMPARE(f.statusContent(), QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a":"synced"}})"));
        // Removing the file makes a second publication visible: a repeated start must not bring it
        // back.
        QFile::remove(f.statusFile());
        runTask(service.start());
        QVERIFY(!QFileInfo::exists(f.statusFile()));
        QVERIFY(timers.pending.empty());
    }

    // Arriving at idle or error from another mode asks for a publication; syncing, offline and a
    // repeated idle do not. In the row of five modes there are three such arrivals, and one timer
    // serves them.
    void publicationsFollowTheSyncMode_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<bool>("scheduled");
        const int idle = int(SyncMode::idle), syncing = int(SyncMode::syncing), error = int(SyncMode::error),
                  offline = int(SyncMode::offline);
        QTest::newRow("syncing then idle") << QList<int> { syncing, idle } << true;
        QTest::newRow("error then idle, merged") << QList<int> { error, idle } << true;
        QTest::newRow("idle, error, idle, syncing, error: merged")
            << QList<int> { idle, error, idle, syncing, error } << true;
        QTest::newRow("offline then idle") << QList<int> { offline, idle } << true;
        QTest::newRow("idle again and again") << QList<int> { idle, idle, idle } << false;
        QTest::newRow("syncing only") << QList<int> { syncing, syncing } << false;
        QTest::newRow("offline only") << QList<int> { offline } << false;
    }

    void publicationsFollowTheSyncMode()
    {
        QFETCH(QList<int>, modes);
        QFETCH(bool, scheduled);
        StatusFixture f;
        f.putItem("a", "pending");
        f.writeMappings("d1", R"("C:\\Sync\\a":"a")");
        SyncStatusSource source;
        ManualScheduler timers;
        ShellStatusService service(f.makePublisher(), &source, ShellStatusService::defaultDelay, timers.scheduler());
        runTask(service.start());
        QCOMPARE(f.statusContent(), QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a":"syncing"}})"));

        f.putItem("a", "synced");
        for (const int mode : modes)
            Q_EMIT source.statusChanged(SyncMode(mode));
        QCOMPARE(timers.pending.size(), scheduled ? size_t(1) : size_t(0));
        if (!scheduled)
            return;
        QCOMPARE(timers.pending.front().delayMs, 5000);
        // The database row already says synced, but the file keeps the old status until the timer
        // fires.
        QCOMPARE(f.statusContent(), QByteArray(R"({"version":1,"statuses":{"C:\\Sync\\a":"syncing"}})"));
        timers.fireAll();
        // The publication may finish after fireAll returns, so the test waits for its result. The
        // old text, syncing, does not contain synced.
        QVERIFY(waitUntil([&f] { return f.statusContent().contains("synced"); }));

        // The next change after the delay starts a new one.
        f.putItem("a", "error");
        Q_EMIT source.statusChanged(SyncMode::syncing);
        Q_EMIT source.statusChanged(SyncMode::error);
        // fireAll emptied the list, so this one is a new timer.
        QCOMPARE(timers.pending.size(), size_t(1));
        timers.fireAll();
        QVERIFY(waitUntil([&f] { return f.statusContent().contains("error"); }));
    }
};

KORVANE_TEST(ShellStatusTest)

} // namespace korvane::test

#include "shell_status_test.moc"
