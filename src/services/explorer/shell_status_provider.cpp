/*
 * Works out a status for each mapped path by joining three sources: the path's item id, the item's
 * database row and the shared-items store. snapshot fetches the rows in one call, indexes them by
 * id, then passes each path's row through statusOf.
 */
#include "services/explorer/shell_status_provider.h"

#include "data_engine/drive_tree_store.h"
#include "services/explorer/shared_items_store.h"

#include <QSet>
#include <vector>

namespace korvane {

namespace {

struct ShellItemRowState {
    QString syncStatus;
    bool localDirty = false;
};

using ShellItemRowStates = QHash<QString, ShellItemRowState>;

} // namespace

ShellStatusProvider::ShellStatusProvider(DriveTreeStore& tree, SharedItemsStore& sharedItems)
    : m_tree(tree)
    , m_sharedItems(sharedItems)
{
}

ShellFileStatus ShellStatusProvider::statusOf(const QString& syncStatus, bool localDirty, bool shared)
{
    if (syncStatus == QLatin1String("error") || syncStatus == QLatin1String("conflict"))
        return ShellFileStatus::error;
    // Tested before "synced", so a row marked "synced" with local changes still shows syncing; an
    // error or conflict has already won over both.
    if (localDirty || syncStatus == QLatin1String("pending"))
        return ShellFileStatus::syncing;
    if (syncStatus == QLatin1String("synced"))
        return shared ? ShellFileStatus::shared : ShellFileStatus::synced;
    return ShellFileStatus::unknown;
}

QCoro::Task<QHash<QString, ShellFileStatus>> ShellStatusProvider::snapshot(QHash<QString, QString> mappings)
{
    // Iterating a QHash yields its values, here the item ids; two paths of one item ask for it
    // once.
    const QSet<QString> itemIds(mappings.cbegin(), mappings.cend());
    // One job on the database worker for every item, instead of one round trip each.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    const std::vector<DriveItemRow> rows = co_await m_tree.findAll(itemIds);
    // The provider may be destroyed during the wait, so the watch is taken before it and tested
    // before m_sharedItems is used.
    if (!alive)
        co_return {};
    ShellItemRowStates states;
    for (const DriveItemRow& row : rows)
        states.insert(row.id, ShellItemRowState { row.syncStatus, row.localDirty });

    QHash<QString, ShellFileStatus> statuses;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it) {
        const auto state = states.constFind(it.value());
        // A path without a row still gets an entry, so the result has the same keys as the
        // mappings.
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
