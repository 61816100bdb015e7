#pragma once

#include "data_engine/database_error.h"
#include "data_engine/row_reader.h"
#include "data_engine/table_schema.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

inline constexpr const char* kValueRequiredReason = "This value was required, but isn't present";
inline constexpr const char* kNotNullableReason
    = "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

// The description of one table: its SQL name (or an alias standing for it in generated
// SQL), its columns and key, the integrity check of partial rows and the row reader.
// Two descriptions are equal when they describe the same table under the same alias.
template <typename RowT, typename CompanionT> class TableDescription {
public:
    using Row = RowT;
    using Companion = CompanionT;

    TableDescription() = default;

    static const TableSchema& schema() { return Row::schema(); }
    QString actualTableName() const { return QString::fromLatin1(schema().sqlName); }
    // The name generated SQL uses for this table: the alias when there is one.
    QString aliasedName() const { return m_alias.value_or(actualTableName()); }
    const std::optional<QString>& alias() const { return m_alias; }
    TableDescription createAlias(QString alias) const
    {
        TableDescription copy = *this;
        copy.m_alias = std::move(alias);
        return copy;
    }

    bool operator==(const TableDescription&) const = default;

    // One line per failing field, in column order; empty when the partial row may be
    // written.
    static QStringList integrityFailures(const Companion& companion, bool isInserting)
    {
        QStringList failures;
        Companion::visit(companion, [&](const ColumnInfo& column, const auto& slot) {
            if (isInserting && column.requiredOnInsert() && !slot.present())
                failures << QLatin1String(column.fieldName) + QLatin1String(": ") + QLatin1String(kValueRequiredReason);
            else if (slot.isNull() && !column.nullable())
                failures << QLatin1String(column.fieldName) + QLatin1String(": ") + QLatin1String(kNotNullableReason);
        });
        return failures;
    }

    static void validateIntegrity(const Companion& companion, bool isInserting)
    {
        QStringList failures = integrityFailures(companion, isInserting);
        if (!failures.isEmpty())
            throw InvalidDataError(std::move(failures));
    }

    // Reads the current result row of a statement (columns under "<prefix>." when a
    // prefix is given).
    static Row readRow(sqlite3_stmt* statement, const QString& prefix = {})
    {
        return Row::read(RowReader(statement, schema(), prefix));
    }

private:
    std::optional<QString> m_alias;
};

} // namespace korvane
