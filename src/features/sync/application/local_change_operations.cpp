#include "features/sync/application/local_change_operations.h"

#include "core/common/clock.h"
#include "core/common/numbered_name.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/echo_set.h"
#include "features/sync/application/local_change_context.h"
#include "features/sync/application/local_content_types.h"
#include "features/sync/application/local_path_remapper.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/application/mirror_upload_queue.h"
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>
#include <QScopeGuard>
#include <QStringList>
#include <exception>
#include <utility>

namespace korvane {

LocalChangeOperations::LocalChangeOperations(
    const LocalChangeContext& context, LocalPathRemapper& remapper, const LifetimeGuard& current, Events events)
    : m_context(context)
    , m_remapper(remapper)
    , m_current(current)
    , m_events(std::move(events))
{
}

void LocalChangeOperations::clear()
{
    m_uploading.clear();
    m_editedWhileUploading.clear();
    m_announcedWhileUploading.clear();
    m_pendingUploadsTakenFor.reset();
    m_leaving.clear();
    m_emptyFiles.clear();
}

int LocalChangeOperations::emptyFilesWaiting() const
{
    int waiting = 0;
    for (auto it = m_emptyFiles.cbegin(); it != m_emptyFiles.cend(); ++it) {
        // Written, gone or mapped since: no longer a new empty file.
        if (!it->sent && !m_context.state.mapping.contains(it.key())
            && it->fingerprint == EchoSet::fingerprintOf(it.key()))
            ++waiting;
    }
    return waiting;
}

bool LocalChangeOperations::emptyFileSettled(const QString& path)
{
    // A new empty file is most often one a program is about to write: sent at once, it
    // would go twice. One that stays empty is a file all the same (an "__init__.py", a
    // ".gitkeep"): it goes once a later pull finds it untouched.
    const std::optional<std::pair<qint64, qint64>> now = EchoSet::fingerprintOf(path);
    const quint64 pull = m_context.state.pullsStarted;
    const auto seen = m_emptyFiles.find(path);
    if (seen != m_emptyFiles.end() && seen->fingerprint == now) {
        if (pull <= seen->pull)
            return false;
        seen->sent = true;
        return true;
    }
    m_emptyFiles.insert(path, { pull, now, false });
    return false;
}

bool LocalChangeOperations::holdEditOfUpload(const QString& path)
{
    if (!m_uploading.contains(path))
        return false;
    m_editedWhileUploading.insert(path);
    return true;
}

bool LocalChangeOperations::uploadFinished(const QString& path)
{
    m_uploading.remove(path);
    return m_editedWhileUploading.remove(path);
}

void LocalChangeOperations::uploadFailed(const QString& path)
{
    m_uploading.remove(path);
    m_editedWhileUploading.remove(path);
}

QCoro::Task<> LocalChangeOperations::uploadWhenMapped(LocalChange change)
{
    // A created path that is mapped already is an item's file written anew (a folder
    // moved back, a file restored): its content is updated, no second item is made.
    const std::optional<QString> itemId = m_context.state.mapping.itemAt(change.path);
    const bool announcedWhileUploading = m_announcedWhileUploading.remove(change.path);
    if (!itemId) {
        co_await upload(change);
        co_return;
    }
    // Mapped by the very upload it announced: sent again as the item's update, the
    // same bytes would make a second version.
    if (announcedWhileUploading)
        co_return;
    if (!change.isDirectory)
        co_await updateInPlace(change, *itemId);
}

QCoro::Task<std::optional<QString>> LocalChangeOperations::parentChain(QString folder)
{
    const PathRules& rules = m_context.rules;
    const std::optional<QString> driveId = m_context.driveId();
    const std::optional<QString> rootId = m_context.rootItemId();
    const QString syncRoot = m_context.syncRoot();
    if (!driveId || !rootId || syncRoot.isEmpty())
        co_return std::nullopt;
    if (rules.equals(folder, syncRoot))
        co_return rootId;
    MirrorState& state = m_context.state;
    QStringList missing;
    QString current = folder;
    while (!rules.equals(current, syncRoot) && !state.mapping.contains(current)) {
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
    QString anchor = rules.equals(current, syncRoot) ? *rootId : *state.mapping.itemAt(current);
    const LifetimeGuard::Watch stillCurrent = m_current.watch();
    if (!rules.equals(current, syncRoot)) {
        // A folder made where a mapped file stood is still that file's path until the
        // file's deletion went out: nothing goes into the file meanwhile.
        std::optional<DriveItem> parent;
        try {
            QCoro::Task<std::optional<DriveItem>> reading = m_context.cache.cachedItem(anchor);
            parent = co_await std::move(reading);
        } catch (const std::exception&) {
            // Not known to the cache: the service tells, as before.
        }
        if (!stillCurrent)
            co_return std::nullopt;
        if (parent && !parent->isFolder()) {
            qCInfo(lcLocalSync) << "le dossier parent est encore un fichier sur le service:" << current;
            co_return std::nullopt;
        }
    }
    for (const QString& path : missing) {
        if (!QFileInfo(path).isDir()) {
            qCWarning(lcLocalSync) << "dossier parent disparu:" << path;
            co_return std::nullopt;
        }
        try {
            const QString name = rules.fileName(path);
            const DriveItemDto created = co_await m_context.remote.createFolder(*driveId, name, anchor);
            if (!stillCurrent)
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

QCoro::Task<> LocalChangeOperations::upload(LocalChange change)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId || !m_context.rootItemId())
        co_return;
    const PathRules& rules = m_context.rules;
    const LifetimeGuard::Watch current = m_current.watch();
    // Mapped to an item gone from the service, the file goes as a new one all the same.
    const std::optional<QString> mappedBefore = m_context.state.mapping.itemAt(change.path);
    const QString parentFolder = rules.parent(change.path);
    const std::optional<QString> parentId = co_await parentChain(parentFolder);
    if (!current)
        co_return;
    if (!parentId) {
        qCWarning(lcLocalSync) << "pas de dossier parent pour:" << change.path;
        if (!QFileInfo::exists(change.path))
            m_events.pathLost();
        else
            // Looked at again after the next pull, once its folder stands for one.
            m_context.state.unmapped.add(change.path);
        co_return;
    }
    MirrorState& state = m_context.state;
    const QString name = rules.fileName(change.path);
    if (change.isDirectory) {
        if (!QFileInfo(change.path).isDir() || state.echo.contains(change.path) || state.mapping.contains(change.path))
            co_return;
        if (leftUnread(change))
            co_return;
        try {
            const DriveItemDto created = co_await m_context.remote.createFolder(*driveId, name, *parentId);
            if (!current)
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
    if (!file.isFile() || file.isSymLink()) {
        if (!file.exists() && !file.isSymLink())
            m_events.pathLost();
        co_return;
    }
    if (leftUnread(change))
        co_return;
    if (file.size() == 0 && !emptyFileSettled(change.path))
        co_return;
    if (!m_context.uploads) {
        qCWarning(lcLocalSync) << "pas de file d'envoi, fichier non envoye:" << change.path;
        co_return;
    }
    co_await takeOverPendingUploads(*driveId);
    if (!current)
        co_return;
    // Announced twice (by the watcher and by a look for unmapped files), or queued by an
    // earlier run: one upload only. Mapped while the queue's list was read, it is the
    // file that a resumed upload has just sent: sent again, it would be there twice.
    const std::optional<QString> mappedNow = state.mapping.itemAt(change.path);
    if (m_uploading.contains(change.path) || (mappedNow && mappedNow != mappedBefore))
        co_return;
    m_uploading.insert(change.path);
    try {
        const QString onConflict = QStringLiteral("rename");
        QCoro::Task<> queued = m_context.uploads->enqueue(*driveId, change.path, *parentId, name, onConflict);
        co_await std::move(queued);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "mise en file d'envoi en echec:" << change.path << error.what();
        if (current)
            m_uploading.remove(change.path);
    }
}

bool LocalChangeOperations::leftUnread(const LocalChange& change)
{
    if (readableHere(change.path, change.isDirectory))
        return false;
    // Sent, it would fail, or stand empty on the service for a folder whose content is
    // unknown: it waits, counted among what is not synchronised, for the looks after each
    // pull to find it readable.
    qCInfo(lcLocalSync) << "element illisible, non envoye:" << change.path;
    m_context.state.unmapped.add(change.path);
    return true;
}

QCoro::Task<> LocalChangeOperations::takeOverPendingUploads(QString driveId)
{
    // A read still under way for the drive before a switch is joined, then the list of
    // this drive read in turn.
    const LifetimeGuard::Watch current = m_current.watch();
    while (current && m_pendingUploadsTakenFor != driveId) {
        SingleFlight<bool>::Start read = [this, driveId] { return readPendingUploads(driveId); };
        co_await m_pendingUploadsRead.run(std::move(read));
    }
}

QCoro::Task<bool> LocalChangeOperations::readPendingUploads(QString driveId)
{
    if (m_pendingUploadsTakenFor == driveId)
        co_return true;
    const LifetimeGuard::Watch current = m_current.watch();
    QStringList pending;
    try {
        QCoro::Task<QStringList> reading = m_context.uploads->pendingLocalPaths(driveId);
        pending = co_await std::move(reading);
    } catch (const std::exception& error) {
        // Without the list, a file the queue resumes may go twice; it is still sent.
        qCWarning(lcLocalSync) << "envois en attente illisibles:" << error.what();
        if (current)
            m_pendingUploadsTakenFor = driveId;
        co_return false;
    }
    if (!current)
        co_return false;
    m_pendingUploadsTakenFor = driveId;
    const MirrorState& state = m_context.state;
    for (const QString& path : std::as_const(pending)) {
        // Finished while the list was read: its completion mapped it already.
        if (!state.mapping.contains(path))
            m_uploading.insert(path);
    }
    co_return true;
}

QCoro::Task<> LocalChangeOperations::updateInPlace(LocalChange change, QString itemId)
{
    // An edit of the file is sent whatever was announced of it before.
    m_announcedWhileUploading.remove(change.path);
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
        // Mapped but not cached yet: typically a file this engine just uploaded, before
        // a pull brought its item in. The service says whether the item still exists;
        // sent as a new file, it would be there twice.
        const std::optional<QString> driveId = m_context.driveId();
        if (!driveId)
            co_return;
        const LifetimeGuard::Watch current = m_current.watch();
        bool gone = false;
        try {
            QCoro::Task<DriveItemDto> asking = m_context.remote.getItem(*driveId, itemId);
            const DriveItemDto remote = co_await std::move(asking);
            if (!current)
                co_return;
            const DriveItem item = remote.toDomain(m_context.clock);
            QCoro::Task<> caching = m_context.cache.upsertItem(item);
            co_await std::move(caching);
            cached = item;
        } catch (const Failure& failure) {
            gone = failure.kind() == FailureKind::NotFound || failure.kind() == FailureKind::Gone;
            if (!gone)
                qCWarning(lcLocalSync) << "element absent du cache, modification laissee au prochain passage:"
                                       << change.path << failure.what();
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "element absent du cache, modification laissee au prochain passage:"
                                   << change.path << error.what();
        }
        if (!current)
            co_return;
        if (gone) {
            qCInfo(lcLocalSync) << "element disparu du service, envoi comme nouveau fichier:" << change.path;
            co_await upload(change);
            co_return;
        }
        if (!cached)
            co_return;
    }
    const std::optional<QString> mimeType = localContentTypeFor(change.path);
    const QJsonObject payload { { QStringLiteral("localPath"), change.path },
        { QStringLiteral("mimeType"), mimeType ? QJsonValue(*mimeType) : QJsonValue(QJsonValue::Null) } };
    try {
        const QString operation = QStringLiteral("update_content");
        QCoro::Task<> marked = m_context.cache.markDirty(*cached, operation, payload);
        co_await std::move(marked);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "modification locale non enregistree:" << change.path << error.what();
    }
}

QCoro::Task<> LocalChangeOperations::rename(QString itemId, LocalChange created, QString oldPath)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId || !m_context.rootItemId())
        co_return;
    const PathRules& rules = m_context.rules;
    const LifetimeGuard::Watch current = m_current.watch();
    const QString newName = rules.fileName(created.path);
    const bool nameChanged = newName != rules.fileName(oldPath);
    const bool folderChanged = !rules.equals(rules.parent(created.path), rules.parent(oldPath));
    std::optional<QString> newParentId;
    bool sent = false;
    startLeaving(oldPath);
    const auto leftOldPath = qScopeGuard([this, oldPath, current] {
        if (current)
            stopLeaving(oldPath);
    });
    if (folderChanged) {
        const QString newFolder = rules.parent(created.path);
        const std::optional<QString> resolved = co_await parentChain(newFolder);
        newParentId = resolved;
        if (!current)
            co_return;
        if (!newParentId)
            qCWarning(lcLocalSync) << "pas de dossier parent pour le deplacement:" << created.path;
    }
    std::optional<DriveItemDto> moved;
    bool nameTaken = false;
    bool unanswered = false;
    if (!folderChanged || newParentId) {
        const std::optional<QString> name = nameChanged ? std::optional<QString>(newName) : std::nullopt;
        for (int attempt = 1;; ++attempt) {
            unanswered = false;
            try {
                QCoro::Task<DriveItemDto> patching = m_context.remote.patchItem(*driveId, itemId, name, newParentId);
                moved = co_await std::move(patching);
            } catch (const Failure& failure) {
                nameTaken = failure.kind() == FailureKind::Conflict;
                unanswered = failure.kind() == FailureKind::Network || failure.kind() == FailureKind::Server
                    || failure.kind() == FailureKind::RateLimit;
                qCWarning(lcLocalSync) << "deplacement ou renommage en echec:" << oldPath << "->" << created.path
                                       << failure.what();
            } catch (const std::exception& error) {
                qCWarning(lcLocalSync) << "deplacement ou renommage en echec:" << oldPath << "->" << created.path
                                       << error.what();
            }
            if (!current)
                co_return;
            if (moved || !unanswered || attempt >= maxUnansweredMoveTries)
                break;
            // A service that is restarting or overloaded answers again a moment later.
            QCoro::Task<> waiting = QCoro::sleepFor(unansweredMoveDelay * attempt);
            co_await std::move(waiting);
            if (!current)
                co_return;
        }
    }
    // Another client gave the name a moment ago. The item goes beside it under a free
    // name, which the next pull gives the local copy too. Deleting it to send the local
    // copy as new instead would take with it whatever the other client had put in it.
    for (int n = 2; nameTaken && !moved && n < 2 + maxFreeNameTries && current; ++n) {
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
    if (!current)
        co_return;
    if (moved) {
        MirrorState& state = m_context.state;
        state.mapping.remove(oldPath);
        state.mapping.set(created.path, itemId);
        m_context.journal.rekey(*driveId, oldPath, created.path);
        m_remapper.moveKnownContent(oldPath, created.path);
        if (created.isDirectory)
            m_events.folderMoved(oldPath, created.path);
        m_context.saveMapping();
        sent = true;
        try {
            const DriveItem item = moved->toDomain(m_context.clock);
            co_await m_context.cache.upsertItem(item);
        } catch (const std::exception&) {
            // The next listing of the folder fills the cache.
        }
    }
    if (sent || !current)
        co_return;
    // Every free name refused too: the item stays where it is on the service (the next
    // pull writes it back at its old place) and the local copy goes as new beside it.
    // Nor is the item deleted when the service never answered: a folder would take with
    // it what other clients put in it since the last pull. It comes back at its old
    // place beside the new copy instead.
    if (!nameTaken && !unanswered) {
        const LocalChange removed { LocalChangeType::removed, oldPath, created.isDirectory };
        co_await deletion(removed);
        if (!current)
            co_return;
    }
    co_await upload(created);
}

QCoro::Task<> LocalChangeOperations::deletion(LocalChange change)
{
    const std::optional<QString> driveId = m_context.driveId();
    if (!driveId)
        co_return;
    MirrorState& state = m_context.state;
    m_remapper.followFolderMoves(change);
    const std::optional<QString> itemId = state.mapping.itemAt(change.path);
    if (!itemId) {
        qCDebug(lcLocalSync) << "suppression d'un chemin non mappe:" << change.path;
        state.mapping.remove(change.path);
        m_context.journal.forget(*driveId, change.path);
        co_return;
    }
    const LifetimeGuard::Watch current = m_current.watch();
    startLeaving(change.path);
    const auto left = qScopeGuard([this, path = change.path, current] {
        if (current)
            stopLeaving(path);
    });
    // Back at its path since it was removed (restored from the trash, written again once
    // the move window had passed): deleting the item would throw away what the user put
    // back, and an edit it brought is no conflict with a deletion. It stays mapped, and
    // the change that brought it back updates the item.
    const auto putBack = [&change] {
        const QFileInfo now(change.path);
        return now.exists() && !now.isSymLink() && now.isDir() == change.isDirectory;
    };
    if (putBack()) {
        qCInfo(lcLocalSync) << "suppression non envoyee, le chemin existe de nouveau:" << change.path;
        co_return;
    }
    // Edits of the item not yet on the service went with the file the user deleted: they
    // are not kept as a reason to hold the deletion back. Held back, it would never go,
    // and the next pull would bring the file back as if nothing had been deleted.
    if (m_context.maySendDeletions && !m_context.maySendDeletions()) {
        qCWarning(lcLocalSync) << "suppression non envoyee, dossier de synchronisation introuvable:" << change.path;
        co_return;
    }
    bool forgetItem = false;
    QStringList goneItems { *itemId };
    try {
        co_await m_context.remote.deleteItem(*driveId, *itemId);
        if (!current)
            co_return;
        state.mapping.remove(change.path);
        const QString prefix = change.path + m_context.rules.separator();
        for (const auto& [path, below] : state.mapping.entries()) {
            if (path.startsWith(prefix)) {
                state.mapping.remove(path);
                goneItems.append(below);
            }
        }
        m_context.journal.forget(*driveId, change.path);
        m_context.saveMapping();
        forgetItem = true;
    } catch (const Failure& failure) {
        if (!current)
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
    // Their content updates would only ever fail now, and count among the changes the
    // service never took.
    for (const QString& gone : std::as_const(goneItems)) {
        try {
            QCoro::Task<> dropping = m_context.cache.dropLocalEdits(gone);
            co_await std::move(dropping);
        } catch (const std::exception& error) {
            qCWarning(lcLocalSync) << "modifications en attente non annulees:" << gone << error.what();
        }
        if (!current)
            co_return;
    }
    try {
        co_await m_context.cache.deleteItem(*itemId);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "element en cache non supprime:" << *itemId << error.what();
    }
}

} // namespace korvane
