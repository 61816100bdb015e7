#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class AppDatabase;
class Clock;

// The download cache's records: where each item's downloaded copy lies and the content
// hash it was checked against. Rows are written by DownloadTaskStore::complete.
class CachedFileStore {
public:
    CachedFileStore(AppDatabase& database, const Clock& clock);

    // A copy is fresh for any caller without an expected hash (or with an empty one);
    // otherwise only when its stored hash is not empty and equals the expected one,
    // letter case aside.
    static bool isFresh(const std::optional<QString>& storedHash, const std::optional<QString>& expectedHash);

    // The path of the item's copy when it is recorded, its file exists and it is
    // fresh; the access time is then renewed. Otherwise nothing, and nothing is written.
    QCoro::Task<std::optional<QString>> cachedPath(QString itemId, std::optional<QString> expectedHash = std::nullopt);
    // Sets the pinned flag of the item's record, when it has one.
    QCoro::Task<> setPinned(QString itemId, bool pinned);

private:
    AppDatabase& m_database;
    const Clock& m_clock;
};

} // namespace korvane
