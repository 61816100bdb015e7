#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sync/application/local_change_context.h"
#include "features/sync/application/local_change_operations.h"
#include "features/sync/application/local_change_pairing.h"
#include "features/sync/application/local_change_queue.h"
#include "features/sync/application/local_path_remapper.h"
#include "features/sync/domain/local_change.h"
#include "features/sync/domain/local_sync_status.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace korvane {

// Turns the sync folder's changes into server operations: folders created, files
// queued for upload or marked for a content update, deletions sent, and a removal and
// a creation close together sent as one move or rename. Operations run one at a time
// in the order their changes became due, so that a folder is created once even when
// its files arrive with it.
//
// It decides what each change becomes; the queue runs the operations, the pairing holds
// back what may still pair up or settle, the operations talk to the service, and the
// remapper keeps paths in step with the folders moved.
class LocalChangePipeline final : public QObject {
    Q_OBJECT
public:
    struct Timings {
        // How long a removal waits for its creation (and the reverse) to form a move.
        std::chrono::milliseconds pairingWindow { 1000 };
        // A file whose size or time changed within this delay is still being written.
        std::chrono::milliseconds stabilityDelay { 1000 };
        // After a change was handled, how long "synced" waits to come back.
        std::chrono::milliseconds statusReturn { 1500 };
        // Runs fire after the delay unless context is gone; unset, a Qt timer does. Tests
        // move their own clock instead of waiting.
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire)> statusTimer;
        // Deletions that come due within this delay of each other are weighed as one
        // batch; a batch that keeps growing is weighed at the latest after batchLimit.
        std::chrono::milliseconds deletionBatchWindow { 500 };
        std::chrono::milliseconds deletionBatchLimit { 5000 };
    };

    using Context = LocalChangeContext;

    LocalChangePipeline(Context context, Timings timings, QObject* parent = nullptr);
    ~LocalChangePipeline() override;

    void handle(const LocalChange& change);
    // Decides what becomes of each batch of local deletions that came due: the gate
    // sends them (sendDeletions), holds them or drops them. Without a gate they are sent.
    using DeletionGate = std::function<void(const QList<LocalChange>& batch)>;
    void setDeletionGate(DeletionGate gate) { m_deletionGate = std::move(gate); }
    // Queues the deletions on the service, in order.
    void sendDeletions(const QList<LocalChange>& deletions);
    // Whether the change is the echo of the mirror's own work, and is ignored.
    bool isEcho(const LocalChange& change) const;
    // Drops pending removes, creates and queued operations unprocessed; an operation
    // under way stops at its next step.
    void clear();
    bool isIdle() const;

    // The entry at a mapped path is of the other kind than its item (a folder replaced by
    // a file of its name, or the reverse, while nobody watched): the item leaves as a
    // removal of its own kind, the new entry then goes as new.
    void handleReplaced(const QString& path, bool itemWasFolder);
    // The content update of a mapped file (also used by the journal pass).
    QCoro::Task<> updateInPlace(LocalChange change, QString itemId);
    // One server move or rename of itemId to the created path; under a numbered name when
    // the name is taken there; falls back to a deletion and an upload when the server
    // refuses it otherwise.
    QCoro::Task<> rename(QString itemId, LocalChange created, QString oldPath);
    // The upload queue finished a file of the sync folder, now mapped.
    void uploadFinished(const QString& localPath);
    // The upload queue gave up on a file: it is no longer under way, so that the next
    // look for unmapped files sends it again.
    void uploadFailed(const QString& localPath);
    // Whether a change of the path is waiting here (queued or buffered), or its upload,
    // its move or its deletion is under way.
    bool tracks(const QString& path) const;
    // New files still empty as first seen: they go if the next pull finds them so.
    int emptyFilesWaiting() const { return m_operations.emptyFilesWaiting(); }
    // Announces as new whatever below the folder no item stands for and nothing here is
    // handling already: what was made there may have been looked for at another path.
    // Paths for which stillComing answers true are left to the change on its way to them.
    // Symbolic links are never sent; those outside the excluded paths go to skippedLink.
    void announceUnmappedBelow(const QString& folder, const std::function<bool(const QString& path)>& stillComing = {},
        const std::function<void(const QString& path)>& skippedLink = {});

    // The same look over the whole sync folder, after a pull: only where something may
    // stand for no item (MirrorState::unmapped) unless that cannot be trusted to cover
    // the folder, when it walks it whole. Paths for which notOurs answers true are never
    // sent. What this account may not read goes to unreadable, unsent. Answers whether
    // the folder was walked whole.
    bool announceUnmappedInFolder(const std::function<bool(const QString& path)>& stillComing,
        const std::function<bool(const QString& path)>& notOurs,
        const std::function<void(const QString& path)>& skippedLink,
        const std::function<void(const QString& path)>& unreadable = {});

Q_SIGNALS:
    void idle();
    // A creation came due for a path that no longer holds it (its folder moved or was
    // renamed meanwhile): whatever it was now lies elsewhere, unannounced.
    void pathLost();

private:
    void scheduleStatusReturn();
    QCoro::Task<> handleChange(LocalChange change);
    // A change at a path mapped to an item of the other kind (file or folder): handled as
    // that item's removal; true when it was.
    QCoro::Task<bool> handleReplacement(LocalChange change);
    QCoro::Task<> handleReplacedNow(QString path, bool itemWasFolder);
    QCoro::Task<> replaceItemAt(QString path, bool itemWasFolder);
    QCoro::Task<> handleCreated(LocalChange change);
    QCoro::Task<> handleModified(LocalChange change);
    QCoro::Task<> handleRemoved(LocalChange change);
    QCoro::Task<bool> pairWithPendingRemove(LocalChange created);
    void onSettled(const LocalChange& modified);
    void onFolderMoved(const QString& oldPath, const QString& newPath);
    void addDueDeletion(const LocalChange& removed);
    // An entry no item stands for, met by a look: announced unless something here handles
    // it or it is never sent. True while it is to be looked at again.
    bool announceIfUnsent(const QString& path, bool isDirectory, const std::function<bool(const QString&)>& stillComing,
        const std::function<bool(const QString&)>& notOurs);
    // Whether the path, below the sync folder, is never sent.
    bool neverSent(const QString& path) const;
    void weighDueDeletions();

    Context m_context;
    Timings m_timings;
    // Renewed by clear(): what an operation under way would still write is dropped.
    LifetimeGuard m_current;
    LocalChangeQueue m_queue;
    LocalPathRemapper m_remapper;
    LocalChangePairing m_pairing;
    LocalChangeOperations m_operations;
    DeletionGate m_deletionGate;
    // Deletions due and not yet weighed, and since when the batch grows.
    QList<LocalChange> m_dueDeletions;
    QTimer m_deletionBatchTimer;
    QElapsedTimer m_deletionBatchAge;
};

} // namespace korvane
