/*
 * Publishes the pending conflicts as loading, loaded or failed, and applies the user's choice for
 * one of them. The three choices differ only in the resolution they pass to resolve(), which
 * settles the conflict and then runs load() again, or publishes the error beside the list already
 * shown. Both coroutines keep results in locals while waiting and touch the holder again only
 * after checking that it still exists and is open.
 */
#include "features/sync/application/conflicts_cubit.h"

#include "core/common/clock.h"
#include "data_engine/conflict_record_store.h"
#include "features/sync/data/conflict_resolver.h"
#include "shared_models/failure.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

namespace {

void sortNewestConflictFirst(std::vector<ConflictRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ConflictRow& a, const ConflictRow& b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        // Conflicts recorded at the same instant fall back to the id, the higher first: 9 comes
        // before 7.
        return a.id > b.id;
    });
}

std::vector<ConflictView> conflictViewsOf(
    const std::vector<std::pair<ConflictRow, std::optional<DriveItemRow>>>& conflicts)
{
    std::vector<ConflictView> views;
    views.reserve(conflicts.size());
    for (const auto& [row, item] : conflicts) {
        ConflictView view { .id = row.id, .itemId = row.itemId, .kind = row.kind, .createdAt = row.createdAt };
        // An item gone from the cache leaves these fields empty, but its conflict is still listed.
        if (item) {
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

ConflictsCubit::ConflictsCubit(ConflictRecordStore& records, const Clock& clock, QObject* parent)
    : StateHolder(ConflictsLoading {}, parent)
    , m_records(records)
    , m_clock(clock)
{
}

QCoro::Task<> ConflictsCubit::load()
{
    publish(ConflictsLoading {});
    const LifetimeGuard::Watch alive = m_guard.watch();
    // The holder may be destroyed during the first wait, so the second call goes through this
    // local pointer rather than the member.
    ConflictRecordStore* records = &m_records;
    std::optional<QString> error;
    std::vector<ConflictView> views;
    try {
        std::vector<ConflictRow> rows = co_await records->pending();
        sortNewestConflictFirst(rows);
        const std::vector<std::pair<ConflictRow, std::optional<DriveItemRow>>> withItems
            = co_await records->withItems(std::move(rows));
        views = conflictViewsOf(withItems);
    } catch (const std::exception& e) {
        error = conflictsErrorText(e);
    }
    // The watch is tested first: once the holder is gone, even isClosed() must not be called.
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
    // Read once before the wait, so the settled record and the applied choice carry the same time.
    const QDateTime now = m_clock.nowUtc();
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> error;
    try {
        // A conflict already settled (a second click, another window) is not applied twice.
        std::function<void(DbConnection&, const ConflictRow&)> apply
            = [resolution, now](DbConnection& db, const ConflictRow& row) {
                  ConflictResolver::applyResolutionOn(db, row, resolution, now);
              };
        co_await m_records.settle(id, resolution, now, std::move(apply));
    } catch (const std::exception& e) {
        error = conflictsErrorText(e);
    }
    if (!alive || isClosed())
        co_return;
    if (error) {
        // The state is read after the wait, as it may have changed meanwhile. If a list is not
        // loaded at this point, the error is published with an empty one.
        const auto* loaded = as<ConflictsLoaded>();
        publish(ConflictsLoaded { loaded ? loaded->conflicts : std::vector<ConflictView> {}, error });
        co_return;
    }
    // Reading the list again drops the settled conflict and clears an earlier resolution error.
    co_await load();
}

} // namespace korvane

#include "moc_conflicts_cubit.cpp"
