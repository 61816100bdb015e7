#pragma once

#include "data_engine/table_schema.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace korvane {

// Reads the columns of one table from the current result row of a statement by their
// SQL names, or by "<prefix>.<name>" for rows of joined queries. The name lookup is
// done once per statement, so reading many rows costs only the value conversions.
class RowReader {
public:
    RowReader(sqlite3_stmt* statement, const TableSchema& schema, const QString& prefix = {});

    void get(std::size_t column, QString& out) const;
    void get(std::size_t column, qint64& out) const;
    void get(std::size_t column, bool& out) const;
    void get(std::size_t column, QDateTime& out) const;
    void get(std::size_t column, std::optional<QString>& out) const;
    void get(std::size_t column, std::optional<qint64>& out) const;
    void get(std::size_t column, std::optional<bool>& out) const;
    void get(std::size_t column, std::optional<QDateTime>& out) const;

private:
    int indexOf(std::size_t column) const;
    bool isNull(std::size_t column) const;
    [[noreturn]] void throwNull(std::size_t column) const;

    sqlite3_stmt* m_statement;
    const TableSchema& m_schema;
    std::vector<int> m_indexes;
};

// Unix seconds read back as a local date-time.
QDateTime dateTimeFromSeconds(qint64 seconds);

} // namespace korvane
