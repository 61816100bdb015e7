/*
 * Builds what the pinning tests share on top of DownloadFixture: answers of the fake service, then
 * the stores and services over one database and one download manager. start() must succeed before
 * the rest is used, because it creates the objects. addTreeItem writes a row to the database,
 * while driveItem only builds a value in memory.
 */
#include "pinning_fixture.h"

#include "support/run_task.h"

namespace korvane::test {

namespace {
QCoro::Task<QString> fixedDeviceId()
{
    co_return PinningFixture::kDeviceId;
}
} // namespace

bool PinningFixture::start()
{
    if (!DownloadFixture::start())
        return false;
    service.on("GET", kContentRoute, [](const RecordedRequest& request) {
        // The body names the item, so id "a" gives "content of a" and a test can tell whose bytes
        // it got.
        return contentAnswer(request, "content of " + request.params.value(QStringLiteral("i")).toUtf8(), "\"v1\"");
    });
    service.on("PUT", kSelectiveSyncRoute, FakeResponse::noContent());
    enqueuer = std::make_unique<DownloadManagerEnqueuer>(*manager);
    tree = std::make_unique<DriveTreeStore>(*database);
    hydration = std::make_unique<HydrationStateStore>(*database);
    journal = std::make_unique<SyncJournalStore>(*database);
    // Uses the objects made above, as pinning does below, so the order must hold.
    hydrator = std::make_unique<FolderHydrator>(*tree, *hydration, *enqueuer);
    selectiveSync = std::make_unique<SelectiveSyncRemoteDatasource>(*client);
    pinning = std::make_unique<PinningService>(
        *database, clock, *enqueuer, *hydrator, *selectiveSync, [] { return fixedDeviceId(); });
    return true;
}

void PinningFixture::addTreeItem(const QString& id, const QString& parentId, bool folder, const QString& name)
{
    DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = id,
        .driveId = QStringLiteral("d1"),
        .name = name.isEmpty() ? id : name,
        .kind = folder ? QStringLiteral("folder") : QStringLiteral("file"),
        .createdAt = clock.nowUtc(),
        .updatedAt = clock.nowUtc() });
    item.parentId = parentId;
    runTask(database->upsertItem(std::move(item)));
}

DriveItem PinningFixture::driveItem(const QString& id, bool folder, const QString& name)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = name.isEmpty() ? id : name;
    item.kind = folder ? ItemKind::Folder : ItemKind::File;
    return item;
}

} // namespace korvane::test
