/*
 * Turns typed queries into published search states. A call to queryChanged restarts the timer, the
 * timer starts search, and search publishes the loading state, then the hits or the failure. A
 * generation number shared by these steps tells a late answer from the current one. Independently,
 * deletion events rewrite the results on display.
 */
#include "features/search/application/search_cubit.h"

#include "core/common/fire_and_forget.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/search/data/search_remote_datasource.h"
#include "features/sharing/application/search_debounce_timer.h"

namespace korvane {

SearchCubit::SearchCubit(
    SearchRemoteDatasource& remote, DeletionBroadcaster& deletions, std::unique_ptr<SearchDebounceTimer> timer,
    QObject* parent)
    : StateHolder<SearchState>(SearchIdle {}, parent)
    , m_remote(remote)
    , m_timer(timer ? std::move(timer) : std::make_unique<QtSearchDebounceTimer>())
{
    m_deletionSub = connect(&deletions, &DeletionBroadcaster::events, this, &SearchCubit::prune);
}

SearchCubit::~SearchCubit()
{
    disconnect(m_deletionSub);
}

void SearchCubit::queryChanged(
    const QString& query, const std::optional<QString>& driveId, const SearchFilters& filters, SearchScope scope)
{
    if (isClosed())
        return;
    m_timer->cancel();
    // Advanced before the length check: if "ab" runs as generation 1 and the user goes back to
    // "a", generation 2 publishes SearchIdle and the answer to "ab" is dropped.
    const quint64 generation = ++m_generation;
    // Spaces do not count towards the length, but the query is sent as typed.
    if (query.trimmed().size() < kMinLength) {
        publish(SearchIdle {});
        return;
    }
    m_timer->start(kDebounceMs, [this, generation, query, driveId, filters, scope] {
        fireAndForget(search(generation, query, driveId, filters, scope), QStringLiteral("recherche"));
    });
}

void SearchCubit::close()
{
    m_timer->cancel();
    disconnect(m_deletionSub);
    StateHolder<SearchState>::close();
}

QCoro::Task<> SearchCubit::search(
    quint64 generation, QString query, std::optional<QString> driveId, SearchFilters filters, SearchScope scope)
{
    const LifetimeGuard::Watch alive = watch();
    // Published when the timer fires, so earlier results stay visible during the typing pause.
    publish(SearchLoading { query });
    std::optional<Failure> failure;
    try {
        const bool acrossDrives = scope == SearchScope::global || !driveId;
        QList<SearchHit> hits;
        if (acrossDrives) {
            QList<SearchHit> found = co_await m_remote.globalSearch(query, filters);
            hits = std::move(found);
        } else {
            QList<SearchHit> found = co_await m_remote.driveSearch(*driveId, query);
            hits = std::move(found);
        }
        // "alive" comes first: after the co_await the cubit may be destroyed, and m_generation
        // must not be read then.
        if (alive && generation == m_generation)
            publish(SearchResults { query, hits, scope });
        co_return;
    } catch (const Failure& caught) {
        failure = caught;
    }
    if (alive && generation == m_generation)
        publish(SearchError { *failure });
}

void SearchCubit::prune(const DeletionEvent& event)
{
    if (event.operation == DeletionOperation::Restored)
        return;
    const auto* results = as<SearchResults>();
    if (!results)
        return;
    QList<SearchHit> kept;
    for (const SearchHit& hit : results->hits) {
        if (!event.itemIds.contains(hit.item.id))
            kept.append(hit);
    }
    // Without a removed hit nothing is published, which spares listeners an identical state.
    if (kept.size() == results->hits.size())
        return;
    publish(SearchResults { results->query, kept, results->scope });
}

} // namespace korvane

#include "moc_search_cubit.cpp"
