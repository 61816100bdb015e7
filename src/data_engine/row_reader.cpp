/*
 * Converts columns of a SQLite result row to Qt values, addressed by their position in the table's
 * schema. The constructor maps schema positions to result positions once, and get() then reads
 * whichever row the statement currently stands on, so one reader serves all rows of a run. Plain
 * types throw DatabaseError on NULL, optional ones become none. The statement and the schema are
 * not copied and must outlive the reader.
 */
#include "data_engine/row_reader.h"

#include "data_engine/database_error.h"

#include <sqlite3.h>

namespace korvane {

QDateTime dateTimeFromSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

RowReader::RowReader(sqlite3_stmt* statement, const TableSchema& schema, const QString& prefix)
    : m_statement(statement)
    , m_schema(schema)
    , m_indexes(schema.columns.size(), -1)
{
    const int count = sqlite3_column_count(statement);
    // A column that the result lacks keeps -1 and is no error yet, so a query may select only some
    // columns as long as the others are not read.
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const QString wanted = prefix.isEmpty() ? QString::fromLatin1(schema.columns[c].sqlName)
                                                : prefix + QLatin1Char('.') + QLatin1String(schema.columns[c].sqlName);
        // The first match wins: if a join returns two columns named id and no prefix is given, the
        // left one is read.
        for (int i = 0; i < count; ++i) {
            if (wanted == QLatin1String(sqlite3_column_name(statement, i))) {
                m_indexes[c] = i;
                break;
            }
        }
    }
}

int RowReader::indexOf(std::size_t column) const
{
    const int index = m_indexes[column];
    if (index < 0)
        throw DatabaseError(SQLITE_MISUSE,
            QStringLiteral("Column %1 of %2 is not in the result")
                .arg(QLatin1String(m_schema.columns[column].sqlName), QLatin1String(m_schema.sqlName)));
    return index;
}

bool RowReader::isNull(std::size_t column) const
{
    // Asked before the value is fetched, since SQLite leaves the type undefined after a
    // conversion.
    return sqlite3_column_type(m_statement, indexOf(column)) == SQLITE_NULL;
}

void RowReader::throwNull(std::size_t column) const
{
    throw DatabaseError(SQLITE_MISMATCH,
        QStringLiteral("Null read from the non-nullable column %1.%2")
            .arg(QLatin1String(m_schema.sqlName), QLatin1String(m_schema.columns[column].sqlName)));
}

void RowReader::get(std::size_t column, QString& out) const
{
    const int i = indexOf(column);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i));
    if (!text)
        throwNull(column);
    // The length is taken after the text, so it counts the UTF-8 bytes. The copy matters: SQLite's
    // buffer lasts only until the next step.
    out = QString::fromUtf8(text, sqlite3_column_bytes(m_statement, i));
}

void RowReader::get(std::size_t column, qint64& out) const
{
    // SQLite would return 0 for NULL, indistinguishable from a stored 0. The check also goes
    // through indexOf(), so the index used below is known to be valid.
    if (isNull(column))
        throwNull(column);
    out = sqlite3_column_int64(m_statement, m_indexes[column]);
}

void RowReader::get(std::size_t column, bool& out) const
{
    qint64 v = 0;
    get(column, v);
    out = v != 0;
}

void RowReader::get(std::size_t column, QDateTime& out) const
{
    qint64 v = 0;
    get(column, v);
    out = dateTimeFromSeconds(v);
}

// The null flag is passed in because isNull() is private to the reader and this is a free
// function.
template <typename T>
static void readOptional(const RowReader& reader, std::size_t column, std::optional<T>& out, bool null)
{
    if (null) {
        // Clears what an earlier row may have left in a reused variable.
        out.reset();
        return;
    }
    T v {};
    reader.get(column, v);
    out = std::move(v);
}

void RowReader::get(std::size_t column, std::optional<QString>& out) const
{
    readOptional(*this, column, out, isNull(column));
}
void RowReader::get(std::size_t column, std::optional<qint64>& out) const
{
    readOptional(*this, column, out, isNull(column));
}
void RowReader::get(std::size_t column, std::optional<bool>& out) const
{
    readOptional(*this, column, out, isNull(column));
}
void RowReader::get(std::size_t column, std::optional<QDateTime>& out) const
{
    // A column missing from the result still throws here, through isNull(); only a real NULL
    // becomes none.
    readOptional(*this, column, out, isNull(column));
}

} // namespace korvane
