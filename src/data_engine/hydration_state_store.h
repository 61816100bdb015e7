#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

class AppDatabase;

// Hydration of the files under pinned folders: "hydrating" once a file's download is
// queued; a file in "hydrated" is left alone.
class HydrationStateStore {
public:
    explicit HydrationStateStore(AppDatabase& database);

    QCoro::Task<std::optional<QString>> stateOf(QString itemId);
    // Marks the file "hydrating" unless it is "hydrated"; true when it was marked, that
    // is when its download is to be queued.
    QCoro::Task<bool> beginHydration(QString itemId);

private:
    AppDatabase& m_database;
};

} // namespace korvane
