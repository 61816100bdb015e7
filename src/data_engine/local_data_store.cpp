/*
 * Counts the local work not sent yet and empties the tables that hold the user's data. unsentWork
 * and emptyAll use the same count, so figures obtained earlier can be compared with those taken
 * again inside the emptying transaction. The deletes follow the list in emptiedTables.
 */
#include "data_engine/local_data_store.h"

#include "data_engine/app_database.h"

#include <utility>

namespace korvane {

namespace {

qint64 countLocalRowsOn(DbConnection& db, const QString& sql)
{
    // COUNT(*) answers exactly one row, so the callback runs once and count holds its single
    // column.
    qint64 count = 0;
    db.query(sql, {}, [&count](Statement& row) { count = row.columnInt64(0); });
    return count;
}

// Counted with what other accounts left aside: the purge empties their rows too.
UnsentLocalWorkCounts unsentWorkOn(DbConnection& db)
{
    UnsentLocalWorkCounts work;
    // Every state other than the two final ones counts, failed and conflict included. Parked rows
    // keep the original row as JSON, so their state is extracted from it. Two pending entries, one
    // done and one parked as failed give 3.
    work.unpushedEdits = countLocalRowsOn(
        db, QStringLiteral("SELECT COUNT(*) FROM \"sync_journal\" WHERE \"state\" NOT IN ('done', 'canceled')"))
        + countLocalRowsOn(db,
            QStringLiteral("SELECT COUNT(*) FROM \"parked_rows\" WHERE \"table_name\" = 'sync_journal' "
                           "AND json_extract(\"data\", '$.state') NOT IN ('done', 'canceled')"));
    work.queuedUploads = countLocalRowsOn(
        db, QStringLiteral("SELECT COUNT(*) FROM \"upload_queue\" WHERE \"state\" NOT IN ('done', 'canceled')"))
        + countLocalRowsOn(db,
            QStringLiteral("SELECT COUNT(*) FROM \"parked_rows\" WHERE \"table_name\" = 'upload_queue' "
                           "AND json_extract(\"data\", '$.state') NOT IN ('done', 'canceled')"));
    return work;
}

} // namespace

LocalDataStore::LocalDataStore(AppDatabase& database)
    : m_database(database)
{
}

const QStringList& LocalDataStore::emptiedTables()
{
    // emptyAll touches these tables and no others, so a new table with user data has to be added
    // here or its rows survive.
    static const QStringList tables = {
        QStringLiteral("drive_items"),
        QStringLiteral("sync_states"),
        QStringLiteral("sync_journal"),
        QStringLiteral("remote_snapshots"),
        QStringLiteral("conflict_records"),
        QStringLiteral("upload_queue"),
        QStringLiteral("download_queue"),
        QStringLiteral("upload_sessions_local"),
        QStringLiteral("download_sessions_local"),
        QStringLiteral("cached_files"),
        QStringLiteral("pinned_items"),
        QStringLiteral("hydration_states"),
        // What other accounts signed in here left aside.
        QStringLiteral("parked_rows"),
    };
    return tables;
}

const QString& LocalDataStore::filePath() const
{
    return m_database.filePath();
}

QCoro::Task<UnsentLocalWorkCounts> LocalDataStore::unsentWork()
{
    return m_database.run<UnsentLocalWorkCounts>([](DbConnection& db) { return unsentWorkOn(db); });
}

QCoro::Task<std::optional<qint64>> LocalDataStore::emptyAll(
    std::function<bool(const UnsentLocalWorkCounts&)> stillAgreed)
{
    return m_database.transaction<std::optional<qint64>>(
        [stillAgreed = std::move(stillAgreed)](DbConnection& db) -> std::optional<qint64> {
            // The question is asked inside the transaction, on counts no other write can change
            // before the deletes. The callback therefore must not wait for another job on this
            // database.
            if (!stillAgreed(unsentWorkOn(db)))
                return std::nullopt;
            qint64 total = 0;
            // The names come from the list above, never from outside.
            for (const QString& table : emptiedTables()) {
                // A table name cannot be bound as a value, so it is put into the text, quoted as
                // an identifier.
                total += db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
                // Emptying a whole table skips SQLite's row hooks: tell live queries ourselves.
                db.markChanged(table);
            }
            // The sum covers all the tables, parked rows included, so it can exceed the number of
            // items the user had.
            return total;
        });
}

} // namespace korvane
