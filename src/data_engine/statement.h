#pragma once

#include "data_engine/sql_value.h"
#include "data_engine/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvane {

// What a cached statement keeps from one use to the next, at a stable address: whether
// a use is under way, and the buffers of the UTF-8 forms of its bound texts, filled
// again by the next use instead of SQLite allocating a converted copy of every text.
struct StatementSlot {
    bool inUse = false;
    std::vector<QByteArray> texts;
};

// One use of a prepared statement: binds, steps, and on destruction resets it and
// clears its bindings so the cache can hand it out again. Texts are bound without a
// copy, so bound values must outlive the stepping.
class Statement {
public:
    // slot: the cached statement's, none for a statement of this use alone.
    Statement(sqlite3* db, sqlite3_stmt* statement, StatementSlot* slot, bool owned);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    sqlite3_stmt* handle() const { return m_statement; }

    void bind(int index, const SqlValue& value);
    void bind(int index, const QString& value);
    void bind(int index, qint64 value);
    void bind(int index, bool value);
    void bind(int index, const QDateTime& value);
    void bindNull(int index);
    template <typename T> void bind(int index, const std::optional<T>& value)
    {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }
    void bindAll(const std::vector<SqlValue>& values, int firstIndex = 1);

    // Ready for the next run with new values, as when the use ends: for a statement
    // bound and run many times in one use.
    void reset();
    // Ready for the next run keeping the values bound: for those that stay the same
    // over every run of one use.
    void rewind();

    // True while a row is available; throws DatabaseError on failure.
    bool step();
    // Runs to completion; returns the number of rows changed.
    int execute();

    qint64 columnInt64(int column) const;
    bool columnIsNull(int column) const;
    QString columnText(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    StatementSlot* m_slot;
    bool m_owned;
};

[[noreturn]] void throwSqliteError(sqlite3* db, int code, const QString& context = {});

} // namespace korvane
