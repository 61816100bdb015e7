#pragma once

#include "core/common/state_holder.h"
#include "features/search/application/search_state.h"
#include "features/sharing/application/search_debounce_timer.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

class DeletionBroadcaster;
class SearchRemoteDatasource;
struct DeletionEvent;

// Searches what the user types once the typing pauses for kDebounceMs. Every call
// makes the searches before it stale, a short query included, so an answer is published
// only when no other query was typed after its own. Trashed and deleted items leave the
// results as the deletion events arrive.
class SearchCubit : public StateHolder<SearchState> {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr int kMinLength = 2;

    // Without a timer, Qt's.
    SearchCubit(SearchRemoteDatasource& remote, DeletionBroadcaster& deletions,
        std::unique_ptr<SearchDebounceTimer> timer = {}, QObject* parent = nullptr);
    ~SearchCubit() override;

    // Without a drive, or in the global scope, the search goes across drives with the
    // filters; a drive search ignores them.
    void queryChanged(const QString& query, const std::optional<QString>& driveId, const SearchFilters& filters = {},
        SearchScope scope = SearchScope::drive);
    void close() override;

private:
    QCoro::Task<> search(quint64 generation, QString query, std::optional<QString> driveId, SearchFilters filters,
        SearchScope scope);
    void prune(const DeletionEvent& event);

    SearchRemoteDatasource& m_remote;
    std::unique_ptr<SearchDebounceTimer> m_timer;
    QMetaObject::Connection m_deletionSub;
    quint64 m_generation = 0;
};

} // namespace korvane
