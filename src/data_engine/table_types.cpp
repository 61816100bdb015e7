/*
 * Converts rows and partial rows to SQL column maps, text, JSON and hashes, and reads rows back
 * from a query result. Each conversion is one template that calls the type's visit(), which hands
 * over a ColumnInfo with its matching field, and a small overload set then picks the treatment by
 * C++ type. The macro near the end gives each table its static schema and thin member functions
 * that forward to these templates. The column order in tables.h therefore drives reading, hashing
 * and output alike.
 */
#include "data_engine/table_types.h"

#include <QHash>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using OrderedJson = nlohmann::ordered_json;

SqlValue toSqlValue(const QString& v)
{
    return v;
}
SqlValue toSqlValue(qint64 v)
{
    return v;
}
// Stored as 0 or 1, the only values that the CHECK on Boolean columns admits.
SqlValue toSqlValue(bool v)
{
    return qint64(v ? 1 : 0);
}
SqlValue toSqlValue(const QDateTime& v)
{
    // An invalid date-time becomes the monostate instead of a number. A valid one is stored in
    // whole seconds, so 1700000000999 ms is stored as 1700000000.
    if (!v.isValid())
        return std::monostate {};
    return qint64(v.toSecsSinceEpoch());
}

OrderedJson toJsonValue(const QString& v)
{
    return v.toStdString();
}
OrderedJson toJsonValue(qint64 v)
{
    return v;
}
OrderedJson toJsonValue(bool v)
{
    return v;
}
// JSON keeps the milliseconds that the SQL form drops, so the two numbers for one date-time differ
// by a factor of about 1000.
OrderedJson toJsonValue(const QDateTime& v)
{
    if (!v.isValid())
        return nullptr;
    return v.toMSecsSinceEpoch();
}
// The plain overloads have to stand above this template. Types such as qint64 and bool have no
// associated namespace, so only overloads already declared at this point are considered for *v.
template <typename T> OrderedJson toJsonValue(const std::optional<T>& v)
{
    return v ? toJsonValue(*v) : OrderedJson(nullptr);
}

QString toText(const QString& v)
{
    return v;
}
QString toText(qint64 v)
{
    return QString::number(v);
}
QString toText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString toText(const QDateTime& v)
{
    // The text is in local time, so the same instant reads differently on machines in other time
    // zones.
    return v.isValid() ? v.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}
template <typename T> QString toText(const std::optional<T>& v)
{
    return v ? toText(*v) : QStringLiteral("null");
}
// An absent slot prints as "absent", which keeps it apart from a slot that is present and prints
// "null".
template <typename T> QString toText(const Value<T>& slot)
{
    if (!slot.present())
        return QStringLiteral("absent");
    return toText(slot.value());
}

size_t hashOf(const QString& v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(qint64 v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(bool v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(const QDateTime& v, size_t seed)
{
    return ::qHash(v, seed);
}
// An engaged optional hashes just like its plain value. A null one mixes in a fixed constant, so
// the field still changes the seed that the next field receives.
template <typename T> size_t hashOf(const std::optional<T>& v, size_t seed)
{
    return v ? hashOf(*v, seed) : ::qHash(quintptr(0x9e3779b9), seed);
}

// Overload resolution prefers this version for optionals, and every other type falls to the one
// below, which returns false. An invalid QDateTime in a non-nullable column therefore counts as
// not null, and its column stays in the map.
template <typename T> bool isNullField(const std::optional<T>& v)
{
    return !v.has_value();
}
template <typename T> bool isNullField(const T&)
{
    return false;
}
template <typename T> SqlValue toSqlValue(const std::optional<T>& v)
{
    return v ? toSqlValue(*v) : SqlValue {};
}

template <typename Row> ColumnMap rowColumns(const Row& row)
{
    ColumnMap map;
    Row::visit(row, [&](const ColumnInfo& column, const auto& field) {
        if (!isNullField(field))
            map.emplace_back(QString::fromLatin1(column.sqlName), toSqlValue(field));
    });
    return map;
}

// Unlike the column map, a null field keeps its key here with a JSON null. The ordered JSON type
// preserves insertion order, which is the declared column order.
template <typename Row> QByteArray rowJson(const Row& row)
{
    OrderedJson json = OrderedJson::object();
    Row::visit(row, [&](const ColumnInfo& column, const auto& field) { json[column.fieldName] = toJsonValue(field); });
    return QByteArray::fromStdString(json.dump());
}

template <typename Row> QString rowText(const Row& row)
{
    QStringList parts;
    Row::visit(row, [&](const ColumnInfo& column, const auto& field) {
        parts << QLatin1String(column.fieldName) + QLatin1String(": ") + toText(field);
    });
    return QLatin1String(Row::schema().rowTypeName) + QLatin1Char('(') + parts.join(QLatin1String(", "))
        + QLatin1Char(')');
}

template <typename Row> size_t rowHash(const Row& row, size_t seed)
{
    // Each result is scaled and passed on as the seed of the next field, so the order of fields
    // matters. If the first field hashes to 2, the second starts from 2 * 31 + 17 = 79. Overflow
    // wraps, as size_t is unsigned.
    Row::visit(row, [&](const ColumnInfo&, const auto& field) { seed = hashOf(field, seed) * 31 + 17; });
    return seed;
}

template <typename Row> Row readRow(const RowReader& reader)
{
    Row row;
    Row::visit(row, [&](const ColumnInfo& column, auto& field) {
        // The column's position is found by subtracting the start of the schema array from its
        // address, so the lambda must take the ColumnInfo by reference and not as a copy. In
        // PinnedItems, isFolder is the third column and is read from index 2. A query feeding this
        // must select the columns in declared order.
        reader.get(std::size_t(&column - Row::schema().columns.data()), field);
    });
    return row;
}

template <typename Companion> ColumnMap companionColumns(const Companion& companion)
{
    ColumnMap map;
    Companion::visit(companion, [&](const ColumnInfo& column, const auto& slot) {
        if (slot.present())
            map.emplace_back(QString::fromLatin1(column.sqlName), toSqlValue(slot.value()));
    });
    // rowid is not among the schema columns, so visit() does not reach it. The requires test drops
    // this block for companions declared NoRowid, which have no such member and would not compile
    // otherwise.
    if constexpr (requires { companion.rowid; }) {
        if (companion.rowid.present())
            map.emplace_back(QStringLiteral("rowid"), toSqlValue(companion.rowid.value()));
    }
    return map;
}

template <typename Companion> QString companionText(const Companion& companion)
{
    QStringList parts;
    Companion::visit(companion, [&](const ColumnInfo& column, const auto& slot) {
        parts << QLatin1String(column.fieldName) + QLatin1String(": ") + toText(slot);
    });
    if constexpr (requires { companion.rowid; })
        parts << QStringLiteral("rowid: ") + toText(companion.rowid);
    return QLatin1String(Companion::schema().companionTypeName) + QLatin1Char('(') + parts.join(QLatin1String(", "))
        + QLatin1Char(')');
}

} // namespace

// The trailing comma lets consecutive column lines expand into one array initializer.
#define KORVANE_COLUMN_INFO(type, field, sql, mode, def)                                                               \
    ColumnInfo { sql, #field, ColumnType::type, ColumnMode::mode, def },

// The arrays come before the schema because it holds spans over them. All have static storage, so
// references from schema() stay valid while the program runs. hasRowidSlot comes from the spelling
// of the flag: WithRowid gives true, any other word false. The key macro expands to one or more
// strings, so a composite key needs no special handling.
#define KORVANE_DEFINE_TABLE_TYPES(Decl, Row, Companion, sqlName, getter, since, rowidFlag)                            \
    namespace {                                                                                                        \
    const ColumnInfo k##Decl##Columns[] = { KORVANE_DB_COLUMNS_##Decl(KORVANE_COLUMN_INFO) };                          \
    const char* const k##Decl##Key[] = { KORVANE_DB_KEY_##Decl };                                                      \
    const TableSchema k##Decl##Schema { sqlName, #Decl, #Row, #Companion, k##Decl##Columns, k##Decl##Key, since,       \
        std::string_view(#rowidFlag) == "WithRowid" };                                                                 \
    }                                                                                                                  \
    const TableSchema& Row::schema()                                                                                   \
    {                                                                                                                  \
        return k##Decl##Schema;                                                                                        \
    }                                                                                                                  \
    const TableSchema& Companion::schema()                                                                             \
    {                                                                                                                  \
        return k##Decl##Schema;                                                                                        \
    }                                                                                                                  \
    Row Row::read(const RowReader& reader)                                                                             \
    {                                                                                                                  \
        return readRow<Row>(reader);                                                                                   \
    }                                                                                                                  \
    ColumnMap Row::toColumns() const                                                                                   \
    {                                                                                                                  \
        return rowColumns(*this);                                                                                      \
    }                                                                                                                  \
    QByteArray Row::toJson() const                                                                                     \
    {                                                                                                                  \
        return rowJson(*this);                                                                                         \
    }                                                                                                                  \
    QString Row::toString() const                                                                                      \
    {                                                                                                                  \
        return rowText(*this);                                                                                         \
    }                                                                                                                  \
    size_t qHash(const Row& row, size_t seed)                                                                          \
    {                                                                                                                  \
        return rowHash(row, seed);                                                                                     \
    }                                                                                                                  \
    ColumnMap Companion::toColumns() const                                                                             \
    {                                                                                                                  \
        return companionColumns(*this);                                                                                \
    }                                                                                                                  \
    QString Companion::toString() const                                                                                \
    {                                                                                                                  \
        return companionText(*this);                                                                                   \
    }

// This has to precede allTableSchemas(), which takes the address of each schema object defined
// here.
KORVANE_DB_TABLES(KORVANE_DEFINE_TABLE_TYPES)

#define KORVANE_SCHEMA_POINTER(Decl, Row, Companion, sqlName, getter, since, rowidFlag) &k##Decl##Schema,

std::span<const TableSchema* const> allTableSchemas()
{
    // Being static, the array outlives the call, and the returned span may be kept. Its order is
    // that of KORVANE_DB_TABLES.
    static const TableSchema* const schemas[] = { KORVANE_DB_TABLES(KORVANE_SCHEMA_POINTER) };
    return schemas;
}

} // namespace korvane
