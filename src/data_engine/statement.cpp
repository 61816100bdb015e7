#include "data_engine/statement.h"

#include "data_engine/database_error.h"

#include <QStringEncoder>
#include <sqlite3.h>

namespace korvane {

void throwSqliteError(sqlite3* db, int code, const QString& context)
{
    QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    if (!context.isEmpty())
        message = context + QLatin1String(": ") + message;
    throw DatabaseError(code, message);
}

Statement::Statement(sqlite3* db, sqlite3_stmt* statement, StatementSlot* slot, bool owned)
    : m_db(db)
    , m_statement(statement)
    , m_slot(slot)
    , m_owned(owned)
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(other.m_statement)
    , m_slot(other.m_slot)
    , m_owned(other.m_owned)
{
    other.m_statement = nullptr;
    other.m_slot = nullptr;
}

Statement::~Statement()
{
    if (!m_statement)
        return;
    if (m_owned) {
        sqlite3_finalize(m_statement);
        return;
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (m_slot)
        m_slot->inUse = false;
}

namespace {

// SQLite reads a leading U+FEFF or U+FFFE of a UTF-16 text as a byte-order mark and
// stores invalid UTF-16 its own way: such texts keep going through its conversion, so
// every text is stored exactly as before whichever way it was bound.
bool startsWithByteOrderMark(QStringView text)
{
    return !text.isEmpty() && (text.front() == QChar(0xFEFF) || text.front() == QChar(0xFFFE));
}

} // namespace

void Statement::bind(int index, const QString& value)
{
    int rc = SQLITE_OK;
    if (m_slot && !value.isEmpty() && index > 0 && !startsWithByteOrderMark(value)) {
        if (m_slot->texts.size() < std::size_t(index))
            m_slot->texts.resize(std::size_t(index));
        QByteArray& utf8 = m_slot->texts[std::size_t(index - 1)];
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype space = encoder.requiredSpace(value.size());
        if (utf8.size() < space)
            utf8.resize(space);
        const char* end = encoder.appendToBuffer(utf8.data(), value);
        // The encoder finds invalid UTF-16 as it goes (a lone surrogate): that text is
        // bound as UTF-16 below instead, without a scan of every text beforehand.
        if (!encoder.hasError()) {
            rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(end - utf8.constData()), SQLITE_STATIC);
            if (rc != SQLITE_OK)
                throwSqliteError(m_db, rc);
            return;
        }
    }
    // A null QString would bind as NULL; an empty text is still a text. The length is
    // given, so no terminator is needed: utf16() would copy every literal to add one.
    static const char16_t empty = 0;
    const void* data = value.isNull() ? static_cast<const void*>(&empty) : static_cast<const void*>(value.constData());
    rc = sqlite3_bind_text16(m_statement, index, data, int(value.size() * 2), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

void Statement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

void Statement::bind(int index, bool value)
{
    bind(index, qint64(value ? 1 : 0));
}

void Statement::bind(int index, const QDateTime& value)
{
    if (!value.isValid())
        bindNull(index);
    else
        bind(index, qint64(value.toSecsSinceEpoch()));
}

void Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK)
        throwSqliteError(m_db, rc);
}

void Statement::bind(int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                bindNull(index);
            } else if constexpr (std::is_same_v<V, qint64>) {
                bind(index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                const int rc = sqlite3_bind_double(m_statement, index, v);
                if (rc != SQLITE_OK)
                    throwSqliteError(m_db, rc);
            } else if constexpr (std::is_same_v<V, QString>) {
                bind(index, v);
            } else {
                const int rc
                    = sqlite3_bind_blob64(m_statement, index, v.constData(), sqlite3_uint64(v.size()), SQLITE_STATIC);
                if (rc != SQLITE_OK)
                    throwSqliteError(m_db, rc);
            }
        },
        value);
}

void Statement::bindAll(const std::vector<SqlValue>& values, int firstIndex)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(firstIndex + int(i), values[i]);
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void Statement::rewind()
{
    sqlite3_reset(m_statement);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqliteError(m_db, rc);
}

int Statement::execute()
{
    while (step()) { }
    return sqlite3_changes(m_db);
}

qint64 Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString Statement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

} // namespace korvane
