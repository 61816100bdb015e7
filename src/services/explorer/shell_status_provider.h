#pragma once

#include "core/common/lifetime_guard.h"
#include "services/explorer/shell_file_status.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace korvane {

class DriveTreeStore;
class SharedItemsStore;

// The status of each mirrored path, from the item's row in the local database and the
// shared-items store.
class ShellStatusProvider {
public:
    ShellStatusProvider(DriveTreeStore& tree, SharedItemsStore& sharedItems);

    // From path -> item id, path -> status (unknown when the database lacks the item).
    // Database errors reach the caller.
    QCoro::Task<QHash<QString, ShellFileStatus>> snapshot(QHash<QString, QString> mappings);

    // The first rule that applies: "error" or "conflict" gives error; a dirty row or
    // "pending" gives syncing; "synced" gives synced, or shared for a shared item;
    // anything else, and no row at all, unknown.
    static ShellFileStatus statusOf(const QString& syncStatus, bool localDirty, bool shared);

private:
    DriveTreeStore& m_tree;
    SharedItemsStore& m_sharedItems;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
