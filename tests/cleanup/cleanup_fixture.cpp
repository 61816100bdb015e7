#include "cleanup_fixture.h"

#include "support/run_task.h"

#include <QFileInfo>
#include <functional>

namespace korvane::test {

QCoro::Task<> RecordingEngine::pause()
{
    calls << QStringLiteral("pause");
    paused = true;
    co_return;
}

QCoro::Task<> RecordingEngine::resume()
{
    calls << QStringLiteral("resume");
    paused = false;
    co_return;
}

QCoro::Task<> RecordingEngine::stop()
{
    calls << QStringLiteral("stop");
    paused = false;
    co_return;
}

QCoro::Task<> ListedSyncFolders::clearStoredPathForActiveAccount()
{
    calls << QStringLiteral("clearActive");
    stored.removeAll(current);
    co_return;
}

QCoro::Task<> ListedSyncFolders::clearAllStoredPaths()
{
    calls << QStringLiteral("clearAll");
    stored.clear();
    co_return;
}

QCoro::Task<bool> ScriptedConfirmation::confirmDiscard(UnsyncedLocalWork work)
{
    asked.append(work);
    if (engine)
        engineWasPaused.append(engine->isPaused());
    if (editWhileAsked) {
        std::function<int(DbConnection&)> edit = [](DbConnection& db) {
            return db.execute(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, op_type, created_at) "
                                             "VALUES ('late', 'd1', 'rename', 1)"));
        };
        co_await editWhileAsked->run<int>(std::move(edit));
    }
    co_return answer;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

DatabaseFixture::DatabaseFixture()
{
    database = std::make_unique<AppDatabase>(databasePath());
}

QString DatabaseFixture::cacheFile() const
{
    return paths.applicationSupportDir() + QStringLiteral("/download_cache/i1__a.txt");
}

void DatabaseFixture::execute(const QString& sql)
{
    std::function<int(DbConnection&)> statement = [sql](DbConnection& db) { return db.execute(sql); };
    runTask(database->run<int>(std::move(statement)));
}

void DatabaseFixture::seed(int pendingEdits, int queuedUploads)
{
    for (const char* id : { "i1", "i2", "i3" }) {
        execute(QStringLiteral("INSERT INTO drive_items (id, drive_id, name, kind, created_at, updated_at) "
                               "VALUES ('%1', 'd1', '%1.txt', 'file', 1, 1)")
                    .arg(QLatin1String(id)));
    }
    for (int i = 0; i < pendingEdits; ++i) {
        execute(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, item_id, op_type, created_at) "
                               "VALUES ('op%1', 'd1', 'i1', 'update_content', 1)")
                    .arg(i));
    }
    execute(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, op_type, state, created_at) "
                           "VALUES ('sent', 'd1', 'rename', 'done', 1)"));
    for (int i = 0; i < queuedUploads; ++i) {
        execute(QStringLiteral("INSERT INTO upload_queue (id, drive_id, parent_id, file_name, local_path, created_at) "
                               "VALUES ('u%1', 'd1', 'root', 'f.txt', '/tmp/f.txt', 1)")
                    .arg(i));
    }
    execute(QStringLiteral("INSERT INTO upload_queue (id, drive_id, parent_id, file_name, local_path, state, "
                           "created_at) VALUES ('up-done', 'd1', 'root', 'g.txt', '/tmp/g.txt', 'done', 1)"));
    execute(QStringLiteral("INSERT INTO sync_states (drive_id) VALUES ('d1')"));
    execute(QStringLiteral("INSERT INTO remote_snapshots (item_id, observed_at) VALUES ('i1', 1)"));
    execute(
        QStringLiteral("INSERT INTO conflict_records (item_id, kind, created_at) VALUES ('i1', 'update_update', 1)"));
    execute(QStringLiteral("INSERT INTO download_queue (id, drive_id, item_id, file_name, target_path, created_at) "
                           "VALUES ('dl1', 'd1', 'i1', 'a.txt', '', 1)"));
    execute(QStringLiteral("INSERT INTO upload_sessions_local (session_id, upload_id) VALUES ('s1', 'u0')"));
    execute(QStringLiteral("INSERT INTO download_sessions_local (item_id, tmp_path) VALUES ('i1', '/tmp/a.part')"));
    execute(QStringLiteral("INSERT INTO cached_files (item_id, path, last_access_at) VALUES ('i1', '%1', 1)")
                .arg(cacheFile()));
    execute(QStringLiteral("INSERT INTO pinned_items (item_id, drive_id, pinned_at) VALUES ('i2', 'd1', 1)"));
    execute(QStringLiteral("INSERT INTO hydration_states (item_id) VALUES ('i2')"));
    execute(QStringLiteral("INSERT INTO local_mirror_journal (drive_id, local_path, item_id, last_sync_at) "
                           "VALUES ('d1', 'C:\\Sync\\a.txt', 'i1', 1)"));
    writeFile(cacheFile());
    preferences.setString(LocalDataPurgeService::lastDriveIdKey, QStringLiteral("d1"));
}

qint64 DatabaseFixture::rowsIn(const QString& table)
{
    std::function<qint64(DbConnection&)> count = [table](DbConnection& db) {
        qint64 rows = 0;
        db.query(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table), {},
            [&rows](Statement& row) { rows = row.columnInt64(0); });
        return rows;
    };
    return runTask(database->run<qint64>(std::move(count)));
}

QHash<QString, qint64> DatabaseFixture::rowCounts()
{
    QHash<QString, qint64> counts;
    for (const QString& table : LocalDataPurgeService::purgedTables)
        counts.insert(table, rowsIn(table));
    counts.insert(QStringLiteral("local_mirror_journal"), rowsIn(QStringLiteral("local_mirror_journal")));
    return counts;
}

} // namespace korvane::test
