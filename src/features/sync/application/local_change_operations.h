#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/single_flight.h"
#include "features/sync/domain/local_change.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace korvane {

class LocalPathRemapper;
struct LocalChangeContext;

// The service's side of the sync folder's changes: folders created, files handed to the
// upload queue or marked for a content update, deletions, moves and renames, each
// written into the mapping and the journal once the service has answered. Remembers what
// is under way (uploads not yet mapped, paths an item is leaving) so that neither a pull
// nor a look for unsent files acts on it twice.
class LocalChangeOperations {
public:
    struct Events {
        // A creation came due for a path that no longer holds it.
        std::function<void()> pathLost;
        // The service moved or renamed a folder and its mapping followed.
        std::function<void(const QString& oldPath, const QString& newPath)> folderMoved;
    };

    // A renewal of current drops what every operation under way would still write.
    LocalChangeOperations(
        const LocalChangeContext& context, LocalPathRemapper& remapper, const LifetimeGuard& current, Events events);

    QCoro::Task<> upload(LocalChange change);
    // A created path already mapped is the item's file written anew: updated, not made.
    QCoro::Task<> uploadWhenMapped(LocalChange change);
    QCoro::Task<> deletion(LocalChange change);
    QCoro::Task<> rename(QString itemId, LocalChange created, QString oldPath);
    QCoro::Task<> updateInPlace(LocalChange change, QString itemId);

    // The item at the path is on its way out (until stopLeaving).
    void startLeaving(const QString& path) { m_leaving.insert(path); }
    void stopLeaving(const QString& path) { m_leaving.remove(path); }
    // Remembers an edit of a file whose upload is under way; false when none is.
    bool holdEditOfUpload(const QString& path);
    // Whether the file was edited while its upload ran.
    bool uploadFinished(const QString& path);
    // The creation of the path still waiting to be handled was announced while its
    // upload was on its way: it is that upload, and the item it made is no file to
    // update.
    void announcedWhileUploading(const QString& path) { m_announcedWhileUploading.insert(path); }
    void uploadFailed(const QString& path);
    bool tracks(const QString& path) const { return m_uploading.contains(path) || m_leaving.contains(path); }
    // New files still empty as first seen, not sent yet.
    int emptyFilesWaiting() const;
    void clear();

private:
    // Numbered names tried, from " (2)" on, when a move's name is taken on the service.
    static constexpr int maxFreeNameTries = 8;
    // A move or rename the service did not answer (unreachable, 5xx, too many requests)
    // is tried this many times, the n-th wait n times the delay.
    static constexpr int maxUnansweredMoveTries = 3;
    static constexpr std::chrono::milliseconds unansweredMoveDelay { 1000 };

    QCoro::Task<std::optional<QString>> parentChain(QString folder);
    // Whether a new empty file goes now: only once a pull begun after it was first seen
    // finds it as it was.
    bool emptyFileSettled(const QString& path);
    // A new file or folder this account may not read is not sent: true, set aside for the
    // next look.
    bool leftUnread(const LocalChange& change);
    // Once per drive and clearing: counts as under way what the upload queue resumed.
    QCoro::Task<> takeOverPendingUploads(QString driveId);
    QCoro::Task<bool> readPendingUploads(QString driveId);

    const LocalChangeContext& m_context;
    LocalPathRemapper& m_remapper;
    const LifetimeGuard& m_current;
    Events m_events;
    // Files handed to the upload queue and not yet mapped; a later edit is sent once
    // the first upload is done, instead of as a second new file.
    QSet<QString> m_uploading;
    QSet<QString> m_editedWhileUploading;
    QSet<QString> m_announcedWhileUploading;
    // The drive for which the queue's resumed uploads were taken over since the last clear.
    std::optional<QString> m_pendingUploadsTakenFor;
    // Every upload announced while that list is read waits for it: one that went ahead
    // would not yet know a file the queue resumes and would send it a second time.
    SingleFlight<bool> m_pendingUploadsRead;
    // Old paths of moves and deletions sent and not yet answered: the item is leaving
    // them, a pull must not write it back there.
    QSet<QString> m_leaving;
    struct EmptyFileSeen {
        // The last pull begun when the file was seen so, and its size and time then.
        quint64 pull = 0;
        std::optional<std::pair<qint64, qint64>> fingerprint;
        bool sent = false;
    };
    QHash<QString, EmptyFileSeen> m_emptyFiles;
};

} // namespace korvane
