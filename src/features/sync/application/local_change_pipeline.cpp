#include "features/sync/application/local_change_pipeline.h"

#include "core/common/clock.h"
#include "core/common/file_hasher.h"
#include "core/common/fire_and_forget.h"
#include "core/common/numbered_name.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/mirror_upload_queue.h"
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/application/unsynced_edits_guard.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QScopeGuard>
#include <algorithm>
#include <exception>

namespace korvane {

namespace {

bool sameFingerprint(const std::optional<LocalTreeEntry>& now, std::optional<qint64> size, std::optional<qint64> mtime)
{
    if (!now)
        return !size && !mtime;
    return size == now->size && mtime == now->mtimeMs;
}

// A pending change's timer may be dropped from inside its own timeout: it is stopped
// at once, so it cannot fire for a newer change of the path, and deleted later.
std::shared_ptr<QTimer> makePendingTimer()
{
    std::shared_ptr<QTimer> timer(new QTimer(), [](QTimer* dropped) {
        dropped->stop();
        dropped->deleteLater();
    });
    timer->setSingleShot(true);
    return timer;
}

} // namespace

LocalChangePipeline::LocalChangePipeline(Context context, Timings timings, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_timings(timings)
{
}

LocalChangePipeline::~LocalChangePipeline() = default;

std::optional<QString> LocalChangePipeline::contentTypeFor(const QString& path)
{
    static const QHash<QString, QString> types {
        { QStringLiteral("txt"), QStringLiteral("text/plain") },
        { QStringLiteral("pdf"), QStringLiteral("application/pdf") },
        { QStringLiteral("json"), QStringLiteral("application/json") },
        { QStringLiteral("png"), QStringLiteral("image/png") },
        { QStringLiteral("jpg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("gif"), QStringLiteral("image/gif") },
        { QStringLiteral("csv"), QStringLiteral("text/csv") },
        { QStringLiteral("md"), QStringLiteral("text/markdown") },
        { QStringLiteral("html"), QStringLiteral("text/html") },
        { QStringLiteral("htm"), QStringLiteral("text/html") },
        { QStringLiteral("docx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document") },
        { QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") },
        { QStringLiteral("pptx"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation") },
    };
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return std::nullopt;
    const auto it = types.constFind(name.mid(dot + 1).toLower());
    if (it == types.constEnd())
        return std::nullopt;
    return it.value();
}

bool LocalChangePipeline::isIdle() const
{
    return m_operations.empty() && !m_draining && m_pendingCreates.isEmpty() && m_pendingRemoves.isEmpty()
        && m_settling.isEmpty();
}

void LocalChangePipeline::clear()
{
    ++m_generation;
    m_operations.clear();
    m_pendingCreates.clear();
    m_pendingRemoves.clear();
    m_folderMoves.clear();
    m_settling.clear();
    m_uploading.clear();
    m_editedWhileUploading.clear();
    m_pendingUploadsTaken.reset();
    m_leaving.clear();
    m_queuedChanges.clear();
}

void LocalChangePipeline::handle(const LocalChange& change)
{
    enqueueFor(change.path, [this, change] { return handleChange(change); });
}

void LocalChangePipeline::enqueueFor(const QString& path, Operation operation)
{
    ++m_queuedChanges[path];
    const quint64 generation = m_generation;
    enqueue([this, path, generation, operation = std::move(operation)] {
        leaveQueue(path, generation);
        return operation();
    });
}

void LocalChangePipeline::leaveQueue(const QString& path, quint64 generation)
{
    // Cleared meanwhile: the count went with the queue.
    if (!stillCurrent(generation))
        return;
    const auto queued = m_queuedChanges.find(path);
    if (queued != m_queuedChanges.end() && --queued.value() <= 0)
        m_queuedChanges.erase(queued);
}

void LocalChangePipeline::enqueue(Operation operation)
{
    m_operations.push_back(std::move(operation));
    if (!m_draining)
        fireAndForget(drain(QPointer<LocalChangePipeline>(this)), QStringLiteral("changements locaux"));
}

QCoro::Task<> LocalChangePipeline::drain(QPointer<LocalChangePipeline> pipeline)
{
    pipeline->m_draining = true;
    while (pipeline && !pipeline->m_operations.empty()) {
        Operation next = std::move(pipeline->m_operations.front());
        pipeline->m_operations.pop_front();
        try {
            co_await next();
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "changement local en echec:" << error.what();
        }
    }
    if (!pipeline)
        co_return;
    pipeline->m_draining = false;
    if (pipeline->isIdle())
        Q_EMIT pipeline->idle();
}

void LocalChangePipeline::scheduleStatusReturn()
{
    auto publishSynced = [this] {
        if (m_context.runningAndNotPaused())
            m_context.publishStatus(LocalSyncStatus::synced);
    };
    if (m_timings.statusTimer)
        m_timings.statusTimer(m_timings.statusReturn, this, std::move(publishSynced));
    else
        QTimer::singleShot(m_timings.statusReturn, this, std::move(publishSynced));
}

bool LocalChangePipeline::isEcho(const LocalChange& change) const
{
    const EchoSet& echo = m_context.state.echo;
    if (change.isDirectory)
        return echo.contains(change.path);
    return change.type == LocalChangeType::removed ? echo.ownsRemovalOf(change.path) : echo.ownsChangeOf(change.path);
}

QCoro::Task<> LocalChangePipeline::handleChange(LocalChange change)
{
    if (isEcho(change))
        co_return;
    m_context.publishStatus(LocalSyncStatus::uploading);
    switch (change.type) {
    case LocalChangeType::created:
        co_await handleCreated(change);
        break;
    case LocalChangeType::modified:
        co_await handleModified(change);
        break;
    case LocalChangeType::removed:
        co_await handleRemoved(change);
        break;
    }
    scheduleStatusReturn();
}

QCoro::Task<> LocalChangePipeline::handleCreated(LocalChange change)
{
    // Deleted and written again under the same name (how many editors save): the
    // item's content changed, the item did not go.
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].change.path == change.path && !change.isDirectory
            && !m_pendingRemoves[i].change.isDirectory) {
            m_pendingRemoves.removeAt(i);
            settleThenUpdate(LocalChange { LocalChangeType::modified, change.path, false });
            co_return;
        }
    }
    const bool paired = co_await pairWithPendingRemove(change);
    if (!paired)
        bufferPendingCreate(change);
}

QCoro::Task<> LocalChangePipeline::handleModified(LocalChange change)
{
    if (change.isDirectory)
        co_return;
    for (PendingCreate& pending : m_pendingCreates) {
        if (pending.change.path == change.path) {
            // Still being written: the creation waits for the file to settle.
            bufferPendingCreate(pending.change);
            co_return;
        }
    }
    if (m_uploading.contains(change.path)) {
        m_editedWhileUploading.insert(change.path);
        co_return;
    }
    settleThenUpdate(change);
}

void LocalChangePipeline::settleThenUpdate(const LocalChange& change)
{
    const std::optional<LocalTreeEntry> now = LocalTreeScanner::statFile(change.path);
    std::shared_ptr<QTimer> timer = makePendingTimer();
    const QString path = change.path;
    connect(timer.get(), &QTimer::timeout, this, [this, path] {
        const auto it = m_settling.find(path);
        if (it == m_settling.end())
            return;
        const PendingCreate waited = it.value();
        const std::optional<LocalTreeEntry> current = LocalTreeScanner::statFile(path);
        if (current && !sameFingerprint(current, waited.size, waited.mtimeMs)) {
            settleThenUpdate(waited.change);
            return;
        }
        m_settling.erase(it);
        const LocalChange settled = waited.change;
        const std::optional<QString> itemId = m_context.state.mapping.itemAt(path);
        if (itemId)
            enqueueFor(path, [this, settled, id = *itemId] { return updateInPlace(settled, id); });
        else
            enqueueFor(path, [this, settled] { return upload(settled); });
    });
    m_settling.insert(path,
        PendingCreate { change, now ? std::optional<qint64>(now->size) : std::nullopt,
            now ? std::optional<qint64>(now->mtimeMs) : std::nullopt, timer });
    timer->start(m_timings.stabilityDelay);
}

QCoro::Task<> LocalChangePipeline::handleRemoved(LocalChange change)
{
    m_settling.remove(change.path);
    followFolderMoves(change);
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(change.path);
    if (!itemId) {
        co_await deletion(change);
        co_return;
    }
    const quint64 generation = m_generation;
    // Out of the queue and not yet buffered or sent: a pull must still see the removal
    // under way while it is weighed against the files that came in, or it would write
    // the item back there.
    m_leaving.insert(change.path);
    const auto weighed = qScopeGuard([this, path = change.path, generation] {
        if (stillCurrent(generation))
            m_leaving.remove(path);
    });
    const QList<PendingCreate> creates = m_pendingCreates;
    for (const PendingCreate& pending : creates) {
        const bool plausible = co_await isPlausibleMove(pending.change, change, *itemId);
        if (!stillCurrent(generation))
            co_return;
        if (!plausible)
            continue;
        for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
            if (m_pendingCreates[i].timer == pending.timer) {
                m_pendingCreates.removeAt(i);
                co_await rename(*itemId, pending.change, change.path);
                co_return;
            }
        }
    }
    bufferPendingRemove(change, *itemId);
}

QCoro::Task<bool> LocalChangePipeline::pairWithPendingRemove(LocalChange created)
{
    const quint64 generation = m_generation;
    const QList<PendingRemove> removes = m_pendingRemoves;
    for (const PendingRemove& pending : removes) {
        const bool plausible = co_await isPlausibleMove(created, pending.change, pending.itemId);
        if (!stillCurrent(generation))
            co_return true;
        if (!plausible)
            continue;
        for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
            if (m_pendingRemoves[i].timer == pending.timer) {
                m_pendingRemoves.removeAt(i);
                co_await rename(pending.itemId, created, pending.change.path);
                co_return true;
            }
        }
    }
    co_return false;
}

void LocalChangePipeline::bufferPendingCreate(const LocalChange& change)
{
    for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
        if (m_pendingCreates[i].change.path == change.path) {
            m_pendingCreates.removeAt(i);
            break;
        }
    }
    const std::optional<LocalTreeEntry> now = LocalTreeScanner::statFile(change.path);
    std::shared_ptr<QTimer> timer = makePendingTimer();
    const QString path = change.path;
    connect(timer.get(), &QTimer::timeout, this, [this, path] { onPendingCreateDue(path); });
    m_pendingCreates.append(PendingCreate { change, now ? std::optional<qint64>(now->size) : std::nullopt,
        now ? std::optional<qint64>(now->mtimeMs) : std::nullopt, timer });
    timer->start(m_timings.pairingWindow);
}

void LocalChangePipeline::onPendingCreateDue(const QString& path)
{
    for (qsizetype i = 0; i < m_pendingCreates.size(); ++i) {
        if (m_pendingCreates[i].change.path != path)
            continue;
        const PendingCreate pending = m_pendingCreates.takeAt(i);
        const std::optional<LocalTreeEntry> current = LocalTreeScanner::statFile(path);
        if (!pending.change.isDirectory && current && !sameFingerprint(current, pending.size, pending.mtimeMs)) {
            // Still being written: not sent until it holds still.
            bufferPendingCreate(pending.change);
            return;
        }
        const LocalChange change = pending.change;
        // Counted as under way until it runs, like any queued change: the look for
        // unsent files would otherwise announce the file once more meanwhile.
        enqueueFor(change.path, [this, change] { return uploadWhenMapped(change); });
        return;
    }
}

void LocalChangePipeline::bufferPendingRemove(const LocalChange& change, const QString& itemId)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].change.path == change.path) {
            m_pendingRemoves.removeAt(i);
            break;
        }
    }
    std::shared_ptr<QTimer> timer = makePendingTimer();
    // Found by its timer, not its path: a rename of its folder moves the path meanwhile.
    const QTimer* due = timer.get();
    connect(timer.get(), &QTimer::timeout, this, [this, due] { onPendingRemoveDue(due); });
    m_pendingRemoves.append(PendingRemove { change, itemId, timer });
    timer->start(m_timings.pairingWindow);
}

void LocalChangePipeline::onPendingRemoveDue(const QTimer* due)
{
    for (qsizetype i = 0; i < m_pendingRemoves.size(); ++i) {
        if (m_pendingRemoves[i].timer.get() != due)
            continue;
        const LocalChange change = m_pendingRemoves.takeAt(i).change;
        // Still a change under way while it waits behind others: a pull meanwhile would
        // otherwise make the item again here, its folder included, and once the deletion
        // lands that copy would stay on this side alone.
        enqueueFor(change.path, [this, change] { return deletion(change); });
        return;
    }
}

QCoro::Task<bool> LocalChangePipeline::isPlausibleMove(LocalChange created, LocalChange removed, QString itemId)
{
    std::optional<DriveItem> cached;
    try {
        cached = co_await m_context.cache.cachedItem(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << itemId << error.what();
    }
    const bool folder = cached ? cached->isFolder() : removed.isDirectory;
    if (folder != created.isDirectory)
        co_return false;
    // Gone again before its creation came due (a download's echo whose folder the user
    // renamed meanwhile, no longer recognised as the mirror's own): nothing there can
    // be the removed item, which would otherwise be renamed onto another file's name.
    if (!QFileInfo::exists(created.path))
        co_return false;
    const PathRules& rules = m_context.rules;
    if (rules.equals(created.path, removed.path))
        co_return false;
    if (rules.fileName(created.path) == rules.fileName(removed.path))
        co_return true;
    // A folder under another name in another parent is too loose a match. A file is
    // held to its size and bytes, as for a rename in place: sent as a deletion and an
    // upload instead, the move would cut the item from another client's edit of it.
    const bool sameParent = rules.equals(rules.parent(created.path), rules.parent(removed.path));
    if (folder)
        co_return sameParent && holdsFolderContent(created.path, removed.path);
    const QFileInfo now(created.path);
    if (now.isFile() && cached) {
        if (now.size() != cached->size)
            co_return false;
        co_return holdsItemBytes(created.path, *cached, m_context.state.contentHashes.value(removed.path));
    }
    co_return sameParent;
}

bool LocalChangePipeline::holdsFolderContent(const QString& createdPath, const QString& removedPath) const
{
    // Any folder made beside a removed one is not its rename: a new folder made a moment
    // before the user renamed another would take the renamed one's item, and its name.
    // A renamed folder still holds at least one of the files mapped below the old name.
    const PathRules& rules = m_context.rules;
    const QString prefix = removedPath + rules.separator();
    bool anyMapped = false;
    for (const QString& path : m_context.state.mapping.paths()) {
        if (!path.startsWith(prefix) || path.indexOf(rules.separator(), prefix.size()) >= 0)
            continue;
        anyMapped = true;
        const QFileInfo moved(rules.join(createdPath, path.mid(prefix.size())));
        if (moved.exists() || moved.isSymLink())
            return true;
    }
    return !anyMapped;
}

bool LocalChangePipeline::holdsItemBytes(
    const QString& path, const DriveItem& item, const std::optional<QString>& knownHere)
{
    // A file of the same size made beside a removed one may be another file moved or
    // written there: taken for the removed item, it would be mapped to that item's bytes
    // and its own never sent. Large files are not hashed on this thread; for them the
    // size stands alone.
    if (!item.contentHash && !knownHere)
        return true;
    if (QFileInfo(path).size() >= FileHasher::kOwnThreadFrom)
        return true;
    const FileDigest digest = FileHasher::sha256Now(path);
    if (!digest.sha256)
        return false;
    const auto same = [&digest](const std::optional<QString>& expected) {
        return expected && FileHasher::sameSha256(*digest.sha256, *expected);
    };
    return same(item.contentHash) || same(knownHere);
}

QCoro::Task<> LocalChangePipeline::uploadWhenMapped(LocalChange change)
{
    // A created path that is mapped already is an item's file written anew (a folder
    // moved back, a file restored): its content is updated, no second item is made.
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(change.path);
    if (!itemId) {
        co_await upload(change);
        co_return;
    }
    if (!change.isDirectory)
        co_await updateInPlace(change, *itemId);
}

QCoro::Task<std::optional<QString>> LocalChangePipeline::parentChain(QString folder)
{
    const PathRules& rules = m_context.rules;
    const std::optional<QString> driveId = m_context.driveId();
    const std::optional<QString> rootId = m_context.rootItemId();
    const QString syncRoot = m_context.syncRoot();
    if (!driveId || !rootId || syncRoot.isEmpty())
        co_return std::nullopt;
    if (m_context.rules.equals(folder, syncRoot))
        co_return rootId;
    MirrorState& state = m_context.state;
    QStringList missing;
    QString current = folder;
    while (!m_context.rules.equals(current, syncRoot) && !state.mapping.contains(current)) {
        if (!rules.isInside(current, syncRoot)) {
            qCWarning(lcLocalSync) << "dossier hors du dossier de synchronisation:" << current;
            co_return std::nullopt;
        }
        missing.prepend(current);
        const QString parent = rules.parent(current);
        if (parent.isEmpty() || parent == current)
            co_return std::nullopt;
        current = parent;
    }
    QString anchor = m_context.rules.equals(current, syncRoot) ? *rootId : *state.mapping.itemAt(current);
    const quint64 generation = m_generation;
    for (const QString& path : missing) {
        if (!QFileInfo(path).isDir()) {
            qCWarning(lcLocalSync) << "dossier parent disparu:" << path;
            co_return std::nullopt;
        }
        try {
            const QString name = rules.fileName(path);
            const DriveItemDto created = co_await m_context.remote.createFolder(*driveId, name, anchor);
            if (!stillCurrent(generation))
                co_return std::nullopt;
            anchor = created.id;
            state.mapping.set(path, created.id);
            m_context.journal.upsert(*driveId, path, created.id, std::nullopt, true);
            try {
                const DriveItem item = created.toDomain(m_context.clock);
                co_await m_context.cache.upsertItem(item);
            } catch (const std::exception&) {
                // The next listing of the folder fills the cache.
            }
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "creation du dossier parent en echec:" << path << error.what();
            co_return std::nullopt;
        }
    }
    m_context.saveMapping();
    co_return anchor;
}

QCoro::Task<> LocalChangePipeline::upload(LocalChange change)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId || !m_context.rootItemId())
        co_return;
    const PathRules& rules = m_context.rules;
    const quint64 generation = m_generation;
    const QString parentFolder = rules.parent(change.path);
    const std::optional<QString> parentId = co_await parentChain(parentFolder);
    if (!stillCurrent(generation))
        co_return;
    if (!parentId) {
        qCWarning(lcLocalSync) << "pas de dossier parent pour:" << change.path;
        if (!QFileInfo::exists(change.path))
            Q_EMIT pathLost();
        co_return;
    }
    MirrorState& state = m_context.state;
    const QString name = rules.fileName(change.path);
    if (change.isDirectory) {
        if (!QFileInfo(change.path).isDir() || state.echo.contains(change.path) || state.mapping.contains(change.path))
            co_return;
        try {
            const DriveItemDto created = co_await m_context.remote.createFolder(*driveId, name, *parentId);
            if (!stillCurrent(generation))
                co_return;
            state.mapping.set(change.path, created.id);
            m_context.journal.upsert(*driveId, change.path, created.id, std::nullopt, true);
            m_context.saveMapping();
            try {
                const DriveItem item = created.toDomain(m_context.clock);
                co_await m_context.cache.upsertItem(item);
            } catch (const std::exception&) {
                // The next listing of the folder fills the cache.
            }
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "creation du dossier en echec:" << change.path << error.what();
        }
        co_return;
    }
    const QFileInfo file(change.path);
    if (!file.isFile() || file.isSymLink() || file.size() == 0) {
        if (!file.exists() && !file.isSymLink())
            Q_EMIT pathLost();
        co_return;
    }
    if (!m_context.uploads) {
        qCWarning(lcLocalSync) << "pas de file d'envoi, fichier non envoye:" << change.path;
        co_return;
    }
    co_await takeOverPendingUploads(*driveId);
    if (!stillCurrent(generation))
        co_return;
    // Announced twice (by the watcher and by a look for unmapped files), or queued by an
    // earlier run: one upload only.
    if (m_uploading.contains(change.path))
        co_return;
    m_uploading.insert(change.path);
    try {
        const QString onConflict = QStringLiteral("rename");
        QCoro::Task<> queued = m_context.uploads->enqueue(*driveId, change.path, *parentId, name, onConflict);
        co_await std::move(queued);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "mise en file d'envoi en echec:" << change.path << error.what();
        if (stillCurrent(generation))
            m_uploading.remove(change.path);
    }
}

QCoro::Task<> LocalChangePipeline::takeOverPendingUploads(QString driveId)
{
    const std::pair<QString, quint64> key { driveId, m_generation };
    if (m_pendingUploadsTaken == key)
        co_return;
    m_pendingUploadsTaken = key;
    const quint64 generation = m_generation;
    QStringList pending;
    try {
        QCoro::Task<QStringList> reading = m_context.uploads->pendingLocalPaths(driveId);
        pending = co_await std::move(reading);
    } catch (const std::exception& error) {
        // Without the list, a file the queue resumes may go twice; it is still sent.
        qCWarning(lcLocalSync) << "envois en attente illisibles:" << error.what();
        co_return;
    }
    if (!stillCurrent(generation))
        co_return;
    MirrorState& state = m_context.state;
    for (const QString& path : std::as_const(pending)) {
        // Finished while the list was read: its completion mapped it already.
        if (!state.mapping.contains(path))
            m_uploading.insert(path);
    }
}

void LocalChangePipeline::uploadFailed(const QString& localPath)
{
    m_uploading.remove(localPath);
    m_editedWhileUploading.remove(localPath);
}

bool LocalChangePipeline::tracks(const QString& path) const
{
    if (m_uploading.contains(path) || m_settling.contains(path) || m_leaving.contains(path)
        || m_queuedChanges.contains(path))
        return true;
    const auto samePath = [&path](const auto& pending) { return pending.change.path == path; };
    return std::any_of(m_pendingCreates.cbegin(), m_pendingCreates.cend(), samePath)
        || std::any_of(m_pendingRemoves.cbegin(), m_pendingRemoves.cend(), samePath);
}

void LocalChangePipeline::uploadFinished(const QString& localPath)
{
    m_uploading.remove(localPath);
    if (!m_editedWhileUploading.remove(localPath))
        return;
    settleThenUpdate(LocalChange { LocalChangeType::modified, localPath, false });
}

QCoro::Task<> LocalChangePipeline::updateInPlace(LocalChange change, QString itemId)
{
    if (!QFileInfo(change.path).isFile())
        co_return;
    std::optional<DriveItem> cached;
    try {
        cached = co_await m_context.cache.cachedItem(itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache illisible:" << itemId << error.what();
        co_return;
    }
    if (!cached) {
        qCInfo(lcLocalSync) << "element absent du cache, envoi comme nouveau fichier:" << change.path;
        co_await upload(change);
        co_return;
    }
    const std::optional<QString> mimeType = contentTypeFor(change.path);
    const QJsonObject payload { { QStringLiteral("localPath"), change.path },
        { QStringLiteral("mimeType"), mimeType ? QJsonValue(*mimeType) : QJsonValue(QJsonValue::Null) } };
    try {
        const QString operation = QStringLiteral("update_content");
        const QPointer<LocalChangePipeline> self(this);
        QCoro::Task<> marked = m_context.cache.markDirty(*cached, operation, payload);
        co_await std::move(marked);
        if (self)
            Q_EMIT self->contentUpdateQueued();
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "modification locale non enregistree:" << change.path << error.what();
    }
}

void LocalChangePipeline::moveKnownContent(const QString& oldPath, const QString& newPath)
{
    // What the mirror knows of the bytes at a path goes with them, or the next pull
    // could only judge the moved copy by its length.
    MirrorState& state = m_context.state;
    const QString oldPrefix = oldPath + m_context.rules.separator();
    const QString newPrefix = newPath + m_context.rules.separator();
    const auto moved = [&](const QString& path) -> std::optional<QString> {
        if (path == oldPath)
            return newPath;
        if (path.startsWith(oldPrefix))
            return newPrefix + path.mid(oldPrefix.size());
        return std::nullopt;
    };
    for (const QString& path : state.contentHashes.keys()) {
        if (const std::optional<QString> target = moved(path))
            state.contentHashes.insert(*target, state.contentHashes.take(path));
    }
    for (const QString& path : QSet<QString>(state.unverifiedUploads)) {
        if (const std::optional<QString> target = moved(path)) {
            state.unverifiedUploads.remove(path);
            state.unverifiedUploads.insert(*target);
        }
    }
}

void LocalChangePipeline::remapSubtree(const QString& oldPath, const QString& newPath)
{
    MirrorState& state = m_context.state;
    const QString oldPrefix = oldPath + m_context.rules.separator();
    const QString newPrefix = newPath + m_context.rules.separator();
    for (const auto& [path, itemId] : state.mapping.entries()) {
        if (path.startsWith(oldPrefix)) {
            state.mapping.remove(path);
            state.mapping.set(newPrefix + path.mid(oldPrefix.size()), itemId);
        }
    }
    for (const QString& path : state.contentHashes.keys()) {
        if (path.startsWith(oldPrefix))
            state.contentHashes.insert(newPrefix + path.mid(oldPrefix.size()), state.contentHashes.take(path));
    }
    for (PendingRemove& pending : m_pendingRemoves) {
        if (pending.change.path.startsWith(oldPrefix))
            pending.change.path = newPrefix + pending.change.path.mid(oldPrefix.size());
    }
    m_folderMoves.append({ oldPrefix, newPrefix });
    if (m_folderMoves.size() > maxFolderMovesKept)
        m_folderMoves.removeFirst();
}

void LocalChangePipeline::followFolderMoves(LocalChange& removed) const
{
    // A file deleted in a folder just before the folder's rename was sent: its removal
    // still names the old place, where nothing is mapped any more. Dropped, it would
    // leave the item mapped at the new place with no file there, and the next pull
    // would bring it back.
    const MirrorState& state = m_context.state;
    if (state.mapping.contains(removed.path))
        return;
    QString path = removed.path;
    for (const auto& [oldPrefix, newPrefix] : m_folderMoves) {
        if (path.startsWith(oldPrefix))
            path = newPrefix + path.mid(oldPrefix.size());
    }
    const QFileInfo there(path);
    if (path != removed.path && state.mapping.contains(path) && !there.exists() && !there.isSymLink())
        removed.path = path;
}

void LocalChangePipeline::announceUnmappedBelow(const QString& folder,
    const std::function<bool(const QString& path)>& stillComing,
    const std::function<void(const QString& path)>& skippedLink)
{
    const QString root = m_context.syncRoot();
    MirrorState& state = m_context.state;
    const PathRules& rules = m_context.rules;
    LocalTreeScanner::LinkVisitor reportLink;
    if (skippedLink) {
        reportLink = [&](const QString& path) {
            if (!PackageFileWatcher::isExcludedPath(rules.relativePath(path, root).value_or(path)))
                skippedLink(path);
        };
    }
    const LocalTreeScanner::Visitor announce = [&](const LocalTreeEntry& entry) {
        const std::optional<QString> relative = rules.relativePath(entry.path, root);
        if (rules.equals(entry.path, folder) || state.mapping.contains(entry.path))
            return;
        if (state.echo.contains(entry.path)) {
            state.passedOverOwnWrite = true;
            return;
        }
        if (tracks(entry.path) || PackageFileWatcher::isExcludedPath(relative.value_or(entry.path))
            || MirrorDownloader::isPartialName(rules.fileName(entry.path)) || (stillComing && stillComing(entry.path)))
            return;
        handle(LocalChange { LocalChangeType::created, entry.path, entry.isDirectory });
    };
    LocalTreeScanner::scan(folder, LocalTreeScanner::Detail::kinds, announce, reportLink);
}

QCoro::Task<> LocalChangePipeline::rename(QString itemId, LocalChange created, QString oldPath)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId || !m_context.rootItemId())
        co_return;
    const PathRules& rules = m_context.rules;
    const quint64 generation = m_generation;
    const QString newName = rules.fileName(created.path);
    const bool nameChanged = newName != rules.fileName(oldPath);
    const bool folderChanged = !m_context.rules.equals(rules.parent(created.path), rules.parent(oldPath));
    std::optional<QString> newParentId;
    bool sent = false;
    m_leaving.insert(oldPath);
    const auto leftOldPath = qScopeGuard([this, oldPath, generation] {
        if (stillCurrent(generation))
            m_leaving.remove(oldPath);
    });
    if (folderChanged) {
        const QString newFolder = rules.parent(created.path);
        const std::optional<QString> resolved = co_await parentChain(newFolder);
        newParentId = resolved;
        if (!stillCurrent(generation))
            co_return;
        if (!newParentId)
            qCWarning(lcLocalSync) << "pas de dossier parent pour le deplacement:" << created.path;
    }
    std::optional<DriveItemDto> moved;
    bool nameTaken = false;
    if (!folderChanged || newParentId) {
        try {
            const std::optional<QString> name = nameChanged ? std::optional<QString>(newName) : std::nullopt;
            const DriveItemDto answer = co_await m_context.remote.patchItem(*driveId, itemId, name, newParentId);
            moved = answer;
        } catch (const Failure& failure) {
            nameTaken = failure.kind() == FailureKind::Conflict;
            qCWarning(lcLocalSync) << "deplacement ou renommage en echec:" << oldPath << "->" << created.path
                                   << failure.what();
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "deplacement ou renommage en echec:" << oldPath << "->" << created.path
                                   << error.what();
        }
    }
    // Another client gave the name a moment ago. The item goes beside it under a free
    // name, which the next pull gives the local copy too. Deleting it to send the local
    // copy as new instead would take with it whatever the other client had put in it.
    for (int n = 2; nameTaken && !moved && n < 2 + maxFreeNameTries && stillCurrent(generation); ++n) {
        nameTaken = false;
        const QString freeName = numberedName(newName, n, created.isDirectory);
        try {
            const DriveItemDto answer = co_await m_context.remote.patchItem(*driveId, itemId, freeName, newParentId);
            moved = answer;
            qCInfo(lcLocalSync) << "nom deja pris au serveur, envoye sous un autre nom:" << created.path << freeName;
        } catch (const Failure& failure) {
            nameTaken = failure.kind() == FailureKind::Conflict;
            qCWarning(lcLocalSync) << "renommage sous un nom libre en echec:" << freeName << failure.what();
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "renommage sous un nom libre en echec:" << freeName << error.what();
        }
    }
    if (!stillCurrent(generation))
        co_return;
    if (moved) {
        MirrorState& state = m_context.state;
        state.mapping.remove(oldPath);
        state.mapping.set(created.path, itemId);
        m_context.journal.rekey(*driveId, oldPath, created.path);
        moveKnownContent(oldPath, created.path);
        if (created.isDirectory) {
            remapSubtree(oldPath, created.path);
            // What was made in the folder just before it moved was looked for at its
            // old path and never sent.
            announceUnmappedBelow(created.path);
        }
        m_context.saveMapping();
        sent = true;
        try {
            const DriveItem item = moved->toDomain(m_context.clock);
            co_await m_context.cache.upsertItem(item);
        } catch (const std::exception&) {
            // The next listing of the folder fills the cache.
        }
    }
    if (sent || !stillCurrent(generation))
        co_return;
    // Every free name refused too: the item stays where it is on the service (the next
    // pull writes it back at its old place) and the local copy goes as new beside it.
    if (!nameTaken) {
        const LocalChange removed { LocalChangeType::removed, oldPath, created.isDirectory };
        co_await deletion(removed);
        if (!stillCurrent(generation))
            co_return;
    }
    co_await upload(created);
}

QCoro::Task<> LocalChangePipeline::deletion(LocalChange change)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId)
        co_return;
    MirrorState& state = m_context.state;
    followFolderMoves(change);
    const std::optional<QString> itemId = state.mapping.itemAt(change.path);
    if (!itemId) {
        qCDebug(lcLocalSync) << "suppression d'un chemin non mappe:" << change.path;
        state.mapping.remove(change.path);
        m_context.journal.forget(*driveId, change.path);
        co_return;
    }
    const quint64 generation = m_generation;
    m_leaving.insert(change.path);
    const auto left = qScopeGuard([this, path = change.path, generation] {
        if (stillCurrent(generation))
            m_leaving.remove(path);
    });
    const bool kept = co_await UnsyncedEditsGuard::keepsLocalFile(m_context.cache, *itemId, change.path);
    if (kept || !stillCurrent(generation))
        co_return;
    bool forgetItem = false;
    try {
        co_await m_context.remote.deleteItem(*driveId, *itemId);
        if (!stillCurrent(generation))
            co_return;
        state.mapping.remove(change.path);
        const QString prefix = change.path + m_context.rules.separator();
        for (const QString& path : state.mapping.paths()) {
            if (path.startsWith(prefix))
                state.mapping.remove(path);
        }
        m_context.journal.forget(*driveId, change.path);
        m_context.saveMapping();
        forgetItem = true;
    } catch (const Failure& failure) {
        if (!stillCurrent(generation))
            co_return;
        if (failure.kind() == FailureKind::NotFound) {
            state.mapping.remove(change.path);
            m_context.journal.forget(*driveId, change.path);
            forgetItem = true;
        } else if (failure.kind() == FailureKind::Forbidden) {
            state.refusedDeletions.insert(*itemId, m_context.rules.fileName(change.path));
            qCWarning(lcLocalSync) << "suppression refusee par le serveur:" << change.path;
        } else {
            qCWarning(lcLocalSync) << "suppression en echec:" << change.path << failure.message();
        }
    }
    if (!forgetItem)
        co_return;
    state.deletedHere.insert(*itemId, state.pullsStarted);
    state.refusedDeletions.remove(*itemId);
    try {
        co_await m_context.cache.deleteItem(*itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache non supprime:" << *itemId << error.what();
    }
}

} // namespace korvane

#include "moc_local_change_pipeline.cpp"
