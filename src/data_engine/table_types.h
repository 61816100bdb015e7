/*
 * Expands every table into a full row struct and a companion struct for partial rows. A column
 * line goes through several field macros, and pasting its type and mode onto a macro name decides
 * what it becomes: a plain or optional row field, a companion slot, a required insert field or
 * nothing. Both structs have a visit() that pairs each field with its ColumnInfo, and the
 * conversions in table_types.cpp are built on it. An insert starts from Required, passes through
 * insert() and ends in toColumns().
 */
#pragma once

// Row types, partial-row types and table descriptions of the thirteen tables, derived
// from the declarations in tables.h. Nothing here is written per table by hand.

#include "data_engine/row_reader.h"
#include "data_engine/sql_value.h"
#include "data_engine/table_description.h"
#include "data_engine/table_schema.h"
#include "data_engine/tables.h"
#include "data_engine/value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

// These names are reached by pasting the Type word of a column line, so a new type needs an entry
// here, a ColumnType value and conversion overloads in table_types.cpp.
#define KORVANE_CPP_Text QString
#define KORVANE_CPP_Integer qint64
#define KORVANE_CPP_Boolean bool
#define KORVANE_CPP_DateTime QDateTime

// Only Nullable wraps the type. The other three modes are NOT NULL in SQL, so the row holds a
// plain value.
#define KORVANE_ROW_TYPE_Required(T) T
#define KORVANE_ROW_TYPE_Defaulted(T) T
#define KORVANE_ROW_TYPE_AutoKey(T) T
#define KORVANE_ROW_TYPE_Nullable(T) std::optional<T>

// The braces value-initialize the field, so numbers start at 0 and booleans at false. For example,
// a Nullable Integer remoteSeq becomes std::optional<qint64> remoteSeq {}; and starts out null.
#define KORVANE_ROW_FIELD(type, field, sql, mode, def) KORVANE_ROW_TYPE_##mode(KORVANE_CPP_##type) field {};
// A slot wraps the plain type even for a nullable column; whether a value was given is tracked by
// Value itself.
#define KORVANE_SLOT_FIELD(type, field, sql, mode, def) Value<KORVANE_CPP_##type> field;
// Relies on the names f, columns_, i_ and self from the visit() body it expands into. Each use
// advances i_ by one, so fields and ColumnInfo entries stay in step only because both come from
// the same column list.
#define KORVANE_VISIT_FIELD(type, field, sql, mode, def) f(columns_[i_++], self.field);

// Columns of the other modes expand to nothing, so the Required struct lists just what has no
// fallback: no default, no null and no generated key.
#define KORVANE_REQUIRED_Required(T, field) T field;
#define KORVANE_REQUIRED_Defaulted(T, field)
#define KORVANE_REQUIRED_AutoKey(T, field)
#define KORVANE_REQUIRED_Nullable(T, field)
#define KORVANE_REQUIRED_FIELD(type, field, sql, mode, def) KORVANE_REQUIRED_##mode(KORVANE_CPP_##type, field)

// Must cover the same modes as KORVANE_REQUIRED_ above, since it reads the members that those
// macros declare. Modes left empty keep their slot absent, so the column stays out of the INSERT
// and the database fills it.
#define KORVANE_INSERT_Required(field) c.field = std::move(required.field);
#define KORVANE_INSERT_Defaulted(field)
#define KORVANE_INSERT_AutoKey(field)
#define KORVANE_INSERT_Nullable(field)
#define KORVANE_INSERT_FIELD(type, field, sql, mode, def) KORVANE_INSERT_##mode(field)

// Gives access to SQLite's implicit rowid for tables whose key is not an auto-increment column. It
// is no declared column, so visit() skips it and the conversions add it separately.
#define KORVANE_ROWID_SLOT_WithRowid Value<qint64> rowid;
#define KORVANE_ROWID_SLOT_NoRowid

// Row is declared ahead because the companion names it in RowType before its definition. Comments
// inside the macro have to use the block form: lines ending in a backslash are joined first, so a
// line comment would swallow the rest. visit() is a template over Self, which lets one body serve
// const objects for output and mutable ones for reading. Fields are visited strictly in declared
// order.
#define KORVANE_DECLARE_TABLE_TYPES(Decl, Row, Companion, sqlName, getter, since, rowidFlag)                           \
    struct Row;                                                                                                        \
    /* Partial row: one slot per column, absent unless given. */                                                       \
    struct Companion {                                                                                                 \
        using RowType = Row;                                                                                           \
        KORVANE_DB_COLUMNS_##Decl(KORVANE_SLOT_FIELD) KORVANE_ROWID_SLOT_                                              \
            ##rowidFlag /* The columns an insert must give. */                                                         \
            struct Required {                                                                                          \
            KORVANE_DB_COLUMNS_##Decl(KORVANE_REQUIRED_FIELD)                                                          \
        };                                                                                                             \
        /* The insert form: the required columns present, every other one absent. */                                   \
        static Companion insert(Required required)                                                                     \
        {                                                                                                              \
            Companion c;                                                                                               \
            KORVANE_DB_COLUMNS_##Decl(KORVANE_INSERT_FIELD) return c;                                                  \
        }                                                                                                              \
        static const TableSchema& schema();                                                                            \
        /* Present slots only, keyed by SQL column name (rowid last). */                                               \
        ColumnMap toColumns() const;                                                                                   \
        QString toString() const;                                                                                      \
        bool operator==(const Companion&) const = default;                                                             \
        template <typename Self, typename F> static void visit(Self& self, F&& f)                                      \
        {                                                                                                              \
            const auto columns_ = schema().columns;                                                                    \
            std::size_t i_ = 0;                                                                                        \
            KORVANE_DB_COLUMNS_##Decl(KORVANE_VISIT_FIELD)                                                             \
        }                                                                                                              \
    };                                                                                                                 \
    /* Row: one field per column, optional where the column is nullable. */                                            \
    struct Row {                                                                                                       \
        using CompanionType = Companion;                                                                               \
        KORVANE_DB_COLUMNS_##Decl(KORVANE_ROW_FIELD) static const TableSchema& schema();                               \
        static Row read(const RowReader& reader);                                                                      \
        /* Every column, except that a null optional field is left out. */                                             \
        ColumnMap toColumns() const;                                                                                   \
        /* Field names in column order; date-times as Unix milliseconds. */                                            \
        QByteArray toJson() const;                                                                                     \
        QString toString() const;                                                                                      \
        bool operator==(const Row&) const = default;                                                                   \
        template <typename Self, typename F> static void visit(Self& self, F&& f)                                      \
        {                                                                                                              \
            const auto columns_ = schema().columns;                                                                    \
            std::size_t i_ = 0;                                                                                        \
            KORVANE_DB_COLUMNS_##Decl(KORVANE_VISIT_FIELD)                                                             \
        }                                                                                                              \
    };                                                                                                                 \
    size_t qHash(const Row& row, size_t seed = 0);                                                                     \
    using Decl##Table = TableDescription<Row, Companion>;

// The member functions declared by this expansion are defined by the matching expansion in
// table_types.cpp, so both must use the same list.
KORVANE_DB_TABLES(KORVANE_DECLARE_TABLE_TYPES)

// The table schemas in creation order (the create step walks this list).
std::span<const TableSchema* const> allTableSchemas();

} // namespace korvane
