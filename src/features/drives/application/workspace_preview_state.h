#pragma once

#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

// Also the initial state.
struct WorkspacePreviewLoading {
    bool operator==(const WorkspacePreviewLoading&) const = default;
};
struct WorkspacePreviewLoaded {
    // The first page of the folder (at most WorkspacePreviewCubit::kPageSize items).
    QList<DriveItem> items;
    // Every item of the folder, as reported by the service.
    qint64 total = 0;
    bool operator==(const WorkspacePreviewLoaded&) const = default;
};
struct WorkspacePreviewError {
    Failure failure;
    bool operator==(const WorkspacePreviewError& other) const { return failure == other.failure; }
};

using WorkspacePreviewState = std::variant<WorkspacePreviewLoading, WorkspacePreviewLoaded, WorkspacePreviewError>;

} // namespace korvane
