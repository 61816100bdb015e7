/*
 * Builds the engine's exceptions, with their text fixed in the std::runtime_error base.
 */
#include "data_engine/database_error.h"

namespace korvane {

DatabaseError::DatabaseError(int sqliteCode, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_code(sqliteCode)
{
}

// The base joins the failures into its text before the member takes them by move.
InvalidDataError::InvalidDataError(QStringList failures)
    : std::runtime_error(
        (QStringLiteral("Invalid data for the statement:\n") + failures.join(QLatin1Char('\n'))).toStdString())
    , m_failures(std::move(failures))
{
}

DatabaseClosedError::DatabaseClosedError()
    : std::runtime_error("The database is closed")
{
}

} // namespace korvane
