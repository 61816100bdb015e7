#pragma once

#include <QString>
#include <span>

namespace korvane {

enum class ColumnType { Text, Integer, Boolean, DateTime };

// Required: NOT NULL without default; Defaulted: NOT NULL with an SQL DEFAULT;
// Nullable: may hold NULL; AutoKey: INTEGER PRIMARY KEY AUTOINCREMENT.
enum class ColumnMode { Required, Defaulted, Nullable, AutoKey };

struct ColumnInfo {
    const char* sqlName;
    const char* fieldName;
    ColumnType type;
    ColumnMode mode;
    const char* defaultSql; // SQL literal, or nullptr

    bool nullable() const { return mode == ColumnMode::Nullable; }
    // Must be given by the insert form.
    bool requiredOnInsert() const { return mode == ColumnMode::Required; }
    // Column definition for CREATE TABLE and ALTER TABLE ADD COLUMN.
    QString definitionSql() const;
};

// What the declaration of one table says: names, columns in declared order, key.
struct TableSchema {
    const char* sqlName;
    const char* declarationName;
    const char* rowTypeName;
    const char* companionTypeName;
    std::span<const ColumnInfo> columns;
    std::span<const char* const> primaryKey;
    int sinceVersion;
    bool hasRowidSlot; // the partial row carries `rowid` (no auto-increment key)

    QString createSql() const;
    const ColumnInfo* column(QStringView sqlName) const;
};

// Double-quoted SQL identifier.
QString quoteIdentifier(const char* name);

} // namespace korvane
