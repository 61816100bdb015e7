/*
 * Checks that ScannedItemResolver turns item ids into readable paths and lists the infected or
 * blocked files of one drive. Before each test init() opens a fresh SQLite file, builds the stores
 * and the resolver on it and seeds a small folder tree; cleanup() takes them down in reverse.
 * Items are written through m_cache and read back through m_resolver, so every answer passes
 * through the database.
 */
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/local_drive_repository_impl.h"
#include "features/admin/application/scanned_item_resolver.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/unused_files_repository.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// The defaults describe a clean file on drive d1, so a call spells out only what differs. A parent
// of nullopt makes the item the root of its drive.
DriveItem cached(const QString& id, const std::optional<QString>& parent, const QString& name, bool folder = false,
    ScanStatus scan = ScanStatus::Clean, DlpStatus dlp = DlpStatus::Clean, const QString& drive = QStringLiteral("d1"))
{
    DriveItem item;
    item.id = id;
    item.driveId = drive;
    item.name = name;
    item.parentId = parent;
    item.kind = folder ? ItemKind::Folder : ItemKind::File;
    item.createdAt = QDateTime::fromSecsSinceEpoch(1000);
    item.updatedAt = QDateTime::fromSecsSinceEpoch(2000);
    item.scanStatus = scan;
    item.dlpStatus = dlp;
    return item;
}

} // namespace

// The scan and data-loss answers carry item ids; the administrator reads names and
// folders, taken from the cached tree of a real database file.
class ScannedItemNamesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    korvane::test::UnusedFilesRepository m_files;
    ManualClock m_clock;
    std::unique_ptr<LocalDriveRepositoryImpl> m_cache;
    std::unique_ptr<DriveTreeStore> m_tree;
    std::unique_ptr<ScannedItemResolver> m_resolver;

    void put(const DriveItem& item) { runTask(m_cache->upsertItem(item)); }

private Q_SLOTS:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
        // init() runs for each data row, and the four rows of resolve() share one function name.
        // Without the removal a row would start on the file left by the row before it.
        QFile::remove(path);
        m_db = std::make_unique<AppDatabase>(path);
        m_cache = std::make_unique<LocalDriveRepositoryImpl>(*m_db, m_files, m_clock);
        m_tree = std::make_unique<DriveTreeStore>(*m_db);
        m_resolver = std::make_unique<ScannedItemResolver>(*m_cache, *m_tree);
        // The root's own name never shows in a path: "secret", which lies directly under it, reads
        // "secret.docx" and not "Acme / secret.docx".
        put(cached("root", std::nullopt, "Acme", true));
        put(cached("arch", QStringLiteral("root"), "Archives", true));
        put(cached("y24", QStringLiteral("arch"), "2024", true));
        put(cached("bad", QStringLiteral("y24"), "facture-suspecte.txt", false, ScanStatus::Infected));
        put(cached("secret", QStringLiteral("root"), "secret.docx", false, ScanStatus::Clean, DlpStatus::Blocked));
        put(cached("fine", QStringLiteral("arch"), "ok.txt"));
        put(cached("flagged", QStringLiteral("arch"), "iban.txt", false, ScanStatus::Clean, DlpStatus::Flagged));
        // A folder is not a scanned file; another drive's file is not this drive's.
        put(cached("odd", QStringLiteral("root"), "Dossier", true, ScanStatus::Infected));
        put(cached("other", QStringLiteral("root2"), "ailleurs.exe", false, ScanStatus::Infected, DlpStatus::Clean,
            QStringLiteral("d2")));
    }
    void cleanup()
    {
        // The resolver was built on the cache and the tree, and both of those on the database, so
        // they are released in that order and the database goes last.
        m_resolver.reset();
        m_tree.reset();
        m_cache.reset();
        m_db.reset();
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("path"); // empty: unknown
        QTest::addColumn<QString>("folderId");
        // The path follows the parents from y24 to arch and leaves out the root, while the folder
        // id is that of the direct parent.
        QTest::newRow("deep file") << "bad" << "Archives / 2024 / facture-suspecte.txt" << "y24";
        QTest::newRow("at the root") << "secret" << "secret.docx" << "root";
        QTest::newRow("never cached") << "d-alice-4242" << "" << "";
        QTest::newRow("empty id") << "" << "" << "";
    }
    void resolve()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, path);
        QFETCH(QString, folderId);
        const std::optional<ScannedItemPlace> place = runTask(m_resolver->resolve(itemId));
        // An empty path in the row means that no place is expected, for an id never cached as well
        // as for an empty one. There is then nothing more to compare.
        QCOMPARE(place.has_value(), !path.isEmpty());
        if (!place)
            return;
        QCOMPARE(place->displayPath(), path);
        QCOMPARE(place->folderId.value_or(QString()), folderId);
        // The folder the browser opens is the cached folder itself.
        QVERIFY(place->folder);
        QCOMPARE(place->folder->id, folderId);
    }

    // The drive's infected or blocked files, by path; clean, flagged, folders and other
    // drives left out.
    void blockedFilesOfOneDrive()
    {
        const QList<ScannedItemPlace> places = runTask(m_resolver->blockedFiles(QStringLiteral("d1")));
        QStringList paths;
        for (const ScannedItemPlace& place : places)
            paths.append(place.displayPath());
        // Two of the nine seeded items qualify: "bad" is infected and "secret" is blocked.
        // "flagged" shows that a DLP flag alone is not enough.
        QCOMPARE(paths, (QStringList { "Archives / 2024 / facture-suspecte.txt", "secret.docx" }));
        QCOMPARE(places.first().scanStatus, ScanStatus::Infected);
        QCOMPARE(places.last().dlpStatus, DlpStatus::Blocked);

        // Released: the next pull records it clean, and it leaves the list.
        runTask(m_cache->recordSecurityState(QStringLiteral("bad"), ScanStatus::Clean, DlpStatus::Clean));
        // "secret" is the one that remains, as its blocked state was not touched.
        QCOMPARE(runTask(m_resolver->blockedFiles(QStringLiteral("d1"))).size(), 1);
    }

    // A damaged cache whose folders point at each other still names the file.
    void aParentLoopEnds()
    {
        // From "lost" the walk goes to loopA, then loopB, whose parent is loopA again. It has to
        // stop there or the task would never finish. Neither folder is a root, so both names
        // appear: "B / A / perdu.txt".
        put(cached("loopA", QStringLiteral("loopB"), "A", true));
        put(cached("loopB", QStringLiteral("loopA"), "B", true));
        put(cached("lost", QStringLiteral("loopA"), "perdu.txt", false, ScanStatus::Infected));
        const std::optional<ScannedItemPlace> place = runTask(m_resolver->resolve(QStringLiteral("lost")));
        QVERIFY(place);
        QCOMPARE(place->displayPath(), QStringLiteral("B / A / perdu.txt"));
    }
};

KORVANE_TEST(ScannedItemNamesTest)
#include "scanned_item_names_test.moc"
