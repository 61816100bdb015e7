/*
 * Keeps a linear history as a list of folders and the index of the current one. Each change builds
 * a whole new state and publishes it.
 */
#include "features/files/application/navigation_history_cubit.h"

namespace korvane {

NavigationHistoryCubit::NavigationHistoryCubit(QObject* parent)
    : StateHolder<NavigationHistoryState>(NavigationHistoryState {}, parent)
{
}

void NavigationHistoryCubit::push(const std::optional<QString>& folderId)
{
    const NavigationHistoryState& current = state();
    if (current.index >= 0 && current.entries.at(current.index) == folderId)
        return;
    NavigationHistoryState next;
    // Cuts everything after the current entry: at index 1 of [A, B, C], pushing D gives [A, B, D].
    next.entries = current.entries.mid(0, current.index + 1);
    next.entries.append(folderId);
    if (next.entries.size() > kMaxEntries)
        next.entries.remove(0, next.entries.size() - kMaxEntries);
    // Computed after the trim, which shifts positions: a 51st entry drops the oldest and the index
    // is 49.
    next.index = int(next.entries.size()) - 1;
    publish(std::move(next));
}

void NavigationHistoryCubit::back()
{
    if (!state().canGoBack())
        return;
    NavigationHistoryState next = state();
    --next.index;
    publish(std::move(next));
}

void NavigationHistoryCubit::forward()
{
    if (!state().canGoForward())
        return;
    NavigationHistoryState next = state();
    ++next.index;
    publish(std::move(next));
}

void NavigationHistoryCubit::clear()
{
    publish(NavigationHistoryState {});
}

} // namespace korvane

#include "moc_navigation_history_cubit.cpp"
