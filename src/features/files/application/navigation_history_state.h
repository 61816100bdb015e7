#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// The folders visited in the file browser, for back and forward.
struct NavigationHistoryState {
    // Folder ids in visiting order; none stands for a drive's root.
    QList<std::optional<QString>> entries;
    // The current entry; -1 when there is none.
    int index = -1;

    bool canGoBack() const { return index > 0; }
    bool canGoForward() const { return index >= 0 && index < entries.size() - 1; }

    bool operator==(const NavigationHistoryState&) const = default;
};

} // namespace korvane
