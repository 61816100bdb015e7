#pragma once

#include <QSet>
#include <QString>

namespace korvane {

enum class DeletionOperation { Trashed, PermanentlyDeleted, Restored };

// Items of a drive that were trashed, deleted for good or restored.
struct DeletionEvent {
    QString driveId;
    QSet<QString> itemIds;
    DeletionOperation operation = DeletionOperation::Trashed;

    bool operator==(const DeletionEvent&) const = default;
};

} // namespace korvane
