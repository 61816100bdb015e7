#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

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
// Work begun for one account (a pull on its way back from the service) that comes to
// write once the tables are another's: its rows would land in the newcomer's.
class TablesChangedHands : public std::runtime_error {
public:
    TablesChangedHands()
        : std::runtime_error("the local tables went to another account while the work was under way")
    {
    }
};

// The account that held the tables when a run of writes began (none: nobody did). Each
// write of the run that is given it checks, in its own transaction, that the tables are
// still that account's, so a run that outlived its session writes nothing among the rows
// of the account that came next.
struct TablesHeldBy {
    std::optional<QString> owner;
};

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
    // In the transaction of a write whose content was fetched for the tables' owner of
    // the time: throws TablesChangedHands when they have changed hands since.
    static void requireOwnerOn(DbConnection& db, const std::optional<QString>& owner);
    // The same, for a run that was given its holder; nothing to check without one.
    static void requireHeldOn(DbConnection& db, const std::optional<TablesHeldBy>& heldBy);
    // Before work for the signed-in account: throws TablesChangedHands when the tables are
    // still another account's (their handing over failed, the session is ending), whose
    // rows that work would mix with the signed-in account's. Nothing to check when either
    // is unknown.
    static void requireSignedInHolds(const std::optional<QString>& owner, const std::optional<QString>& signedIn);

private:
    AppDatabase& m_database;
};

} // namespace korvane
