#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace korvane {

// An error of SQLite itself (constraint, I/O, busy) or of opening the database.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int sqliteCode, const QString& message);
    int sqliteCode() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// A write refused by the integrity check before any statement ran: one line per
// failing field, "<field>: <reason>".
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(QStringList failures);
    const QStringList& failures() const { return m_failures; }

private:
    QStringList m_failures;
};

// A statement issued after close().
class DatabaseClosedError : public std::runtime_error {
public:
    DatabaseClosedError();
};

} // namespace korvane
