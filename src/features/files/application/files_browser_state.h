#pragma once

#include "features/files/application/breadcrumb.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QList>
#include <QString>
#include <variant>

namespace korvane {

struct FilesBrowserInitial {
    bool operator==(const FilesBrowserInitial&) const = default;
};
// The root of a drive is being resolved.
struct FilesBrowserLoading {
    bool operator==(const FilesBrowserLoading&) const = default;
};
// The root could not be reached and nothing is cached. While offline the failure is the
// network failure kOfflineMessage; otherwise it is the service's own answer (signed
// out, forbidden, server error), so the screen tells the user what really happened.
struct FilesBrowserError {
    static inline const QString kOfflineMessage = QStringLiteral("Aucune donnee disponible hors-ligne pour ce drive");

    Failure failure;
    bool operator==(const FilesBrowserError& other) const { return failure == other.failure; }
};
// A folder is open. `items` are its cached children in the database's order; the view
// sorts and filters them for display.
struct FilesBrowserLoaded {
    QString driveId;
    DriveItem current;
    QList<DriveItem> items;
    // Root first; the last crumb is the open folder.
    QList<Breadcrumb> breadcrumbs;
    bool actionPending = false;

    bool isRoot() const { return breadcrumbs.size() < 2; }
    bool operator==(const FilesBrowserLoaded&) const = default;
};

using FilesBrowserState = std::variant<FilesBrowserInitial, FilesBrowserLoading, FilesBrowserError, FilesBrowserLoaded>;

} // namespace korvane
