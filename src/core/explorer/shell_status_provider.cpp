/*
 * Works out a status for each key of a mapping to item ids, from the local database rows and the
 * store of shared items. snapshot reads the rows in one database job, then applies statusOf to
 * each row once the job is back.
 */
#include "core/explorer/shell_status_provider.h"

#include "core/explorer/shared_items_store.h"
#include "data_engine/app_database.h"

#include <QSet>
#include <functional>

namespace korvane {

namespace {

struct ShellItemRowState {
    QString syncStatus;
    bool localDirty = false;
};

using ShellItemRowStates = QHash<QString, ShellItemRowState>;

} // namespace

ShellStatusProvider::ShellStatusProvider(AppDatabase& database, SharedItemsStore& sharedItems)
    : m_database(database)
    , m_sharedItems(sharedItems)
{
}

// The order of the tests sets the priority: "error" with local changes is still error, and
// "synced" with local changes is syncing, shared or not. `shared` counts only for a clean synced
// row, and an unrecognised text gives unknown.
ShellFileStatus ShellStatusProvider::statusOf(const QString& syncStatus, bool localDirty, bool shared)
{
    if (syncStatus == QLatin1String("error") || syncStatus == QLatin1String("conflict"))
        return ShellFileStatus::error;
    if (localDirty || syncStatus == QLatin1String("pending"))
        return ShellFileStatus::syncing;
    if (syncStatus == QLatin1String("synced"))
        return shared ? ShellFileStatus::shared : ShellFileStatus::synced;
    return ShellFileStatus::unknown;
}

QCoro::Task<QHash<QString, ShellFileStatus>> ShellStatusProvider::snapshot(QHash<QString, QString> mappings)
{
    // A set, so two keys that map to the same item cost one query.
    const QSet<QString> itemIds(mappings.cbegin(), mappings.cend());
    // One job on the database worker for every item, instead of one round trip each.
    std::function<ShellItemRowStates(DbConnection&)> lookup = [itemIds](DbConnection& db) {
        ShellItemRowStates states;
        for (const QString& id : itemIds) {
            const std::optional<DriveItemRow> row
                = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { id } });
            // An item without a row is left out of the result, which the loop after the job reads
            // as unknown.
            if (row)
                states.insert(id, ShellItemRowState { row->syncStatus, row->localDirty });
        }
        return states;
    };
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const ShellItemRowStates states = co_await m_database.run(std::move(lookup));
    // Checked before m_sharedItems is touched, as the provider may have gone during the job. The
    // caller then gets an empty hash, not a list of unknowns.
    if (!alive)
        co_return {};

    QHash<QString, ShellFileStatus> statuses;
    // Walks the mappings and not the rows, so every key gets an entry even when its item was not
    // found.
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it) {
        const auto state = states.constFind(it.value());
        if (state == states.cend()) {
            statuses.insert(it.key(), ShellFileStatus::unknown);
            continue;
        }
        // Only a synced row asks the store, which may read the preferences.
        const bool shared
            = state->syncStatus == QLatin1String("synced") && !state->localDirty && m_sharedItems.contains(it.value());
        statuses.insert(it.key(), statusOf(state->syncStatus, state->localDirty, shared));
    }
    co_return statuses;
}

} // namespace korvane
