#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace korvane {

// One line of the conflicts list: the conflict row and what the cache knows of its item
// (nothing when the item is no longer cached).
struct ConflictView {
    qint64 id = 0;
    QString itemId;
    std::optional<QString> name;
    QString kind;
    QDateTime createdAt;
    std::optional<qint64> sizeBytes;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> contentHash;

    bool operator==(const ConflictView&) const = default;
};

struct ConflictsLoading {
    bool operator==(const ConflictsLoading&) const = default;
};

struct ConflictsLoaded {
    std::vector<ConflictView> conflicts;
    // Why the last resolution did not happen; the conflict stays in the list.
    std::optional<QString> resolutionError;
    bool operator==(const ConflictsLoaded&) const = default;
};

struct ConflictsError {
    QString message;
    bool operator==(const ConflictsError&) const = default;
};

using ConflictsState = std::variant<ConflictsLoading, ConflictsLoaded, ConflictsError>;

} // namespace korvane
