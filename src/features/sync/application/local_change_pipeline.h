#pragma once

#include "features/sync/domain/local_change.h"
#include "features/sync/domain/local_sync_status.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvane {

class Clock;
struct DriveItem;
class FilesRemoteDatasource;
class LocalDriveRepository;
class MirrorJournalQueue;
class MirrorUploadQueue;
class PathRules;
struct LocalTreeEntry;
struct MirrorState;

// Turns the sync folder's changes into server operations: folders created, files
// queued for upload or marked for a content update, deletions sent, and a removal and
// a creation close together sent as one move or rename. Operations run one at a time
// in the order their changes became due, so that a folder is created once even when
// its files arrive with it.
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
    };

    struct Context {
        MirrorState& state;
        MirrorJournalQueue& journal;
        FilesRemoteDatasource& remote;
        LocalDriveRepository& cache;
        MirrorUploadQueue* uploads = nullptr;
        const PathRules& rules;
        const Clock& clock;
        std::function<QString()> syncRoot;
        std::function<std::optional<QString>()> driveId;
        std::function<std::optional<QString>()> rootItemId;
        std::function<void()> saveMapping;
        std::function<void(LocalSyncStatus)> publishStatus;
        std::function<bool()> runningAndNotPaused;
    };

    LocalChangePipeline(Context context, Timings timings, QObject* parent = nullptr);
    ~LocalChangePipeline() override;

    void handle(const LocalChange& change);
    // Whether the change is the echo of the mirror's own work, and is ignored.
    bool isEcho(const LocalChange& change) const;
    // Drops pending removes, creates and queued operations unprocessed; an operation
    // under way stops at its next step.
    void clear();
    bool isIdle() const;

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
    // Announces as new whatever below the folder no item stands for and nothing here is
    // handling already: what was made there may have been looked for at another path.
    // Paths for which stillComing answers true are left to the change on its way to them.
    // Symbolic links are never sent; those outside the excluded paths go to skippedLink.
    void announceUnmappedBelow(const QString& folder, const std::function<bool(const QString& path)>& stillComing = {},
        const std::function<void(const QString& path)>& skippedLink = {});

    // The content type sent with a content update, by extension; null otherwise.
    static std::optional<QString> contentTypeFor(const QString& path);

Q_SIGNALS:
    void idle();
    // A creation came due for a path that no longer holds it (its folder moved or was
    // renamed meanwhile): whatever it was now lies elsewhere, unannounced.
    void pathLost();
    // A content update of a mapped file waits in the outbox for the next sync cycle.
    void contentUpdateQueued();

private:
    // Numbered names tried, from " (2)" on, when a move's name is taken on the service.
    static constexpr int maxFreeNameTries = 8;

    struct PendingRemove {
        LocalChange change;
        QString itemId;
        std::shared_ptr<QTimer> timer;
    };
    struct PendingCreate {
        LocalChange change;
        std::optional<qint64> size;
        std::optional<qint64> mtimeMs;
        std::shared_ptr<QTimer> timer;
    };
    using Operation = std::function<QCoro::Task<>()>;

    void enqueue(Operation operation);
    // Enqueued, with the path counted as queued until the operation starts.
    void enqueueFor(const QString& path, Operation operation);
    static QCoro::Task<> drain(QPointer<LocalChangePipeline> pipeline);
    void scheduleStatusReturn();

    QCoro::Task<> handleChange(LocalChange change);
    QCoro::Task<> handleCreated(LocalChange change);
    QCoro::Task<> handleModified(LocalChange change);
    QCoro::Task<> handleRemoved(LocalChange change);
    QCoro::Task<bool> pairWithPendingRemove(LocalChange created);
    void bufferPendingCreate(const LocalChange& change);
    void onPendingCreateDue(const QString& path);
    void bufferPendingRemove(const LocalChange& change, const QString& itemId);
    void onPendingRemoveDue(const QTimer* due);
    void settleThenUpdate(const LocalChange& change);
    QCoro::Task<bool> isPlausibleMove(LocalChange created, LocalChange removed, QString itemId);
    bool holdsFolderContent(const QString& createdPath, const QString& removedPath) const;
    static bool holdsItemBytes(const QString& path, const DriveItem& item, const std::optional<QString>& knownHere);
    QCoro::Task<> upload(LocalChange change);
    // Once per drive and clearing: counts as under way what the upload queue resumed.
    QCoro::Task<> takeOverPendingUploads(QString driveId);
    QCoro::Task<> uploadWhenMapped(LocalChange change);
    QCoro::Task<> deletion(LocalChange change);
    QCoro::Task<std::optional<QString>> parentChain(QString folder);
    void remapSubtree(const QString& oldPath, const QString& newPath);
    void followFolderMoves(LocalChange& removed) const;
    void moveKnownContent(const QString& oldPath, const QString& newPath);
    bool stillCurrent(quint64 generation) const { return m_generation == generation; }
    void leaveQueue(const QString& path, quint64 generation);

    Context m_context;
    Timings m_timings;
    std::deque<Operation> m_operations;
    bool m_draining = false;
    quint64 m_generation = 0;
    QList<PendingRemove> m_pendingRemoves; // in the order added
    QList<PendingCreate> m_pendingCreates;
    // Files modified but not yet stable: the size and time seen when the wait began.
    QHash<QString, PendingCreate> m_settling;
    // Files handed to the upload queue and not yet mapped; a later edit is sent once
    // the first upload is done, instead of as a second new file.
    QSet<QString> m_uploading;
    QSet<QString> m_editedWhileUploading;
    // The drive and clearing for which the queue's resumed uploads were taken over.
    std::optional<std::pair<QString, quint64>> m_pendingUploadsTaken;
    // Old paths of moves and deletions sent and not yet answered: the item is leaving
    // them, a pull must not write it back there.
    QSet<QString> m_leaving;
    // Folder renames and moves sent, as old and new path prefixes, oldest first: the
    // removals still naming a path below an old one are followed to the new one.
    static constexpr qsizetype maxFolderMovesKept = 64;
    QList<std::pair<QString, QString>> m_folderMoves;
    // Changes handed over and not yet taken from the queue, by path: while an operation
    // runs, those behind it are as much under way as the ones it buffered.
    QHash<QString, int> m_queuedChanges;
};

} // namespace korvane
