#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class AppDatabase;
class DbConnection;

// Keeps each account's local state (see account_tables.h) for that account alone. The
// per-account tables only ever hold the rows of one account, the one that signed in
// last: when another signs in, those rows are set aside under their owner and the
// newcomer's own rows, if it left any, take their place, untouched. Nothing is
// deleted, so pins, unsent edits and queued uploads wait for their account; and since
// every reader keeps reading the same tables, no statement of the features has to tell
// accounts apart.
class AccountStateStore {
public:
    explicit AccountStateStore(AppDatabase& database);

    // In one transaction, before any statement of the account's session: makes the
    // per-account tables the account's. Rows of a file that records no owner (made
    // before owners were kept, or never signed in to) become the account's. True when
    // rows were swapped. Throws for an empty id, which would tell no account apart.
    QCoro::Task<bool> takeUp(QString accountId);
    // The account the per-account tables belong to, none before the first sign-in.
    QCoro::Task<std::optional<QString>> owner();

    static std::optional<QString> ownerOn(DbConnection& db);
    static bool takeUpOn(DbConnection& db, const QString& accountId);

private:
    AppDatabase& m_database;
};

} // namespace korvane
