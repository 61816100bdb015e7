/*
 * Builds the SQL text for tables from their static descriptions. createSql() strings together one
 * definitionSql() per column, in declared order, then adds a key constraint when the key is not
 * already on a column. Names pass through quoteIdentifier(), while defaultSql is inserted verbatim
 * and so has to be a finished SQL literal.
 */
#include "data_engine/table_schema.h"

#include <QStringList>

namespace korvane {

QString quoteIdentifier(const char* name)
{
    QString quoted = QString::fromLatin1(name);
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ColumnInfo::definitionSql() const
{
    const QString name = quoteIdentifier(sqlName);
    // Booleans and date-times have no SQL type of their own here, so everything except Text is
    // declared INTEGER.
    QString sql = name + QLatin1Char(' ') + QLatin1String(type == ColumnType::Text ? "TEXT" : "INTEGER");
    switch (mode) {
    case ColumnMode::Nullable:
        sql += QLatin1String(" NULL");
        break;
    case ColumnMode::AutoKey:
        sql += QLatin1String(" NOT NULL PRIMARY KEY AUTOINCREMENT");
        break;
    case ColumnMode::Required:
    case ColumnMode::Defaulted:
        sql += QLatin1String(" NOT NULL");
        break;
    }
    if (defaultSql)
        sql += QLatin1String(" DEFAULT ") + QLatin1String(defaultSql);
    // For example, a defaulted Boolean named pinned gives "pinned" INTEGER NOT NULL DEFAULT 0
    // CHECK ("pinned" IN (0, 1)).
    if (type == ColumnType::Boolean)
        sql += QLatin1String(" CHECK (") + name + QLatin1String(" IN (0, 1))");
    return sql;
}

QString TableSchema::createSql() const
{
    QStringList parts;
    for (const ColumnInfo& c : columns)
        parts << c.definitionSql();
    // An auto-increment key is declared on its column, not as a table constraint.
    const bool keyOnColumn = !hasRowidSlot;
    // SQLite accepts one PRIMARY KEY per table, so an auto-increment table must not get a second
    // one here.
    if (!keyOnColumn && !primaryKey.empty()) {
        QStringList keys;
        for (const char* k : primaryKey)
            keys << quoteIdentifier(k);
        parts << QLatin1String("PRIMARY KEY (") + keys.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    return QLatin1String("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(sqlName) + QLatin1String(" (")
        + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

const ColumnInfo* TableSchema::column(QStringView name) const
{
    for (const ColumnInfo& c : columns)
        if (name == QLatin1String(c.sqlName))
            return &c;
    return nullptr;
}

} // namespace korvane
