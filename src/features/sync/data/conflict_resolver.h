#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace korvane {

class Clock;
class DbConnection;
class SyncJournalStore;

// Carries out the user's choice for a conflict on the outbox (sync_journal) and on the
// cached tree (drive_items). It does not touch the conflict row itself.
class ConflictResolver {
public:
    static inline const QString kKeepLocal = QStringLiteral("keep_local");
    static inline const QString kKeepRemote = QStringLiteral("keep_remote");
    static inline const QString kKeepBoth = QStringLiteral("keep_both");
    static inline const QString kCreateFork = QStringLiteral("create_fork");

    ConflictResolver(SyncJournalStore& journal, const Clock& clock);

    // "keep_local", "keep_remote" or "keep_both" in one transaction; any other value
    // does nothing. The On form runs inside the caller's transaction.
    QCoro::Task<> applyResolution(ConflictRow conflict, QString resolution);
    static void applyResolutionOn(
        DbConnection& db, const ConflictRow& conflict, const QString& resolution, const QDateTime& now);

    // "rapport.docx" gives "rapport (conflit).docx"; a leading dot starts no extension.
    static QString conflictCopyName(const QString& name);

private:
    SyncJournalStore& m_journal;
    const Clock& m_clock;
};

} // namespace korvane
