#pragma once

#include "features/sync/domain/push_blocked_summary.h"

#include <QCoroTask>
#include <QString>
#include <chrono>

namespace korvane {

class AppDatabase;
class Clock;
class ContentUpdateBase;
class FilesRepository;
struct SyncJournalData;

// Replays the outbox (sync_journal) against the service, oldest entry first: each entry
// goes in flight, then done or failed; failed ones come back after an exponential
// back-off, five attempts at most. Refusals for a full quota and for a missing
// permission are marked in last_error so that the sync status can count them.
class OutboxPushService {
public:
    static constexpr int maxAttempts = 5;
    static inline const QString quotaPrefix = QStringLiteral("[QUOTA] ");
    static inline const QString permissionPrefix = QStringLiteral("[PERM] ");
    static inline const QString unsupportedOperation = QStringLiteral("Type d'operation non supporte: ");

    OutboxPushService(AppDatabase& database, FilesRepository& files, const Clock& clock);

    // Entries pushed successfully by this call. Errors of single entries are recorded on
    // them; errors of the database leave the call. The first drain of an instance first
    // returns entries left in flight by an ended process to the queue: their push may or
    // may not have reached the service, and every operation here is safe to send again.
    QCoro::Task<int> drain();
    // With the mirror's bases, a content update whose file was edited on a version the
    // service no longer holds is not sent: the local bytes become a conflict copy, the
    // entry is closed as "conflict" and an "update_update" conflict is recorded.
    void setContentBase(ContentUpdateBase* base) { m_contentBase = base; }
    QCoro::Task<PushBlockedSummary> blockedSummary();

    static std::chrono::seconds backoffFor(int attempts, const QString& lastError);

private:
    // False when the entry was not sent because the service moved on (content updates).
    QCoro::Task<bool> dispatch(SyncJournalData entry);
    QCoro::Task<bool> superseded(QString driveId, QString itemId, QString localPath);
    QCoro::Task<> closeAsConflict(SyncJournalData entry);
    QCoro::Task<> markDone(SyncJournalData entry);
    QCoro::Task<> markFailed(SyncJournalData entry, QString failureText);

    AppDatabase& m_database;
    FilesRepository& m_files;
    const Clock& m_clock;
    ContentUpdateBase* m_contentBase = nullptr;
    bool m_recovered = false;
};

} // namespace korvane
