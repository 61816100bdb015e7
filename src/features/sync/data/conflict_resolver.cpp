/*
 * Turns the choice made for a conflict into changes of the outbox and of the item's sync status,
 * on one connection so that both change together. Each branch settles the item's outbox entries
 * first, then sets the status to "pending" when its local edits are still to be pushed and to
 * "synced" when none are left.
 */
#include "features/sync/data/conflict_resolver.h"

#include "core/common/clock.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/sync_journal_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace korvane {

namespace {

void keepLocalOn(DbConnection& db, const QString& itemId)
{
    SyncJournalStore::retryClosedOn(db, itemId);
    DriveTreeStore::setSyncStatusOn(db, itemId, QStringLiteral("pending"), true);
}

void keepRemoteOn(DbConnection& db, const QString& itemId)
{
    SyncJournalStore::cancelOpenOn(db, itemId);
    DriveTreeStore::setSyncStatusOn(db, itemId, QStringLiteral("synced"), false);
}

// Each call makes a new entry with its own opId, so an edit queued again never shares the
// identifier of the entry it replaces.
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
    entry.state = toStoredText(SyncJournalState::Pending);
    SyncJournalStore::appendOn(db, entry);
}

// Both versions survive: the server's is copied aside under the conflict name before the
// local edits, queued again behind the copy, overwrite the item. Queuing the copy after
// the edits would copy the local version and lose the server's.
void keepBothOn(DbConnection& db, const QString& itemId, const QDateTime& now)
{
    const std::optional<DriveItemRow> item = DriveTreeStore::findOn(db, itemId);
    // Cancelling has to come before any queuing: the edits queued again below carry the same item
    // id and would otherwise be cancelled with the old ones. The returned entries are the only
    // source for that second queuing.
    const std::vector<SyncJournalData> edits = SyncJournalStore::cancelOpenOn(db, itemId);
    // Without a row in the tree there is no name or drive to build a copy from; the edits are
    // still queued again.
    if (item) {
        QJsonObject fork { { QStringLiteral("sourceItemId"), item->id },
            { QStringLiteral("name"), ConflictResolver::conflictCopyName(item->name) } };
        if (item->parentId)
            fork.insert(QStringLiteral("parentId"), *item->parentId);
        // The copy is a new item, so its entry gets a fresh id and names the original only in the
        // payload, as sourceItemId.
        queueEntryOn(db, item->driveId, QUuid::createUuid().toString(QUuid::WithoutBraces),
            ConflictResolver::kCreateFork, QString::fromUtf8(QJsonDocument(fork).toJson(QJsonDocument::Compact)), now);
    }
    for (const SyncJournalData& edit : edits)
        queueEntryOn(db, edit.driveId, edit.itemId, edit.opType, edit.payload, now);
    // Only the local edits decide the status: with none, the item itself matches the server even
    // though a copy is queued.
    if (edits.empty())
        DriveTreeStore::setSyncStatusOn(db, itemId, QStringLiteral("synced"), false);
    else
        DriveTreeStore::setSyncStatusOn(db, itemId, QStringLiteral("pending"), true);
}

} // namespace

ConflictResolver::ConflictResolver(SyncJournalStore& journal, const Clock& clock)
    : m_journal(journal)
    , m_clock(clock)
{
}

void ConflictResolver::applyResolutionOn(
    DbConnection& db, const ConflictRow& conflict, const QString& resolution, const QDateTime& now)
{
    if (resolution == kKeepLocal)
        keepLocalOn(db, conflict.itemId);
    else if (resolution == kKeepRemote)
        keepRemoteOn(db, conflict.itemId);
    else if (resolution == kKeepBoth)
        keepBothOn(db, conflict.itemId, now);
}

QCoro::Task<> ConflictResolver::applyResolution(ConflictRow conflict, QString resolution)
{
    const QDateTime now = m_clock.nowUtc();
    // The row and the choice are moved into the lambda because this function's parameters end when
    // it returns the task.
    return m_journal.transaction([conflict = std::move(conflict), resolution = std::move(resolution), now](
                                     DbConnection& db) { applyResolutionOn(db, conflict, resolution, now); });
}

QString ConflictResolver::conflictCopyName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (conflit)");
    // -1 means no dot and 0 a leading one, so ".bashrc" gives ".bashrc (conflit)". Only the last
    // dot counts: "archive.tar.gz" has it at 11 and gives "archive.tar (conflit).gz".
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

} // namespace korvane
