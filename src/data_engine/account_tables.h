#pragma once

#include <QString>
#include <span>

namespace korvane {

struct TableSchema;

// The two tables that keep one account's local state apart from another's on a machine
// several accounts use. Only AccountStateStore reads and writes them; they are not
// declared with the typed tables, since no feature touches them.
namespace account_tables {

// One row: the account whose rows the per-account tables hold. None in a file no one
// signed in to since it was made or upgraded.
inline constexpr char kOwnerTable[] = "account_owner";
// The rows of the per-account tables that other accounts left, each as a JSON object of
// its columns, kept until that account signs in again.
inline constexpr char kParkedTable[] = "parked_rows";

QString ownerTableSql();
QString parkedTableSql();

// The tables whose rows belong to the signed-in account: the cached trees with their
// sync positions, the outbox with its conflicts, the upload queue, the pins with their
// hydration. The download cache, the transfer sessions and the mirror journal are the
// device's (a cached copy is found through an item the account's own tree lists; each
// account mirrors into a folder of its own).
std::span<const TableSchema* const> perAccountTables();

} // namespace account_tables
} // namespace korvane
