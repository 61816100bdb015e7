/*
 * Swaps rows between the per-account tables and a parking table when another account signs in, and
 * stops writes meant for the account before. takeUpOn reads the recorded owner, parks that owner's
 * rows as JSON, restores the newcomer's and records the new owner, all in one transaction. The
 * require functions compare the owner a piece of work counts on with the one recorded or signed
 * in, and throw when they differ.
 */
#include "data_engine/account_state_store.h"

#include "data_engine/account_tables.h"
#include "data_engine/app_database.h"

#include <QHash>
#include <QStringList>
#include <stdexcept>

namespace korvane {

namespace {

// Both statements take the owner's id as ?1.
struct ParkingSql {
    QString park;
    QString unpark;
};

bool hasAutoKey(const TableSchema& schema)
{
    for (const ColumnInfo& column : schema.columns)
        if (column.mode == ColumnMode::AutoKey)
            return true;
    return false;
}

// Built from the table's current columns. A row set aside by an older build lacks the
// columns added since: a nullable one comes back NULL, one with a default gets it.
ParkingSql buildParkingSql(const TableSchema& schema)
{
    const QString table = quoteIdentifier(schema.sqlName);
    const QString tableName = QString::fromLatin1(schema.sqlName);
    QStringList jsonPairs;
    QStringList columns;
    QStringList values;
    // The row id comes back too, so that rows keep their order where it breaks ties; an
    // auto-increment key is the row id already.
    if (!hasAutoKey(schema)) {
        columns << QStringLiteral("rowid");
        values << QStringLiteral("\"source_rowid\"");
    }
    for (const ColumnInfo& column : schema.columns) {
        const QString name = quoteIdentifier(column.sqlName);
        // A column called name is parked under the key name and read back from $.name. Rows parked
        // before a column is renamed keep the old key, so the new name finds nothing in them.
        const QString path = QStringLiteral("'$.%1'").arg(QLatin1String(column.sqlName));
        jsonPairs << QStringLiteral("'%1', %2").arg(QLatin1String(column.sqlName), name);
        columns << name;
        const QString extracted = QStringLiteral("json_extract(\"data\", %1)").arg(path);
        // json_extract gives NULL for a missing key, which COALESCE turns into the default.
        values << (column.defaultSql ? QStringLiteral("COALESCE(%1, %2)").arg(extracted, QLatin1String(column.defaultSql))
                                     : extracted);
    }
    ParkingSql sql;
    sql.park = QStringLiteral("INSERT INTO \"parked_rows\" (\"owner_id\", \"table_name\", \"source_rowid\", \"data\") "
                              "SELECT ?1, '%1', rowid, json_object(%2) FROM %3")
                   .arg(tableName, jsonPairs.join(QStringLiteral(", ")), table);
    sql.unpark = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM \"parked_rows\" "
                                "WHERE \"owner_id\" = ?1 AND \"table_name\" = '%4' ORDER BY \"source_rowid\"")
                     .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), tableName);
    return sql;
}

// The statements are built once and looked up by the schema's address, so only a pointer from
// perAccountTables() may be passed: for another one find() gives the end iterator, which must not
// be dereferenced.
const ParkingSql& parkingSqlOf(const TableSchema& schema)
{
    static const QHash<const TableSchema*, ParkingSql> all = [] {
        QHash<const TableSchema*, ParkingSql> built;
        for (const TableSchema* table : account_tables::perAccountTables())
            built.insert(table, buildParkingSql(*table));
        return built;
    }();
    return *all.find(&schema);
}

void setAside(DbConnection& db, const QString& owner)
{
    for (const TableSchema* schema : account_tables::perAccountTables()) {
        const QString table = QString::fromLatin1(schema->sqlName);
        // Copied before the deletion, which empties the table for the next account.
        db.execute(parkingSqlOf(*schema).park, { owner });
        db.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(schema->sqlName)));
        // Emptying a whole table skips SQLite's row hooks: tell live queries ourselves.
        db.markChanged(table);
    }
}

// Expects the tables to be empty, as setAside leaves them, since rows come back under their former
// row ids.
void bringBack(DbConnection& db, const QString& owner)
{
    for (const TableSchema* schema : account_tables::perAccountTables()) {
        if (db.execute(parkingSqlOf(*schema).unpark, { owner }) > 0)
            db.markChanged(QString::fromLatin1(schema->sqlName));
    }
    // The parked copies must go: a later setAside for this owner may write the same row ids, which
    // the primary key of parked_rows would refuse.
    db.execute(QStringLiteral("DELETE FROM \"parked_rows\" WHERE \"owner_id\" = ?"), { owner });
}

} // namespace

AccountStateStore::AccountStateStore(AppDatabase& database)
    : m_database(database)
{
}

std::optional<QString> AccountStateStore::ownerOn(DbConnection& db)
{
    std::optional<QString> owner;
    db.query(QStringLiteral("SELECT \"owner_id\" FROM \"account_owner\""), {},
        [&owner](Statement& row) { owner = row.columnText(0); });
    return owner;
}

void AccountStateStore::requireOwnerOn(DbConnection& db, const std::optional<QString>& owner)
{
    // Two empty owners are equal; work begun before any sign-in is refused once an account has
    // taken the tables.
    if (ownerOn(db) != owner)
        throw TablesChangedHands();
}

void AccountStateStore::requireSignedInHolds(
    const std::optional<QString>& owner, const std::optional<QString>& signedIn)
{
    if (owner && signedIn && *signedIn != *owner)
        throw TablesChangedHands();
}

void AccountStateStore::requireHeldOn(DbConnection& db, const std::optional<TablesHeldBy>& heldBy)
{
    if (heldBy)
        requireOwnerOn(db, heldBy->owner);
}

bool AccountStateStore::takeUpOn(DbConnection& db, const QString& accountId)
{
    if (accountId.isEmpty())
        throw std::invalid_argument("A session without an account id cannot own local data");
    return db.transaction([&] {
        // Read inside the transaction, so that the check and the swap see the same owner.
        const std::optional<QString> owner = ownerOn(db);
        if (owner == accountId)
            return false;
        // Going from A to B, A's rows leave before B's come in; the other way round B's would be
        // parked as A's. With no owner recorded the rows stay where they are and only the owner is
        // written.
        if (owner) {
            setAside(db, *owner);
            bringBack(db, accountId);
        }
        // Emptied first, so that one owner at most is recorded and ownerOn has a single row to
        // read.
        db.execute(QStringLiteral("DELETE FROM \"account_owner\""));
        db.execute(QStringLiteral("INSERT INTO \"account_owner\" (\"owner_id\") VALUES (?)"), { accountId });
        return owner.has_value();
    });
}

QCoro::Task<bool> AccountStateStore::takeUp(QString accountId)
{
    return m_database.run<bool>(
        [accountId = std::move(accountId)](DbConnection& db) { return takeUpOn(db, accountId); });
}

QCoro::Task<std::optional<QString>> AccountStateStore::owner()
{
    return m_database.run<std::optional<QString>>([](DbConnection& db) { return ownerOn(db); });
}

} // namespace korvane
