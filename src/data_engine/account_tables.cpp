/*
 * Supplies the SQL that creates the owner and parking tables, and the list of tables whose rows
 * change hands with the account.
 */
#include "data_engine/account_tables.h"

#include "data_engine/table_types.h"

#include <array>

namespace korvane::account_tables {

QString ownerTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"account_owner\" (\"owner_id\" TEXT NOT NULL, "
                          "PRIMARY KEY (\"owner_id\"))");
}

QString parkedTableSql()
{
    // The key separates owners and tables, so row 7 of two accounts can be parked side by side.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"parked_rows\" (\"owner_id\" TEXT NOT NULL, "
                          "\"table_name\" TEXT NOT NULL, \"source_rowid\" INTEGER NOT NULL, \"data\" TEXT NOT NULL, "
                          "PRIMARY KEY (\"owner_id\", \"table_name\", \"source_rowid\"))");
}

std::span<const TableSchema* const> perAccountTables()
{
    // The size must match the entries: a larger one would leave null pointers at the end, which
    // the callers dereference. Static, since the returned span only refers to the array.
    static const std::array<const TableSchema*, 8> tables { &DriveItemRow::schema(), &SyncState::schema(),
        &SyncJournalData::schema(), &RemoteSnapshotRow::schema(), &ConflictRow::schema(), &UploadTaskRow::schema(),
        &PinnedItemRow::schema(), &HydrationStateRow::schema() };
    return tables;
}

} // namespace korvane::account_tables
