#pragma once

#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/sync_journal_store.h"
#include "download/download_fixture.h"
#include "features/pinning/application/download_manager_enqueuer.h"
#include "features/pinning/application/folder_hydrator.h"
#include "features/pinning/application/pinning_service.h"
#include "features/sync/data/selective_sync_remote_datasource.h"

#include <memory>

namespace korvane::test {

// Pinning over the real download queue, database and HTTPS fake service. Every item's
// content is served as "content of <id>"; the selective-sync route answers 204.
struct PinningFixture : DownloadFixture {
    static inline const QString kSelectiveSyncRoute = QStringLiteral("/api/v1/drives/:d/delta/selective-sync");
    static inline const QString kDeviceId = QStringLiteral("5b0c2a61-8f4e-4c1e-9a3b-2d7e6f1a0c44");

    std::unique_ptr<DriveTreeStore> tree;
    std::unique_ptr<HydrationStateStore> hydration;
    std::unique_ptr<SyncJournalStore> journal;
    std::unique_ptr<DownloadManagerEnqueuer> enqueuer;
    std::unique_ptr<FolderHydrator> hydrator;
    std::unique_ptr<SelectiveSyncRemoteDatasource> selectiveSync;
    std::unique_ptr<PinningService> pinning;

    bool start();
    // A drive_items row of drive d1.
    void addTreeItem(const QString& id, const QString& parentId, bool folder, const QString& name = {});
    static DriveItem driveItem(const QString& id, bool folder, const QString& name = {});
    QList<RecordedRequest> selectiveSyncRequests() const { return service.requestsTo("PUT", kSelectiveSyncRoute); }
};

} // namespace korvane::test
