#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct sqlite3;

namespace korvane::test {

// Plain SQLite access to a database file, to build fixtures and inspect results
// without going through the code under test.
class RawDb {
public:
    explicit RawDb(const QString& path);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const QString& sql);
    // Returns the error text, or an empty text when the statement succeeded.
    QString tryExec(const QString& sql);
    qint64 scalar(const QString& sql);
    QStringList column(const QString& sql);
    // The details of EXPLAIN QUERY PLAN for the query, one per step.
    QStringList queryPlan(const QString& sql);
    QStringList tables();
    QStringList indexes();
    QStringList columnsOf(const QString& table);

private:
    sqlite3* m_db = nullptr;
};

// The schema of version 1 (drive_items, sync_states, sync_journal without
// next_try_at) and version 5 (all tables but next_try_at), as older builds made them.
void createVersion1(const QString& path);
void createVersion5(const QString& path);
// Version 7: the thirteen tables as declared today, without the account tables of 8.
void createVersion7(const QString& path);

} // namespace korvane::test
