#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/navigation_history_state.h"

namespace korvane {

// Back and forward through the folders of the active drive. Cleared whenever the
// active drive changes, so the history never crosses drives.
class NavigationHistoryCubit : public StateHolder<NavigationHistoryState> {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 50;

    explicit NavigationHistoryCubit(QObject* parent = nullptr);

    // Opens a folder (none: the root): drops the forward entries and keeps the newest
    // kMaxEntries. Nothing happens when that folder is already the current entry.
    void push(const std::optional<QString>& folderId);
    // Move one entry within the list; nothing at either end.
    void back();
    void forward();
    void clear();
};

} // namespace korvane
