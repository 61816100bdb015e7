#pragma once

#include "core/common/file_hasher.h"
#include "data_engine/account_state_store.h"
#include "data_engine/sync_journal_store.h"
#include "features/sync/domain/push_blocked_summary.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class ContentUpdateBase;
class FilesRepository;
class ReplacedVersionSource;

// Replays the outbox (sync_journal) against the service, oldest entry first: each entry
// goes in flight, then done or failed; failed ones come back after an exponential
// back-off. One entry goes at a time, its call awaited before the next is taken. Only
// the service's refusals use up an entry's five attempts: an edit made offline, or while
// the service is down, waits as long as it takes to be sent. Refusals for a full quota
// and for a missing permission are marked in last_error so that the sync status can
// count them.
class OutboxPushService {
public:
    static constexpr int maxAttempts = SyncJournalStore::maxPushAttempts;
    static inline const QString quotaPrefix = QStringLiteral("[QUOTA] ");
    static inline const QString permissionPrefix = QStringLiteral("[PERM] ");
    // The push did not reach a service able to answer it (no network, time-out, 5xx, 429).
    static inline const QString unreachablePrefix = QStringLiteral("[NET] ");
    static inline const QString unsupportedOperation = QStringLiteral("Type d'operation non supporte: ");
    // Versions of other writers recovered after one content update, newest first.
    static constexpr qint64 maxReplacedVersions = 5;

    using CurrentUserId = std::function<std::optional<QString>()>;

    // With the signed-in account: no run starts while the outbox still holds another
    // account's entries (their handing over failed and the session is ending).
    OutboxPushService(
        SyncJournalStore& journal, FilesRepository& files, const Clock& clock, CurrentUserId currentUserId = {});

    // Entries pushed successfully by this call. Errors of single entries are recorded on
    // them; errors of the database leave the call. The first drain of an instance, and the
    // first after a run cut short, first returns entries left in flight to the queue: their
    // push may or may not have reached the service, and every operation here is safe to
    // send again.
    // A run writes only while the tables are the account's it began for: once they change
    // hands it stops with TablesChangedHands, and the entry it held goes again when that
    // account's entries are next drained.
    QCoro::Task<int> drain();
    // With the mirror's bases, a content update whose file was edited on a version the
    // service no longer holds is not sent: the local bytes become a conflict copy, the
    // entry is closed as "conflict" and an "update_update" conflict is recorded.
    void setContentBase(ContentUpdateBase* base) { m_contentBase = base; }
    // The service replaces content without condition: writes of other clients that land
    // between the look at the base and the update are replaced unseen. With the source of
    // stored versions, their bytes are fetched back after the update and kept as conflict
    // copies beside the file, with an "update_update" conflict.
    void setReplacedVersionSource(ReplacedVersionSource* source) { m_replacedVersions = source; }
    QCoro::Task<PushBlockedSummary> blockedSummary();

    static std::chrono::seconds backoffFor(int attempts, const QString& lastError);

private:
    // How an entry went: not sent because the service moved on (content updates), or
    // sent, with what the service answered to a content update.
    struct Dispatched {
        bool sent = true;
        std::optional<PushedContent> content;
    };
    QCoro::Task<int> pushDue(bool recover, std::optional<TablesHeldBy> heldBy);
    QCoro::Task<Dispatched> dispatch(SyncJournalData entry, std::optional<TablesHeldBy> heldBy);
    // Writes how the entry went: failed with the text, done, or closed as a conflict.
    // True when it went and was still the push's to close.
    QCoro::Task<bool> close(
        SyncJournalData entry, QString failureText, Dispatched dispatched, std::optional<TablesHeldBy> heldBy);
    // What the look before a content update found.
    struct BaseLook {
        bool superseded = false;
        // The service already holds the file's bytes (an update whose answer was lost
        // with the process that sent it): nothing to send, the item as it stands.
        std::optional<DriveItem> alreadyThere;
        // The version and hash the service held while it still held the base.
        std::optional<qint64> version;
        std::optional<QString> base;
    };
    QCoro::Task<BaseLook> lookAtBase(QString driveId, QString itemId, QString localPath);
    QCoro::Task<> keepReplacedVersions(
        SyncJournalData entry, QString localPath, BaseLook look, DriveItem updated, std::optional<TablesHeldBy> heldBy);
    // The entry's content goes once more (the file changed while it was sent), unless an
    // update with the same payload already waits.
    QCoro::Task<> sendContentAgain(SyncJournalData entry, std::optional<TablesHeldBy> heldBy);
    QCoro::Task<> closeAsConflict(SyncJournalData entry, std::optional<TablesHeldBy> heldBy);
    QCoro::Task<bool> markContentPushed(
        SyncJournalData entry, PushedContent pushed, std::optional<TablesHeldBy> heldBy);
    QCoro::Task<> markFailed(SyncJournalData entry, QString failureText, std::optional<TablesHeldBy> heldBy);

    SyncJournalStore& m_journal;
    FilesRepository& m_files;
    const Clock& m_clock;
    ContentUpdateBase* m_contentBase = nullptr;
    ReplacedVersionSource* m_replacedVersions = nullptr;
    CurrentUserId m_currentUserId;
    // The account whose entries left in flight were last put back in the queue. None
    // before the first drain and after a run was cut off by a change of account: the entry
    // that run held waits in flight until its account's next drain puts it back.
    std::optional<std::optional<QString>> m_recoveredFor;
    FileHasher m_hasher;
};

} // namespace korvane
