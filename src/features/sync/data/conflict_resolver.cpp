#include "features/sync/data/conflict_resolver.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace korvane {

namespace {

Where resolverItemWhere(const QString& itemId)
{
    return { QStringLiteral("\"id\" = ?"), { itemId } };
}

void setItemSyncState(DbConnection& db, const QString& itemId, const QString& syncStatus, bool dirty)
{
    DriveItemsCompanion change;
    change.syncStatus = syncStatus;
    change.localDirty = dirty;
    db.update<DriveItemsTable>(change, resolverItemWhere(itemId));
}

void keepLocalOn(DbConnection& db, const QString& itemId)
{
    SyncJournalCompanion retry;
    retry.state = QStringLiteral("pending");
    retry.attempts = qint64(0);
    retry.lastError = std::nullopt;
    db.update<SyncJournalTable>(retry,
        { QStringLiteral("\"item_id\" = ? AND \"state\" IN ('failed', 'conflict', 'canceled', 'inflight')"),
            { itemId } });
    setItemSyncState(db, itemId, QStringLiteral("pending"), true);
}

// The entries cancelled, oldest first, so that "keep both" can queue them again.
std::vector<SyncJournalData> cancelOpenEntriesOn(DbConnection& db, const QString& itemId)
{
    const Where open { QStringLiteral("\"item_id\" = ? AND \"state\" IN ('pending', 'inflight', 'failed', 'conflict')"),
        { itemId } };
    std::vector<SyncJournalData> entries = db.select<SyncJournalTable>(open, QStringLiteral("\"seq\" ASC"));
    SyncJournalCompanion cancel;
    cancel.state = QStringLiteral("canceled");
    db.update<SyncJournalTable>(cancel, open);
    return entries;
}

void keepRemoteOn(DbConnection& db, const QString& itemId)
{
    cancelOpenEntriesOn(db, itemId);
    setItemSyncState(db, itemId, QStringLiteral("synced"), false);
}

void queueEntryOn(DbConnection& db, const QString& driveId, const std::optional<QString>& itemId, const QString& opType,
    const QString& payload, const QDateTime& now)
{
    SyncJournalCompanion entry
        = SyncJournalCompanion::insert({ .opId = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .driveId = driveId,
            .opType = opType,
            .createdAt = now });
    entry.itemId = itemId;
    entry.payload = payload;
    entry.state = QStringLiteral("pending");
    db.insert<SyncJournalTable>(entry);
}

// Both versions survive: the server's is copied aside under the conflict name before the
// local edits, queued again behind the copy, overwrite the item. Queuing the copy after
// the edits would copy the local version and lose the server's.
void keepBothOn(DbConnection& db, const QString& itemId, const QDateTime& now)
{
    const std::optional<DriveItemRow> item = db.selectOne<DriveItemsTable>(resolverItemWhere(itemId));
    const std::vector<SyncJournalData> edits = cancelOpenEntriesOn(db, itemId);
    if (item) {
        QJsonObject fork { { QStringLiteral("sourceItemId"), item->id },
            { QStringLiteral("name"), ConflictResolver::conflictCopyName(item->name) } };
        if (item->parentId)
            fork.insert(QStringLiteral("parentId"), *item->parentId);
        queueEntryOn(db, item->driveId, QUuid::createUuid().toString(QUuid::WithoutBraces),
            ConflictResolver::kCreateFork, QString::fromUtf8(QJsonDocument(fork).toJson(QJsonDocument::Compact)), now);
    }
    for (const SyncJournalData& edit : edits)
        queueEntryOn(db, edit.driveId, edit.itemId, edit.opType, edit.payload, now);
    if (edits.empty())
        setItemSyncState(db, itemId, QStringLiteral("synced"), false);
    else
        setItemSyncState(db, itemId, QStringLiteral("pending"), true);
}

} // namespace

ConflictResolver::ConflictResolver(AppDatabase& database, const Clock& clock)
    : m_database(database)
    , m_clock(clock)
{
}

void ConflictResolver::applyResolutionOn(
    DbConnection& db, const ConflictRow& conflict, const QString& resolution, const QDateTime& now)
{
    db.transaction([&] {
        if (resolution == kKeepLocal)
            keepLocalOn(db, conflict.itemId);
        else if (resolution == kKeepRemote)
            keepRemoteOn(db, conflict.itemId);
        else if (resolution == kKeepBoth)
            keepBothOn(db, conflict.itemId, now);
    });
}

QCoro::Task<> ConflictResolver::applyResolution(ConflictRow conflict, QString resolution)
{
    const QDateTime now = m_clock.nowUtc();
    return m_database.transaction<void>([conflict = std::move(conflict), resolution = std::move(resolution), now](
                                            DbConnection& db) { applyResolutionOn(db, conflict, resolution, now); });
}

QString ConflictResolver::conflictCopyName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (conflit)");
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

} // namespace korvane
