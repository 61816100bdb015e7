#pragma once

#include "data_engine/app_database.h"
#include "support/run_task.h"

#include <QString>
#include <functional>

namespace korvane::test {

// Faults of the local database, for the paths that must survive them: the tests of
// the features break the database through here and write no SQL of their own.

// From now on each statement of that kind ("INSERT", "UPDATE" or "DELETE") on the table
// fails with message, as a full disk would, inside whatever transaction runs it: the
// statements before it in that transaction are rolled back with it.
inline void refuseWrites(AppDatabase& database, const QString& table, const QString& statement, const QString& message)
{
    QString quoted = message;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString sql = QStringLiteral("CREATE TRIGGER \"refuse_%1_%2\" BEFORE %2 ON \"%1\" "
                                       "BEGIN SELECT RAISE(ABORT, '%3'); END")
                            .arg(table, statement, quoted);
    std::function<void(DbConnection&)> install = [sql](DbConnection& db) { db.execute(sql); };
    runTask(database.run<void>(std::move(install)));
}

// The table is gone: every statement on it fails from now on.
inline void dropTable(AppDatabase& database, const QString& table)
{
    const QString sql = QStringLiteral("DROP TABLE \"%1\"").arg(table);
    std::function<void(DbConnection&)> drop = [sql](DbConnection& db) { db.execute(sql); };
    runTask(database.run<void>(std::move(drop)));
}

} // namespace korvane::test
