/*
 * Reads and sets the hydration state stored for an item id, each method as one database job.
 * "hydrated" is only tested here, as the state that refuses a new start.
 */
#include "data_engine/hydration_state_store.h"

#include "data_engine/app_database.h"

namespace korvane {

namespace {
const QString kHydrationByItem = QStringLiteral("\"item_id\" = ?");
} // namespace

HydrationStateStore::HydrationStateStore(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<std::optional<QString>> HydrationStateStore::stateOf(QString itemId)
{
    return m_database.run<std::optional<QString>>([itemId = std::move(itemId)](DbConnection& db) {
        std::optional<HydrationStateRow> row = db.selectOne<HydrationStatesTable>({ kHydrationByItem, { itemId } });
        // Without a row the answer is nullopt, which keeps "never started" apart from any stored
        // state.
        return row ? std::optional<QString>(std::move(row->state)) : std::nullopt;
    });
}

QCoro::Task<bool> HydrationStateStore::beginHydration(QString itemId)
{
    // The check and the mark share one job, so the answer matches what was written.
    return m_database.run<bool>([itemId = std::move(itemId)](DbConnection& db) {
        const std::optional<HydrationStateRow> row
            = db.selectOne<HydrationStatesTable>({ kHydrationByItem, { itemId } });
        // Only "hydrated" refuses. An item already "hydrating" is marked again and answers true,
        // so a repeated call asks for its download again.
        if (row && row->state == QLatin1String("hydrated"))
            return false;
        HydrationStatesCompanion hydrating = HydrationStatesCompanion::insert({ .itemId = itemId });
        hydrating.state = QStringLiteral("hydrating");
        db.upsert<HydrationStatesTable>(hydrating);
        return true;
    });
}

} // namespace korvane
