#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <variant>
#include <vector>

namespace korvane {

// One value as SQLite stores it: NULL, integer, real, text or blob. Booleans are
// stored as 0 or 1 and date-times as whole Unix seconds, so both travel as integers.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// Columns of one row keyed by their SQL names, in column order.
using ColumnMap = std::vector<std::pair<QString, SqlValue>>;

// A condition written by the program with "?" placeholders and the values bound to
// them. Outside input only ever travels in args, never in sql.
struct Where {
    QString sql;
    std::vector<SqlValue> args;
};

} // namespace korvane
