/*
 * Builds database files as they stood at schema versions 1, 5 and 7, and gives tests direct SQLite
 * access to any database file. Errors in opening, exec() or preparing a query end the test program
 * through qFatal(), so callers need no checks; tryExec() is the way to observe a failing
 * statement. The lookups for tables, indexes and columns all go through column(), which returns
 * the first column as text. Each builder sets user_version last, once its schema is in place.
 */
#include "database_fixture.h"

#include "data_engine/table_types.h"

#include <QtTest/QTest>
#include <sqlite3.h>

namespace korvane::test {

RawDb::RawDb(const QString& path)
{
    // sqlite3_open() creates the database when the path does not exist, which is how the builders
    // below start a new file.
    if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
}

RawDb::~RawDb()
{
    // The query methods finalize their statements before returning, so none is left to keep the
    // connection from closing. A transaction still open is rolled back.
    sqlite3_close(m_db);
}

QString RawDb::tryExec(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return {};
    // The message is allocated by SQLite, so it is copied into the QString before sqlite3_free()
    // releases it.
    const QString text = QString::fromUtf8(error);
    sqlite3_free(error);
    return text;
}

void RawDb::exec(const QString& sql)
{
    const QString error = tryExec(sql);
    if (!error.isEmpty())
        qFatal("SQL failed: %s: %s", qPrintable(sql), qPrintable(error));
}

// Collects the first column of every row as text, whatever its stored type; other columns are
// ignored. Only the first statement in the SQL is compiled, unlike in exec(), which runs them all.
QStringList RawDb::column(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("SQL failed: %s: %s", qPrintable(sql), sqlite3_errmsg(m_db));
    QStringList values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // A NULL column comes back as a null pointer. It becomes "<null>" so that it stays
        // distinct from an empty text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
    }
    sqlite3_finalize(statement);
    return values;
}

QStringList RawDb::queryPlan(const QString& sql)
{
    const QString explain = QStringLiteral("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, explain.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("SQL failed: %s: %s", qPrintable(explain), sqlite3_errmsg(m_db));
    QStringList steps;
    // The readable description of a step is in column 3 of the plan, so column(), which reads
    // column 0, cannot serve here.
    while (sqlite3_step(statement) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return steps;
}

// Parses the first value as a number: "15" gives 15, and no row gives -1. A NULL or non-numeric
// text gives 0.
qint64 RawDb::scalar(const QString& sql)
{
    const QStringList values = column(sql);
    return values.isEmpty() ? -1 : values.first().toLongLong();
}

QStringList RawDb::tables()
{
    // Leaves out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT brings.
    // Ordering by rowid lists tables as they were created, the order the crash test compares
    // against.
    return column(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
}

QStringList RawDb::indexes()
{
    return column(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
}

QStringList RawDb::columnsOf(const QString& table)
{
    return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

// The version 1 schema is spelled out and must stay frozen: following later changes to the
// declarations would make upgrade tests start from a file that version 1 never produced.
static const char* kDriveItemsV1
    = "CREATE TABLE drive_items (id TEXT NOT NULL, drive_id TEXT NOT NULL, parent_id TEXT NULL, name TEXT NOT NULL, "
      "kind TEXT NOT NULL, size_bytes INTEGER NOT NULL DEFAULT 0, mime_type TEXT NULL, content_hash TEXT NULL, "
      "current_version INTEGER NOT NULL DEFAULT 1, scan_status TEXT NULL, dlp_status TEXT NULL, "
      "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, remote_seq INTEGER NULL, "
      "sync_status TEXT NOT NULL DEFAULT 'synced', "
      "local_dirty INTEGER NOT NULL DEFAULT 0 CHECK (local_dirty IN (0, 1)), "
      "is_trashed INTEGER NOT NULL DEFAULT 0 CHECK (is_trashed IN (0, 1)), PRIMARY KEY (id))";
static const char* kSyncStatesV1
    = "CREATE TABLE sync_states (drive_id TEXT NOT NULL, delta_cursor INTEGER NOT NULL DEFAULT 0, "
      "snapshot_complete INTEGER NOT NULL DEFAULT 0 CHECK (snapshot_complete IN (0, 1)), last_sync_at INTEGER NULL, "
      "phase TEXT NOT NULL DEFAULT 'init', PRIMARY KEY (drive_id))";
static const char* kSyncJournalV1
    = "CREATE TABLE sync_journal (seq INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, op_id TEXT NOT NULL, "
      "drive_id TEXT NOT NULL, item_id TEXT NULL, op_type TEXT NOT NULL, payload TEXT NOT NULL DEFAULT '{}', "
      "state TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, "
      "last_error TEXT NULL)";

// Needs a path without these tables, as a second CREATE TABLE would fail and abort. The two rows
// name only some columns, so the defaults fill the rest: the journal entry gets state 'pending'
// and 0 attempts.
void createVersion1(const QString& path)
{
    RawDb db(path);
    db.exec(QString::fromLatin1(kDriveItemsV1));
    db.exec(QString::fromLatin1(kSyncStatesV1));
    db.exec(QString::fromLatin1(kSyncJournalV1));
    db.exec(QStringLiteral("INSERT INTO drive_items (id, drive_id, name, kind, created_at, updated_at) "
                           "VALUES ('i1', 'd1', 'Old', 'file', 100, 200)"));
    db.exec(QStringLiteral("INSERT INTO sync_journal (op_id, drive_id, op_type, created_at) "
                           "VALUES ('op1', 'd1', 'rename', 300)"));
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
}

void createVersion5(const QString& path)
{
    createVersion1(path);
    RawDb db(path);
    db.exec(QStringLiteral(
        "CREATE TABLE remote_snapshots (item_id TEXT NOT NULL, remote_etag TEXT NULL, remote_seq INTEGER NULL, "
        "remote_parent_id TEXT NULL, remote_name TEXT NULL, observed_at INTEGER NOT NULL, PRIMARY KEY (item_id))"));
    db.exec(QStringLiteral(
        "CREATE TABLE conflict_records (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, item_id TEXT NOT NULL, "
        "kind TEXT NOT NULL, local_journal_seq INTEGER NULL, remote_seq INTEGER NULL, "
        "resolution TEXT NOT NULL DEFAULT 'pending', created_at INTEGER NOT NULL, resolved_at INTEGER NULL)"));
    // These seven tables exist by name only. With the three of version 1, the two above and
    // local_mirror_journal below, the file has 3 + 2 + 7 + 1 = 13 tables.
    for (const char* table : { "upload_queue", "download_queue", "upload_sessions_local", "download_sessions_local",
             "cached_files", "pinned_items", "hydration_states" })
        db.exec(QStringLiteral("CREATE TABLE %1 (placeholder TEXT)").arg(QLatin1String(table)));
    db.exec(QStringLiteral(
        "CREATE TABLE local_mirror_journal (drive_id TEXT NOT NULL, local_path TEXT NOT NULL, item_id TEXT NOT NULL, "
        "item_type TEXT NOT NULL DEFAULT 'file', local_size INTEGER NOT NULL DEFAULT 0, "
        "local_mtime_ms INTEGER NOT NULL DEFAULT 0, server_content_hash TEXT NULL, "
        "baseline_verified INTEGER NOT NULL DEFAULT 1 CHECK (baseline_verified IN (0, 1)), "
        "last_sync_at INTEGER NOT NULL, PRIMARY KEY (drive_id, local_path))"));
    db.exec(QStringLiteral("CREATE INDEX idx_local_mirror_item ON local_mirror_journal (item_id)"));
    db.exec(QStringLiteral(
        "CREATE INDEX idx_local_mirror_fingerprint ON local_mirror_journal (drive_id, local_size, local_mtime_ms)"));
    db.exec(QStringLiteral("PRAGMA user_version = 5"));
}

// Takes its SQL from the current declarations, so unlike the older fixtures it changes whenever a
// table declaration does. It inserts no rows.
void createVersion7(const QString& path)
{
    RawDb db(path);
    for (const TableSchema* schema : allTableSchemas())
        db.exec(schema->createSql());
    db.exec(QStringLiteral("PRAGMA user_version = 7"));
}

} // namespace korvane::test
