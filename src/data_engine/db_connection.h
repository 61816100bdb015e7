#pragma once

#include "data_engine/database_error.h"
#include "data_engine/sql_value.h"
#include "data_engine/statement.h"
#include "data_engine/table_description.h"
#include "data_engine/table_schema.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace korvane {

enum class InsertMode { Insert, InsertOrReplace, InsertOrIgnore };

// The one SQLite connection of a database object. It lives on the database's worker
// thread and is used only there: every method runs synchronously on that thread.
// Prepared statements are cached by their SQL; writes are typed by table and every
// value is bound, never written into the SQL text.
class DbConnection {
public:
    static constexpr int kSchemaVersion = 8;
    // Another object on the same file (the background sync task's) may hold the write
    // lock for a moment; a statement waits this long for it before failing as busy.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout { 5000 };

    explicit DbConnection(QString filePath);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the file (creating its folder), brings the schema to the current version
    // and turns foreign keys on. Does nothing when already open. A file that fails the
    // quick integrity check is never written into: it is moved aside (see
    // setDamageHandler) and a new, empty database takes its place.
    void ensureOpen();
    bool isOpen() const { return m_db != nullptr; }
    void close();
    const QString& filePath() const { return m_filePath; }

    // Called after each statement of a schema upgrade (test hook for crash safety).
    void setMigrationObserver(std::function<void(const QString& statement)> observer);
    // Called, once the new database is open, with the path a damaged file was moved to.
    void setDamageHandler(std::function<void(const QString& movedTo)> handler);

    void setBusyTimeout(std::chrono::milliseconds timeout);
    // Thread-safe. No lock wait goes on past the deadline: used when shutting down, so a
    // file locked by another process cannot hold the caller.
    void stopWaitingAt(std::chrono::steady_clock::time_point deadline);
    // Test hook: called on the connection's thread each time a statement waits for a lock.
    void setBusyObserver(std::function<void()> observer);

    // Runs fn inside one transaction: everything is stored or nothing. A transaction
    // started inside another one joins it.
    template <typename F> auto transaction(F&& fn) -> decltype(fn())
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commit();
            } else {
                auto result = fn();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return m_depth > 0; }
    // Inside a transaction: runs fn, keeping what it wrote when it returns true and
    // undoing it (a savepoint) when it returns false or throws; the transaction goes on
    // either way. Returns fn's answer.
    bool keepIf(const std::function<bool()>& fn);
    // Inside a transaction: runs fn; when it throws, what it wrote is undone (a
    // savepoint), its own failed nested transactions included, and the error goes on,
    // while the enclosing transaction can still commit what the others wrote.
    void isolated(const std::function<void()>& fn);
    // Whether the transaction begun is still open: some failures (a full disk, an I/O
    // error) make SQLite end it at once, and a statement after them would commit alone.
    bool transactionStillOpen() const;

    // Statements of the program's own SQL; args are bound to its "?" placeholders.
    Statement prepare(const QString& sql);
    int execute(const QString& sql, const std::vector<SqlValue>& args = {});
    // Runs sql and calls onRow for each result row.
    void query(const QString& sql, const std::vector<SqlValue>& args, const std::function<void(Statement&)>& onRow);
    qint64 lastInsertRowId() const;
    // Rows changed by the last statement.
    int changes() const;
    int userVersion();

    // Typed writes. Each runs the table's integrity check first.
    template <typename Table> qint64 insert(const typename Table::Companion& row, InsertMode mode = InsertMode::Insert);
    // Insert; on a clash of the conflict target (the primary key when empty), the
    // columns present in the partial row are set to the same values.
    template <typename Table>
    qint64 upsert(const typename Table::Companion& row, const QStringList& conflictTarget = {});
    // Sets the present columns of rows matching where; 0 without any present slot.
    template <typename Table> int update(const typename Table::Companion& row, const Where& where);
    template <typename Table> int deleteWhere(const Where& where);

    // Typed reads: rows of the table matching where, in orderBy order (SQL of the
    // program), at most limit rows when limit >= 0.
    template <typename Table>
    std::vector<typename Table::Row> select(const Where& where = {}, const QString& orderBy = {}, int limit = -1);
    template <typename Table>
    std::optional<typename Table::Row> selectOne(const Where& where, const QString& orderBy = {});

    // Tables written by transactions committed since the last call.
    QSet<QString> takeCommittedChanges();
    void markChanged(const QString& table);

private:
    enum class WriteKind : quint8 { Insert, InsertOrReplace, InsertOrIgnore, Upsert };
    struct StatementKey {
        const TableSchema* schema;
        WriteKind kind;
        quint64 mask;
        bool operator==(const StatementKey&) const = default;
    };
    friend size_t qHash(const StatementKey& key, size_t seed)
    {
        return qHashMulti(seed, quintptr(key.schema), int(key.kind), key.mask);
    }
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        // On the heap: a use holds on to it while the cache may grow and move its entries.
        std::shared_ptr<StatementSlot> slot = std::make_shared<StatementSlot>();
    };

    void begin();
    void commit();
    void rollback();
    void openFile();
    bool passesIntegrityCheck();
    QString moveDamagedFileAside();
    void migrate();
    void createAll();
    void createMirrorIndexes();
    void createAccountTables();
    // Indexes made on every opening, whatever the stored version (see the source).
    void ensureTreeIndexes();
    void upgrade(int from);
    void addColumnIfMissing(const TableSchema& schema, QStringView column);
    void runMigrationStatement(const QString& sql);
    void exec(const QString& sql);
    sqlite3_stmt* compile(const QString& sql);
    Statement take(CachedStatement& cached, const QString& sql);
    Statement writeStatement(
        const TableSchema& schema, WriteKind kind, quint64 mask, const QStringList& conflictTarget);
    static QString writeSql(const TableSchema& schema, WriteKind kind, quint64 mask, const QStringList& conflictTarget);
    static void onUpdate(void* self, int op, const char* database, const char* table, long long rowid);
    static int onBusy(void* self, int attempt);

    template <typename Companion> static quint64 presentMask(const Companion& row)
    {
        quint64 mask = 0;
        int bit = 0;
        Companion::visit(row, [&](const ColumnInfo&, const auto& slot) {
            if (slot.present())
                mask |= quint64(1) << bit;
            ++bit;
        });
        return mask;
    }
    template <typename Companion> static int bindPresent(Statement& statement, const Companion& row, int firstIndex)
    {
        int index = firstIndex;
        Companion::visit(row, [&](const ColumnInfo&, const auto& slot) {
            if (slot.present())
                statement.bind(index++, slot.value());
        });
        return index;
    }

    QString m_filePath;
    sqlite3* m_db = nullptr;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    QHash<QString, CachedStatement> m_sqlCache;
    QHash<StatementKey, CachedStatement> m_writeCache;
    QHash<StatementKey, QString> m_writeSql;
    std::vector<QByteArray> m_txChanges;
    QSet<QString> m_committedChanges;
    std::function<void(const QString&)> m_migrationObserver;
    std::function<void(const QString&)> m_damageHandler;
    std::function<void()> m_busyObserver;
    std::chrono::milliseconds m_busyTimeout = kDefaultBusyTimeout;
    std::chrono::steady_clock::time_point m_busySince;
    std::atomic<std::chrono::steady_clock::rep> m_stopWaitingAt {
        std::chrono::steady_clock::time_point::max().time_since_epoch().count()
    };
};

template <typename Table> qint64 DbConnection::insert(const typename Table::Companion& row, InsertMode mode)
{
    Table::validateIntegrity(row, true);
    const WriteKind kind = mode == InsertMode::Insert ? WriteKind::Insert
        : mode == InsertMode::InsertOrReplace         ? WriteKind::InsertOrReplace
                                                      : WriteKind::InsertOrIgnore;
    Statement statement = writeStatement(Table::schema(), kind, presentMask(row), {});
    bindPresent(statement, row, 1);
    statement.execute();
    return lastInsertRowId();
}

template <typename Table>
qint64 DbConnection::upsert(const typename Table::Companion& row, const QStringList& conflictTarget)
{
    Table::validateIntegrity(row, true);
    Statement statement = writeStatement(Table::schema(), WriteKind::Upsert, presentMask(row), conflictTarget);
    bindPresent(statement, row, 1);
    statement.execute();
    return lastInsertRowId();
}

template <typename Table> int DbConnection::update(const typename Table::Companion& row, const Where& where)
{
    Table::validateIntegrity(row, false);
    QStringList sets;
    Table::Companion::visit(row, [&](const ColumnInfo& column, const auto& slot) {
        if (slot.present())
            sets << quoteIdentifier(column.sqlName) + QLatin1String(" = ?");
    });
    if (sets.isEmpty())
        return 0;
    QString sql = QLatin1String("UPDATE ") + quoteIdentifier(Table::schema().sqlName) + QLatin1String(" SET ")
        + sets.join(QLatin1String(", "));
    if (!where.sql.isEmpty())
        sql += QLatin1String(" WHERE ") + where.sql;
    Statement statement = prepare(sql);
    const int next = bindPresent(statement, row, 1);
    statement.bindAll(where.args, next);
    return statement.execute();
}

template <typename Table> int DbConnection::deleteWhere(const Where& where)
{
    QString sql = QLatin1String("DELETE FROM ") + quoteIdentifier(Table::schema().sqlName);
    if (!where.sql.isEmpty())
        sql += QLatin1String(" WHERE ") + where.sql;
    Statement statement = prepare(sql);
    statement.bindAll(where.args);
    const int changed = statement.execute();
    // A delete of every row skips the per-row hook, so announce it here.
    if (changed > 0)
        markChanged(QString::fromLatin1(Table::schema().sqlName));
    return changed;
}

template <typename Table>
std::vector<typename Table::Row> DbConnection::select(const Where& where, const QString& orderBy, int limit)
{
    QString sql = QLatin1String("SELECT * FROM ") + quoteIdentifier(Table::schema().sqlName);
    if (!where.sql.isEmpty())
        sql += QLatin1String(" WHERE ") + where.sql;
    if (!orderBy.isEmpty())
        sql += QLatin1String(" ORDER BY ") + orderBy;
    if (limit >= 0)
        sql += QLatin1String(" LIMIT ") + QString::number(limit);
    Statement statement = prepare(sql);
    statement.bindAll(where.args);
    std::vector<typename Table::Row> rows;
    if (!statement.step())
        return rows;
    const RowReader reader(statement.handle(), Table::schema());
    do {
        rows.push_back(Table::Row::read(reader));
    } while (statement.step());
    return rows;
}

template <typename Table>
std::optional<typename Table::Row> DbConnection::selectOne(const Where& where, const QString& orderBy)
{
    auto rows = select<Table>(where, orderBy, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace korvane
