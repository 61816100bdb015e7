// Child process of the crash-safety test: stops in the middle of a schema upgrade, of
// a large batch or of a download's completion, says so on stdout, and waits to be
// killed.
#include "data_engine/db_connection.h"
#include "data_engine/download_task_store.h"
#include "data_engine/table_types.h"
#include "data_engine/upload_task_store.h"

#include "support/pause_for_kill.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <cstring>

using namespace korvane;

using korvane::test::pauseForKill;

// Takes the scenario in argv[1], the database path in argv[2] and, for a batch, an optional row
// count in argv[3]. Exit code 2 means missing or unknown arguments; 3 means the scenario ran
// through without being killed, so the parent can tell a missed stop from a bad call.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    DbConnection db(path);
    if (std::strcmp(argv[1], "upgrade") == 0) {
        // Stop right after the column is added, before the version is written.
        db.setMigrationObserver([](const QString& statement) {
            if (statement.contains(QLatin1String("ADD COLUMN")))
                pauseForKill();
        });
        // Opening runs the upgrade, so the observer has to be in place before this call.
        db.ensureOpen();
        return 3; // the upgrade was expected to stop
    }
    if (std::strcmp(argv[1], "batch") == 0) {
        db.ensureOpen();
        const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
        // All rows share one transaction, so a kill in the middle must leave none of them behind.
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
                db.upsert<DriveItemsTable>(DriveItemsCompanion::insert({
                    .id = QStringLiteral("batch-%1").arg(i),
                    .driveId = QStringLiteral("d1"),
                    .name = QStringLiteral("f%1").arg(i),
                    .kind = QStringLiteral("file"),
                    .createdAt = now,
                    .updatedAt = now,
                }));
                // Checked after the row is written: with the default 1000, the pause comes at i =
                // 500 with 501 rows written and not committed. A count of 0 never enters the loop
                // and ends with code 3.
                if (i == count / 2)
                    pauseForKill();
            }
        });
        return 3;
    }
    if (std::strcmp(argv[1], "transfers") == 0) {
        // An upload and a download running, the download's partial file recorded, and
        // its completion stopped before it commits.
        db.ensureOpen();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        for (const char* id : { "up-running", "up-queued" }) {
            UploadQueueCompanion task = UploadQueueCompanion::insert({ .id = QString::fromLatin1(id),
                .driveId = QStringLiteral("d1"),
                .parentId = QStringLiteral("p"),
                .fileName = QStringLiteral("f.bin"),
                .localPath = QStringLiteral("/tmp/f.bin"),
                .createdAt = now });
            db.insert<UploadQueueTable>(task);
        }
        // Only this upload is moved on; the other keeps the state its insert gave it, so the
        // database holds a started upload beside an untouched one.
        UploadTaskStore::setStateOn(db, QStringLiteral("up-running"), QStringLiteral("running"),
            QStringLiteral("earlier failure"), QStringLiteral("session-1"));
        const DownloadRequest request { QStringLiteral("d1"), QStringLiteral("i1"), QStringLiteral("a.txt"), 10 };
        const QString taskId = DownloadTaskStore::enqueueOn(db, request, now);
        DownloadTaskStore::setStateOn(db, taskId, DownloadState::Running);
        DownloadSessionsLocalCompanion session = DownloadSessionsLocalCompanion::insert(
            { .itemId = QStringLiteral("i1"), .tmpPath = QStringLiteral("/cache/a.txt.part") });
        session.etag = QStringLiteral("e1");
        session.bytesDone = 0;
        session.totalBytes = 10;
        db.upsert<DownloadSessionsLocalTable>(session);
        // Leaves the download part way, 6 of its 10 bytes, which is what should still be found
        // after the kill.
        DownloadTaskStore::persistProgressOn(db, taskId, QStringLiteral("i1"), 6);
        // The steps above are made outside this transaction, so killing the process inside it
        // undoes the completion alone.
        db.transaction([&] {
            DownloadTaskStore::completeOn(db,
                { .taskId = taskId,
                    .itemId = QStringLiteral("i1"),
                    .cachedPath = QStringLiteral("/cache/a.txt"),
                    .size = 10,
                    .etag = QStringLiteral("e1"),
                    .contentHash = std::nullopt },
                now);
            // Still inside the lambda: the completion has been written but the commit, which
            // follows the lambda's return, has not happened.
            pauseForKill();
        });
        return 3;
    }
    return 2;
}
