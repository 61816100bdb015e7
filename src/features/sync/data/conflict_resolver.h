#pragma once

#include "data_engine/table_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace korvane {

class AppDatabase;
class Clock;
class DbConnection;

// Carries out the user's choice for a conflict on the outbox (sync_journal) and on the
// cached tree (drive_items). It does not touch the conflict row itself.
class ConflictResolver {
public:
    static inline const QString kKeepLocal = QStringLiteral("keep_local");
    static inline const QString kKeepRemote = QStringLiteral("keep_remote");
    static inline const QString kKeepBoth = QStringLiteral("keep_both");
    static inline const QString kCreateFork = QStringLiteral("create_fork");

    ConflictResolver(AppDatabase& database, const Clock& clock);

    // "keep_local", "keep_remote" or "keep_both" in one transaction; any other value
    // does nothing.
    QCoro::Task<> applyResolution(ConflictRow conflict, QString resolution);
    static void applyResolutionOn(
        DbConnection& db, const ConflictRow& conflict, const QString& resolution, const QDateTime& now);

    // "rapport.docx" gives "rapport (conflit).docx"; a leading dot starts no extension.
    static QString conflictCopyName(const QString& name);

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane
