#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class AppDatabase;

// Local work the service does not have yet, as the tables count it.
struct UnsentLocalWorkCounts {
    // Outbox entries neither done nor cancelled.
    qint64 unpushedEdits = 0;
    // Uploads neither done nor cancelled.
    qint64 queuedUploads = 0;
};

// The local database as a whole, for emptying it when the user leaves or cleans up.
class LocalDataStore {
public:
    explicit LocalDataStore(AppDatabase& database);

    // Every table that holds the user's data, in the order they are emptied.
    static const QStringList& emptiedTables();

    const QString& filePath() const;
    QCoro::Task<UnsentLocalWorkCounts> unsentWork();
    // In one transaction: counts the unsent work again and, when stillAgreed accepts the
    // counts, deletes every row of emptiedTables() and returns how many. Nothing is
    // deleted when it refuses (nullopt): no work is dropped between the count and the
    // deletes that the caller was not told about.
    QCoro::Task<std::optional<qint64>> emptyAll(std::function<bool(const UnsentLocalWorkCounts&)> stillAgreed);

private:
    AppDatabase& m_database;
};

} // namespace korvane
