#pragma once

#include "core/common/lifetime_guard.h"
#include "features/files/application/breadcrumb.h"
#include "features/files/application/files_browser_event.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

class FilesBrowserBloc;
class FilesRepository;
class LocalDriveRepository;
class NavigationHistoryCubit;
template <typename T> class LiveQuery;

// The browser's navigation: which folder the FilesBrowserBloc it belongs to shows. A
// folder opens local-first: its cached children are shown at once, the service's listing
// is pulled into the local database in the background, and the listing then follows the
// database.
//
// Navigations (root, folder, crumb, back, forward) supersede each other: only the newest
// one the user asked for may publish, so a slow answer for an earlier folder or an
// earlier drive never replaces a later one. A folder opened while a root is still
// loading waits for that root instead of being dropped.
class FilesBrowserNavigation {
public:
    FilesBrowserNavigation(FilesBrowserBloc& browser, FilesRepository& files, LocalDriveRepository& local,
        NavigationHistoryCubit& history);
    ~FilesBrowserNavigation();

    QCoro::Task<> onOpenRoot(OpenRoot event);
    QCoro::Task<> onOpenFolder(OpenFolder event);
    QCoro::Task<> onNavigateToBreadcrumb(NavigateToBreadcrumb event);
    QCoro::Task<> onRefreshCurrent();
    QCoro::Task<> onHistoryStep(bool forward);
    void onNavigateUp();

    // The drive of the newest OpenRoot, loaded or not; empty before the first.
    const QString& requestedDriveId() const { return m_requestedDriveId; }
    // Stops following the open folder; running navigations publish nothing more.
    void close();

private:
    struct ResolvedRoot {
        std::optional<DriveItem> root;
        // Why the service could not give the root, when it could not.
        std::optional<Failure> failure;
    };

    void onFolderItemsUpdated(const QList<DriveItem>& items);
    QCoro::Task<ResolvedRoot> resolveRoot(QString driveId);
    QCoro::Task<std::optional<DriveItem>> resolveItem(QString driveId, QString itemId);
    QCoro::Task<QList<Breadcrumb>> trailTo(QString driveId, DriveItem folder, QList<Breadcrumb> known);
    void follow(const QString& driveId, const QString& folderId);
    void refreshInBackground(const QString& driveId, const QString& folderId);
    void runQueuedFolder(const QString& loadedDriveId);

    FilesBrowserBloc& m_browser;
    FilesRepository& m_files;
    LocalDriveRepository& m_local;
    NavigationHistoryCubit& m_history;
    std::unique_ptr<LiveQuery<QList<DriveItem>>> m_watch;
    QString m_requestedDriveId;
    std::optional<DriveItem> m_queuedFolder;
    // Renewed by every navigation and revoked on close: only the newest one publishes.
    LifetimeGuard m_newest;
};

} // namespace korvane
