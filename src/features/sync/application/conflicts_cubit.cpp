#include "features/sync/application/conflicts_cubit.h"

#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/conflict_resolver.h"
#include "shared_models/failure.h"

#include <algorithm>
#include <functional>

namespace korvane {

namespace {

std::vector<ConflictView> conflictViewsOn(DbConnection& db, std::vector<ConflictRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ConflictRow& a, const ConflictRow& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return a.id > b.id;
    });
    std::vector<ConflictView> views;
    views.reserve(rows.size());
    for (const ConflictRow& row : rows) {
        ConflictView view { .id = row.id, .itemId = row.itemId, .kind = row.kind, .createdAt = row.createdAt };
        if (const std::optional<DriveItemRow> item
            = db.selectOne<DriveItemsTable>({ QStringLiteral("\"id\" = ?"), { row.itemId } })) {
            view.name = item->name;
            view.sizeBytes = item->sizeBytes;
            view.updatedAt = item->updatedAt;
            view.contentHash = item->contentHash;
        }
        views.push_back(std::move(view));
    }
    return views;
}

QString conflictsErrorText(const std::exception& error)
{
    return failureFromError(error).message();
}

} // namespace

ConflictsCubit::ConflictsCubit(ConflictDetector& detector, AppDatabase& database, QObject* parent)
    : StateHolder(ConflictsLoading {}, parent)
    , m_detector(detector)
    , m_database(database)
{
}

QCoro::Task<> ConflictsCubit::load()
{
    publish(ConflictsLoading {});
    const LifetimeGuard::Watch alive = m_guard.watch();
    ConflictDetector* detector = &m_detector;
    AppDatabase* database = &m_database;
    std::optional<QString> error;
    std::vector<ConflictView> views;
    try {
        std::vector<ConflictRow> rows = co_await detector->pending();
        std::function<std::vector<ConflictView>(DbConnection&)> read
            = [rows = std::move(rows)](DbConnection& db) { return conflictViewsOn(db, rows); };
        views = co_await database->run<std::vector<ConflictView>>(std::move(read));
    } catch (const std::exception& e) {
        error = conflictsErrorText(e);
    }
    if (!alive || isClosed())
        co_return;
    if (error)
        publish(ConflictsError { *error });
    else
        publish(ConflictsLoaded { std::move(views), std::nullopt });
}

QCoro::Task<> ConflictsCubit::keepLocal(qint64 id)
{
    return resolve(id, ConflictResolver::kKeepLocal);
}

QCoro::Task<> ConflictsCubit::keepRemote(qint64 id)
{
    return resolve(id, ConflictResolver::kKeepRemote);
}

QCoro::Task<> ConflictsCubit::keepBoth(qint64 id)
{
    return resolve(id, ConflictResolver::kKeepBoth);
}

QCoro::Task<> ConflictsCubit::resolve(qint64 id, QString resolution)
{
    const QDateTime now = m_detector.clock().nowUtc();
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> error;
    try {
        std::function<void(DbConnection&)> apply = [id, resolution, now](DbConnection& db) {
            const std::optional<ConflictRow> row
                = db.selectOne<ConflictRecordsTable>({ QStringLiteral("\"id\" = ?"), { id } });
            // A conflict already settled (a second click, another window) is not applied twice.
            if (!row || row->resolution != ConflictDetector::kPending)
                return;
            ConflictResolver::applyResolutionOn(db, *row, resolution, now);
            ConflictDetector::resolveOn(db, id, resolution, now);
        };
        co_await m_database.transaction<void>(std::move(apply));
    } catch (const std::exception& e) {
        error = conflictsErrorText(e);
    }
    if (!alive || isClosed())
        co_return;
    if (error) {
        const auto* loaded = as<ConflictsLoaded>();
        publish(ConflictsLoaded { loaded ? loaded->conflicts : std::vector<ConflictView> {}, error });
        co_return;
    }
    co_await load();
}

} // namespace korvane

#include "moc_conflicts_cubit.cpp"
