#include "sync/soak/soak_client.h"

#include "core/common/fire_and_forget.h"
#include "services/network/http_client.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "data_engine/remote_snapshot_store.h"
#include "data_engine/sync_journal_store.h"
#include "features/drives/domain/drive_type.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/delta_sync_service.h"
#include "features/sync/application/engine_sync_mirror.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_coordinator.h"
#include "features/sync/data/conflict_detector.h"
#include "features/sync/data/delta_sync_remote_datasource.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/mirror_pause.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "platform_adapter/path_rules.h"
#include "support/run_task.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace korvane::test {

void SoakActiveDrive::load(const QString& driveId, const QString& rootId)
{
    Drive drive;
    drive.id = driveId;
    drive.name = QStringLiteral("Perso");
    drive.type = DriveType::personal;
    drive.rootItemId = rootId;
    publish(ActiveDriveLoaded { drive });
}

QCoro::Task<> SoakUploadQueue::enqueue(
    QString driveId, QString localPath, QString parentId, QString overrideName, QString onConflict)
{
    // Queued, not waited for: the pipeline only needs the upload accepted.
    fireAndForget(send(&m_remote, m_engine, std::move(driveId), std::move(localPath), std::move(parentId),
                      std::move(overrideName), std::move(onConflict)),
        QStringLiteral("envoi du soak"));
    co_return;
}

QCoro::Task<> SoakUploadQueue::send(UploadRemoteDatasource* remote, RealLocalSyncEngine* engine, QString driveId,
    QString localPath, QString parentId, QString name, QString onConflict)
{
    const qint64 size = QFileInfo(localPath).size();
    const QString path = localPath;
    UploadBody body { [path]() -> std::unique_ptr<QIODevice> {
                         auto file = std::make_unique<QFile>(path);
                         if (!file->open(QIODevice::ReadOnly))
                             return nullptr;
                         return file;
                     },
        size };
    std::optional<QString> itemId;
    try {
        const std::optional<QString> conflictRule = onConflict;
        const QString contentType = QStringLiteral("text/plain");
        const ProgressCallback noProgress;
        const QString sent = co_await remote->uploadSmall(
            std::move(body), driveId, contentType, name, conflictRule, noProgress, parentId);
        itemId = sent;
        qInfo() << "soak: envoye" << localPath << "comme" << sent;
    } catch (const std::exception& error) {
        qWarning() << "soak: envoi en echec" << localPath << error.what();
    }
    // A failed upload is announced too, as the queue does, so that the pipeline lets go.
    co_await engine->handleUploadCompletion(driveId, parentId, localPath, itemId);
}

SoakClient::SoakClient(const QString& home, const QUrl& service, const QString& driveId, QObject* parent)
    : QObject(parent)
    , m_driveId(driveId)
    , m_platform(home)
{
    m_platform.paths.setUserProfileDir(QDir(home).filePath(QStringLiteral("home")));
    const Clock& clock = SystemClock::instance();
    HttpClientOptions options;
    options.baseUrl = service;
    m_http = std::make_unique<HttpClient>(options);
    m_database = std::make_unique<AppDatabase>(QDir(home).filePath(QStringLiteral("korvane.db")));
    m_remote = std::make_unique<FilesRemoteDatasource>(*m_http, clock);
    m_files = std::make_unique<FilesRepositoryImpl>(*m_remote, clock, m_database.get());
    m_cache = std::make_unique<LocalDriveRepositoryImpl>(*m_database, *m_files, clock);
    m_journal = std::make_unique<LocalMirrorJournalStore>(*m_database, clock, PathRules::native());
    m_folders = m_platform.makeAccountFolders();
    m_uploadRemote = std::make_unique<UploadRemoteDatasource>(*m_http);
    m_uploads = std::make_unique<SoakUploadQueue>(*m_uploadRemote, m_enginePointer);
    const QString mappingDir = m_platform.paths.applicationSupportDir();
    RealLocalSyncEngine::MappingStoreFactory stores
        = [mappingDir](const QString& drive) { return std::make_unique<MappingStore>(mappingDir, drive); };
    m_engine = std::make_unique<RealLocalSyncEngine>(RealLocalSyncEngine::Dependencies {
        .folders = *m_folders,
        .activeDrive = m_activeDrive,
        .remote = *m_remote,
        .journal = *m_journal,
        .cache = *m_cache,
        .mappingStores = std::move(stores),
        .rules = PathRules::native(),
        .clock = clock,
        .uploads = m_uploads.get(),
    });
    m_enginePointer = m_engine.get();
    m_outboxStore = std::make_unique<SyncJournalStore>(*m_database);
    m_conflictStore = std::make_unique<ConflictRecordStore>(*m_database);
    m_treeStore = std::make_unique<DriveTreeStore>(*m_database);
    m_outbox = std::make_unique<OutboxPushService>(*m_outboxStore, *m_files, clock);
    m_outbox->setContentBase(m_engine.get());
    m_versions = std::make_unique<VersionRemoteDatasource>(*m_http, clock);
    m_outbox->setReplacedVersionSource(m_versions.get());
    m_deltaRemote = std::make_unique<DeltaSyncRemoteDatasource>(*m_http);
    m_conflicts = std::make_unique<ConflictDetector>(*m_conflictStore, clock);
    m_snapshots = std::make_unique<RemoteSnapshotStore>(*m_database, clock);
    m_delta = std::make_unique<DeltaSyncService>(*m_deltaRemote, *m_treeStore, clock, m_conflicts.get(),
        m_snapshots.get(), [] { return std::optional<QString>(QStringLiteral("user-1")); });
    m_deletions = std::make_unique<DeletionBroadcaster>();
    m_mirror = std::make_unique<EngineSyncMirror>(*m_engine);
    m_coordinator = std::make_unique<SyncCoordinator>(SyncCoordinator::Dependencies {
        .outbox = *m_outbox,
        .delta = *m_delta,
        .deletions = *m_deletions,
        .mirror = *m_mirror,
        .cache = *m_cache,
    });
    m_cycleTimer.setInterval(std::chrono::milliseconds(500));
    connect(&m_cycleTimer, &QTimer::timeout, this,
        [this] { fireAndForget(runCycle(QPointer<SoakClient>(this)), QStringLiteral("cycle du soak")); });
    // The soak's user deletes folders of any size on purpose: a batch held back for the
    // user's answer is confirmed as the banner's button would, after a user's moment.
    m_confirmTimer.setSingleShot(true);
    m_confirmTimer.setInterval(std::chrono::seconds(1));
    connect(m_engine.get(), &RealLocalSyncEngine::pauseStateChanged, this, [this](const MirrorPauseState& state) {
        if (state.heldDeletionCount > 0 && !m_confirmTimer.isActive())
            m_confirmTimer.start();
    });
    connect(&m_confirmTimer, &QTimer::timeout, this, [this] {
        const int held = m_engine->pauseState().heldDeletionCount;
        if (held == 0 || m_stopped)
            return;
        qInfo() << "soak: suppressions retenues confirmees:" << held;
        ++m_confirmedHolds;
        m_engine->confirmHeldDeletions();
    });
}

SoakClient::~SoakClient() = default;

QString SoakClient::syncRoot() const
{
    return m_folders->currentPath();
}

bool SoakClient::start()
{
    runTask(m_engine->start());
    bool pulled = false;
    const QMetaObject::Connection watching = connect(m_engine.get(), &RealLocalSyncEngine::statusChanged, this,
        [&pulled](LocalSyncStatus status) { pulled = pulled || status == LocalSyncStatus::synced; });
    m_activeDrive.load(m_driveId, QStringLiteral("root"));
    const bool ok = waitUntil([&] { return pulled; }, 60000);
    disconnect(watching);
    m_cycleTimer.start();
    return ok;
}

QCoro::Task<> SoakClient::stop()
{
    m_stopped = true;
    m_cycleTimer.stop();
    m_confirmTimer.stop();
    co_await m_engine->stop();
}

int SoakClient::conflictRecords()
{
    std::function<qint64(DbConnection&)> count = [](DbConnection& db) {
        qint64 n = 0;
        db.query(QStringLiteral("SELECT COUNT(*) FROM conflict_records"), {},
            [&n](Statement& row) { n = row.columnInt64(0); });
        return n;
    };
    return int(runTask(m_database->run<qint64>(std::move(count))));
}

QCoro::Task<> SoakClient::runCycle(QPointer<SoakClient> self)
{
    if (!self || self->m_cycleRunning || self->m_stopped)
        co_return;
    self->m_cycleRunning = true;
    SyncCoordinator* coordinator = self->m_coordinator.get();
    const QString driveId = self->m_driveId;
    try {
        const DeltaSyncResult result = co_await coordinator->runCycle(driveId);
        Q_UNUSED(result);
    } catch (const std::exception& error) {
        qWarning() << "soak: cycle en echec" << error.what();
    }
    if (!self)
        co_return;
    ++self->m_cycles;
    self->m_cycleRunning = false;
}

} // namespace korvane::test

#include "moc_soak_client.cpp"
