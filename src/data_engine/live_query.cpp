/*
 * Keeps the part of a live query that does not depend on its result type: the link to its
 * database, the emission count and the signals.
 */
#include "data_engine/live_query.h"

#include "data_engine/app_database.h"

namespace korvane {

LiveQueryBase::~LiveQueryBase()
{
    // The QPointer turns null when the database is destroyed first, and there is then nothing to
    // unwatch.
    if (m_database)
        m_database->unwatch(m_id);
}

void LiveQueryBase::attach(AppDatabase* database, quint64 id)
{
    m_database = database;
    m_id = id;
}

void LiveQueryBase::publish()
{
    // Counted before the signal, so a directly connected slot already sees the new number.
    ++m_emissions;
    Q_EMIT updated();
}

void LiveQueryBase::publishError(const QString& message)
{
    Q_EMIT failed(message);
}

} // namespace korvane

#include "moc_live_query.cpp"
