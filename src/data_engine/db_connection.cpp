#include "data_engine/db_connection.h"

#include "data_engine/account_tables.h"
#include "data_engine/data_engine_log.h"
#include "data_engine/table_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

namespace korvane {

namespace {
const QString kMirrorItemIndexSql
    = QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_mirror_item ON local_mirror_journal (item_id)");
const QString kMirrorFingerprintIndexSql
    = QStringLiteral("CREATE INDEX IF NOT EXISTS idx_local_mirror_fingerprint "
                     "ON local_mirror_journal (drive_id, local_size, local_mtime_ms)");
// A folder's listing and the walk that deletes a folder with its contents look items up
// by their parent.
const QString kTreeParentIndexName = QStringLiteral("idx_drive_items_parent");
const QString kTreeParentIndexSql
    = QStringLiteral("CREATE INDEX IF NOT EXISTS idx_drive_items_parent ON drive_items (parent_id)");
// The files SQLite keeps next to a database; a leftover journal would be replayed into
// the new file, so it leaves together with the damaged one.
constexpr std::array<const char*, 3> kSidecarSuffixes { "-journal", "-wal", "-shm" };
} // namespace

DbConnection::DbConnection(QString filePath)
    : m_filePath(std::move(filePath))
{
}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::setMigrationObserver(std::function<void(const QString&)> observer)
{
    m_migrationObserver = std::move(observer);
}

void DbConnection::setDamageHandler(std::function<void(const QString&)> handler)
{
    m_damageHandler = std::move(handler);
}

void DbConnection::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_busyTimeout = timeout;
}

void DbConnection::stopWaitingAt(std::chrono::steady_clock::time_point deadline)
{
    m_stopWaitingAt.store(deadline.time_since_epoch().count());
}

void DbConnection::setBusyObserver(std::function<void()> observer)
{
    m_busyObserver = std::move(observer);
}

void DbConnection::ensureOpen()
{
    if (m_db)
        return;
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Cannot create the folder of the database"));
    openFile();
    std::optional<QString> movedTo;
    try {
        if (!passesIntegrityCheck()) {
            close();
            movedTo = moveDamagedFileAside();
            openFile();
        }
        migrate();
        ensureTreeIndexes();
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (...) {
        close();
        throw;
    }
    m_committedChanges.clear();
    if (movedTo && m_damageHandler)
        m_damageHandler(*movedTo);
}

void DbConnection::openFile()
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_filePath).constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(rc, QStringLiteral("Cannot open the database: ") + message);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &DbConnection::onBusy, this);
    sqlite3_update_hook(m_db, &DbConnection::onUpdate, this);
}

// Reads every page once; runs before anything is written, so a damaged file is left
// exactly as it was found.
bool DbConnection::passesIntegrityCheck()
{
    try {
        Statement statement(m_db, compile(QStringLiteral("PRAGMA quick_check")), nullptr, true);
        return statement.step() && statement.columnText(0) == QLatin1String("ok");
    } catch (const DatabaseError& error) {
        const int primary = error.sqliteCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return false;
        throw;
    }
}

QString DbConnection::moveDamagedFileAside()
{
    const auto taken = [](const QString& candidate) {
        if (QFileInfo::exists(candidate))
            return true;
        return std::any_of(kSidecarSuffixes.begin(), kSidecarSuffixes.end(),
            [&](const char* suffix) { return QFileInfo::exists(candidate + QLatin1String(suffix)); });
    };
    QString target = m_filePath + QLatin1String(".damaged");
    for (int n = 2; taken(target); ++n)
        target = m_filePath + QLatin1String(".damaged-") + QString::number(n);
    // Sidecars first: a damaged file left in place is checked again at the next opening,
    // while a journal left behind would be replayed into the new database.
    for (const char* suffix : kSidecarSuffixes) {
        const QString sidecar = m_filePath + QLatin1String(suffix);
        if (QFileInfo::exists(sidecar) && !QFile::rename(sidecar, target + QLatin1String(suffix)))
            throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Cannot move the journal of a damaged database aside"));
    }
    if (!QFile::rename(m_filePath, target))
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Cannot move a damaged database aside"));
    qCWarning(lcDatabase).noquote() << "Base locale endommagée : déplacée vers" << target
                                    << "; une base vide la remplace";
    return target;
}

void DbConnection::close()
{
    if (!m_db)
        return;
    for (auto& cached : m_sqlCache)
        sqlite3_finalize(cached.statement);
    for (auto& cached : m_writeCache)
        sqlite3_finalize(cached.statement);
    m_sqlCache.clear();
    m_writeCache.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
}

int DbConnection::onBusy(void* self, int attempt)
{
    using namespace std::chrono;
    auto* connection = static_cast<DbConnection*>(self);
    const steady_clock::time_point now = steady_clock::now();
    if (attempt == 0)
        connection->m_busySince = now;
    if (connection->m_busyObserver)
        connection->m_busyObserver();
    const steady_clock::time_point stopAt { steady_clock::duration(connection->m_stopWaitingAt.load()) };
    const steady_clock::time_point giveUpAt = std::min(connection->m_busySince + connection->m_busyTimeout, stopAt);
    if (now >= giveUpAt)
        return 0;
    // Short sleeps first, as SQLite's own handler does, so a brief lock costs little.
    static constexpr std::array<int, 8> kStepsMs { 1, 2, 5, 10, 15, 20, 25, 50 };
    const milliseconds step { kStepsMs[std::size_t(std::min<int>(attempt, int(kStepsMs.size()) - 1))] };
    std::this_thread::sleep_for(std::min<steady_clock::duration>(step, giveUpAt - now));
    return 1;
}

void DbConnection::onUpdate(void* self, int, const char*, const char* table, long long)
{
    auto* connection = static_cast<DbConnection*>(self);
    const auto hit = std::find_if(connection->m_txChanges.begin(), connection->m_txChanges.end(),
        [&](const QByteArray& name) { return name == table; });
    if (hit == connection->m_txChanges.end())
        connection->m_txChanges.emplace_back(table);
    if (connection->m_depth == 0) {
        for (const QByteArray& name : connection->m_txChanges)
            connection->m_committedChanges.insert(QString::fromUtf8(name));
        connection->m_txChanges.clear();
    }
}

void DbConnection::markChanged(const QString& table)
{
    if (m_depth == 0)
        m_committedChanges.insert(table);
    else
        m_txChanges.push_back(table.toUtf8());
}

QSet<QString> DbConnection::takeCommittedChanges()
{
    return std::exchange(m_committedChanges, {});
}

void DbConnection::exec(const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(rc, message);
    }
}

void DbConnection::begin()
{
    if (m_depth == 0) {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_rollbackOnly = false;
        m_txChanges.clear();
    }
    ++m_depth;
}

void DbConnection::commit()
{
    if (--m_depth > 0)
        return;
    if (m_rollbackOnly) {
        m_depth = 1;
        rollback();
        throw DatabaseError(SQLITE_ABORT, QStringLiteral("A nested transaction failed; everything was rolled back"));
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        m_depth = 1;
        rollback();
        throw;
    }
    for (const QByteArray& name : m_txChanges)
        m_committedChanges.insert(QString::fromUtf8(name));
    m_txChanges.clear();
}

void DbConnection::rollback()
{
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_depth = 0;
    m_rollbackOnly = false;
    m_txChanges.clear();
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool DbConnection::keepIf(const std::function<bool()>& fn)
{
    static const QString begin = QStringLiteral("SAVEPOINT korvane_keep_if");
    static const QString undo = QStringLiteral("ROLLBACK TO korvane_keep_if");
    static const QString release = QStringLiteral("RELEASE korvane_keep_if");
    if (m_depth == 0)
        throw std::logic_error("A savepoint outside a transaction would commit on its own");
    execute(begin);
    bool kept = false;
    try {
        kept = fn();
    } catch (...) {
        // Best effort: a failure that ended the whole transaction took the savepoint with it.
        if (m_db && !sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK TO korvane_keep_if", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE korvane_keep_if", nullptr, nullptr, nullptr);
        }
        throw;
    }
    if (!kept)
        execute(undo);
    execute(release);
    return kept;
}

void DbConnection::isolated(const std::function<void()>& fn)
{
    static const QString begin = QStringLiteral("SAVEPOINT korvane_isolated");
    static const QString release = QStringLiteral("RELEASE korvane_isolated");
    if (m_depth == 0)
        throw std::logic_error("A savepoint outside a transaction would commit on its own");
    execute(begin);
    const int depth = m_depth;
    try {
        fn();
    } catch (...) {
        m_depth = depth;
        if (transactionStillOpen()) {
            sqlite3_exec(m_db, "ROLLBACK TO korvane_isolated", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE korvane_isolated", nullptr, nullptr, nullptr);
            // What a nested transaction of fn left to undo is undone with the savepoint.
            m_rollbackOnly = false;
        }
        throw;
    }
    execute(release);
}

bool DbConnection::transactionStillOpen() const
{
    return m_db && m_depth > 0 && !sqlite3_get_autocommit(m_db);
}

sqlite3_stmt* DbConnection::compile(const QString& sql)
{
    ensureOpen();
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc
        = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
    return statement;
}

Statement DbConnection::take(CachedStatement& cached, const QString& sql)
{
    // A statement still being stepped (a read inside a read) gets a private copy.
    if (cached.slot->inUse)
        return Statement(m_db, compile(sql), nullptr, true);
    if (!cached.statement)
        cached.statement = compile(sql);
    cached.slot->inUse = true;
    return Statement(m_db, cached.statement, cached.slot.get(), false);
}

Statement DbConnection::prepare(const QString& sql)
{
    ensureOpen();
    return take(m_sqlCache[sql], sql);
}

int DbConnection::execute(const QString& sql, const std::vector<SqlValue>& args)
{
    Statement statement = prepare(sql);
    statement.bindAll(args);
    return statement.execute();
}

void DbConnection::query(
    const QString& sql, const std::vector<SqlValue>& args, const std::function<void(Statement&)>& onRow)
{
    Statement statement = prepare(sql);
    statement.bindAll(args);
    while (statement.step())
        onRow(statement);
}

qint64 DbConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int DbConnection::changes() const
{
    return sqlite3_changes(m_db);
}

int DbConnection::userVersion()
{
    ensureOpen();
    Statement statement(m_db, compile(QStringLiteral("PRAGMA user_version")), nullptr, true);
    return statement.step() ? int(statement.columnInt64(0)) : 0;
}

QString DbConnection::writeSql(
    const TableSchema& schema, WriteKind kind, quint64 mask, const QStringList& conflictTarget)
{
    QStringList names;
    QStringList params;
    for (std::size_t i = 0; i < schema.columns.size(); ++i) {
        if (mask & (quint64(1) << i)) {
            names << quoteIdentifier(schema.columns[i].sqlName);
            params << QLatin1Char('?') + QString::number(names.size());
        }
    }
    const char* verb = kind == WriteKind::InsertOrReplace ? "INSERT OR REPLACE INTO "
        : kind == WriteKind::InsertOrIgnore               ? "INSERT OR IGNORE INTO "
                                                          : "INSERT INTO ";
    QString sql = QLatin1String(verb) + quoteIdentifier(schema.sqlName);
    if (names.isEmpty()) {
        sql += QLatin1String(" DEFAULT VALUES");
        return sql;
    }
    sql += QLatin1String(" (") + names.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
        + params.join(QLatin1String(", ")) + QLatin1Char(')');
    if (kind == WriteKind::Upsert) {
        QStringList target;
        if (conflictTarget.isEmpty()) {
            for (const char* key : schema.primaryKey)
                target << quoteIdentifier(key);
        } else {
            for (const QString& key : conflictTarget)
                target << quoteIdentifier(key.toLatin1().constData());
        }
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << names[i] + QLatin1String(" = ") + params[i];
        sql += QLatin1String(" ON CONFLICT(") + target.join(QLatin1String(", ")) + QLatin1String(") DO UPDATE SET ")
            + sets.join(QLatin1String(", "));
    }
    return sql;
}

Statement DbConnection::writeStatement(
    const TableSchema& schema, WriteKind kind, quint64 mask, const QStringList& conflictTarget)
{
    ensureOpen();
    if (!conflictTarget.isEmpty())
        return prepare(writeSql(schema, kind, mask, conflictTarget));
    const StatementKey key { &schema, kind, mask };
    CachedStatement& cached = m_writeCache[key];
    if (cached.statement && !cached.slot->inUse) {
        cached.slot->inUse = true;
        return Statement(m_db, cached.statement, cached.slot.get(), false);
    }
    auto sql = m_writeSql.constFind(key);
    if (sql == m_writeSql.constEnd())
        sql = m_writeSql.insert(key, writeSql(schema, kind, mask, conflictTarget));
    return take(cached, *sql);
}

// ---- schema ---------------------------------------------------------------------

void DbConnection::runMigrationStatement(const QString& sql)
{
    exec(sql);
    if (m_migrationObserver)
        m_migrationObserver(sql);
}

void DbConnection::migrate()
{
    const int stored = userVersion();
    if (stored == kSchemaVersion)
        return;
    // The whole create or upgrade and the version write commit together, so a crash
    // leaves the file at its old version or at the new one, never in between.
    transaction([&] {
        if (stored == 0)
            createAll();
        else if (stored < kSchemaVersion)
            upgrade(stored);
        runMigrationStatement(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    });
}

void DbConnection::createAll()
{
    for (const TableSchema* schema : allTableSchemas())
        runMigrationStatement(schema->createSql());
    // A new file gets the indexes an upgraded one has, so lookups cost the same on both.
    createMirrorIndexes();
    createAccountTables();
}

void DbConnection::createAccountTables()
{
    runMigrationStatement(account_tables::ownerTableSql());
    runMigrationStatement(account_tables::parkedTableSql());
}

void DbConnection::createMirrorIndexes()
{
    runMigrationStatement(kMirrorItemIndexSql);
    runMigrationStatement(kMirrorFingerprintIndexSql);
}

// Made on every opening rather than by a version step: a file that a build of this same
// version wrote without it gets it too, and no version change sends an older build down
// its "newer than me" path. An index changes nothing that an older build reads or
// writes (SQLite keeps it up to date for every build), so the file stays theirs too.
void DbConnection::ensureTreeIndexes()
{
    bool present = false;
    query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), { kTreeParentIndexName },
        [&](Statement&) { present = true; });
    // Looked up first so that an opening of a file that has it writes nothing.
    if (!present)
        runMigrationStatement(kTreeParentIndexSql);
}

void DbConnection::upgrade(int from)
{
    auto create = [&](const TableSchema& schema) { runMigrationStatement(schema.createSql()); };
    if (from < 2) {
        create(RemoteSnapshotRow::schema());
        create(ConflictRow::schema());
        create(UploadTaskRow::schema());
        create(DownloadTaskRow::schema());
        create(UploadSessionRow::schema());
        create(DownloadSessionRow::schema());
        create(CachedFileRow::schema());
    }
    if (from < 3)
        create(PinnedItemRow::schema());
    if (from < 4)
        create(HydrationStateRow::schema());
    if (from < 5) {
        create(LocalMirrorRow::schema());
        createMirrorIndexes();
    }
    if (from < 6)
        addColumnIfMissing(SyncJournalData::schema(), u"next_try_at");
    // The conflict mode chosen when a file was queued, so that a restart keeps it.
    if (from < 7)
        addColumnIfMissing(UploadTaskRow::schema(), u"on_conflict");
    // Which account the per-account tables hold, and the rows other accounts left. An
    // older file records no owner: its rows go to whoever signs in first.
    if (from < 8)
        createAccountTables();
}

// Guarded like the CREATE statements, so a file that already has the column (created
// with it by an earlier step, or written by a faulty earlier build) still upgrades.
void DbConnection::addColumnIfMissing(const TableSchema& schema, QStringView column)
{
    bool hasColumn = false;
    const QString table = QString::fromLatin1(schema.sqlName);
    query(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), { table, column.toString() },
        [&](Statement&) { hasColumn = true; });
    if (hasColumn)
        return;
    const ColumnInfo* info = schema.column(column);
    runMigrationStatement(
        QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN ").arg(table) + info->definitionSql());
}

} // namespace korvane
