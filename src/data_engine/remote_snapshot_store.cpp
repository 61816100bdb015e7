#include "data_engine/remote_snapshot_store.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

namespace korvane {

RemoteSnapshotStore::RemoteSnapshotStore(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

void RemoteSnapshotStore::recordOn(DbConnection& db, const QString& itemId, const std::optional<QString>& name,
    const std::optional<QString>& parentId, qint64 seq, const QDateTime& now)
{
    RemoteSnapshotsCompanion row = RemoteSnapshotsCompanion::insert({ .itemId = itemId, .observedAt = now });
    row.remoteEtag = std::optional<QString>(QString());
    row.remoteSeq = seq;
    row.remoteParentId = parentId;
    row.remoteName = name;
    db.insert<RemoteSnapshotsTable>(row, InsertMode::InsertOrReplace);
}

QCoro::Task<> RemoteSnapshotStore::record(
    QString itemId, std::optional<QString> name, std::optional<QString> parentId, qint64 seq)
{
    const QDateTime now = m_clock.nowUtc();
    return m_database.run<void>([itemId = std::move(itemId), name = std::move(name), parentId = std::move(parentId),
                                    seq, now](DbConnection& db) { recordOn(db, itemId, name, parentId, seq, now); });
}

} // namespace korvane
