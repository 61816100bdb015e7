#pragma once

#include "services/network/dio_client.h"
#include "services/update/installed_version.h"

#include <QString>
#include <QUrl>

namespace korvane {

class ServiceLocator;

// The service locator's registrations, one function per subsystem, all in this folder so
// that the list of what the application builds reads in one place. An issue that builds
// a new subsystem adds its function here and calls it from setupLocator.
namespace locator {

void registerApplicationCore(ServiceLocator& locator, DioClientOptions http);
void registerSession(ServiceLocator& locator);
// The account security page's data source and repository.
void registerAccountSecurity(ServiceLocator& locator);
void registerLocalDatabase(ServiceLocator& locator, QString databasePath);
void registerFilesOnDemand(ServiceLocator& locator);
void registerDesignSystem(ServiceLocator& locator);
void registerFileBrowser(ServiceLocator& locator);
// The key pairs, the public-key registry and the keys page's state holder (a factory).
void registerEndToEndKeys(ServiceLocator& locator);
// The download manager and its queue, pinning and folder hydration, the pinned-id state
// and the on-demand resolvers.
void registerDownloadsAndPinning(ServiceLocator& locator);
// The upload queue, its transports, the size limits and folder upload.
void registerUploads(ServiceLocator& locator);
// The file opener's services, the selection archives and the public-link actions.
void registerOpenerAndLinks(ServiceLocator& locator);
// The registry services of the Explorer verbs and navigation-pane entry, the shared-items
// store and the status file service.
void registerExplorerIntegration(ServiceLocator& locator);
// The local mirror: the sync folder, the share resolver, the engine and its binding to
// the signed-in account.
void registerLocalMirror(ServiceLocator& locator);
// The server side of sync: the delta data source and service, the conflict detector,
// the remote snapshot store and the live conflict count.
void registerServerSync(ServiceLocator& locator);
// The sync cycle over both: the change stream, the outbox push, the coordinator and the
// sync status holder (registered by registerServerSync, which the mirror must precede).
void registerSyncCycle(ServiceLocator& locator);
// The update check against the release manifest, the local data purge and the uninstall
// cleanup, which finds the sync engine and the sync folders when they are registered.
void registerMaintenance(ServiceLocator& locator, QUrl releaseManifest, InstalledVersionLookup installedVersion);

// The interface language and the notification choices, held for the process, and the
// device maintenance the settings run (purge, unlinking) over the sync and the cleanup.
void registerSettings(ServiceLocator& locator);

// Notifications and activity: their data sources, the two badges and the list holders
// (factories).
void registerCollaboration(ServiceLocator& locator);
// The online editor: its session data source and the editor's own window (the browser
// where the build has no web view).
void registerDocsEditor(ServiceLocator& locator);
// Search and trash: their data sources, the recent queries, the trash restore and the
// two pages' holders (factories).
void registerSearchAndTrash(ServiceLocator& locator);

// The token-refresh function and the session-expired callback, into both interceptors.
void wireSessionHooks(ServiceLocator& locator);
// Every deletion event drops the cached permissions of its items, for the whole process.
void wireDeletionEvents(ServiceLocator& locator);

// Whoever is signed in: the `sub` of the user while the session is authenticated.
std::optional<QString> currentUserId(ServiceLocator& locator);

} // namespace locator

} // namespace korvane
