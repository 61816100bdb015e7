#pragma once

#include "data_engine/table_types.h"
#include "features/sync/data/local_tree_listing.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

class FileHasher;
class LocalChangePipeline;
class LocalDriveRepository;
class LocalMirrorJournalStore;
class MassDeletionGuard;
class MirrorJournalQueue;
class MirrorPathGuard;
class PathRules;
struct MirrorState;

// The two passes of a pull around the walk of the server tree. Before it, the journal
// pass settles what changed on disk while the engine was away (edits, files moved,
// unverified baselines); after it, the removal pass deletes the local copies of items
// the server no longer lists, behind the mass-deletion guard.
class MirrorReconciliation {
public:
    struct Context {
        MirrorState& state;
        MirrorJournalQueue& journal;
        LocalMirrorJournalStore& journalStore;
        LocalDriveRepository& cache;
        LocalChangePipeline& pipeline;
        MassDeletionGuard& deleteGuard;
        // Every removal and every look at a file goes through it: a folder of the tree
        // replaced by a link to one elsewhere must not expose what lies there.
        const MirrorPathGuard& guard;
        const PathRules& rules;
        FileHasher& hasher;
        QString driveId;
        QString syncRoot;
        std::function<bool()> running;
        std::function<void()> saveMapping;
        // Whether the watcher or the change pipeline has a change of the path or of one
        // of its folders on its way: that change, not the journal pass, tells what the
        // user did there.
        std::function<bool(const QString&)> liveChangeAround;
        // The sync folder as the watcher listed it while setting its watches, when no pull
        // has taken it yet (none otherwise): the search for files moved offline reads it
        // instead of walking the folder again. What changed after that listing is the
        // watcher's.
        const LocalTreeListing* watchListing = nullptr;
        // The visit of that listing also gives the look for unsent files after the pull
        // every entry no item stands for (MirrorState::unmapped), sparing it a visit of
        // its own.
        bool listingForUnsent = false;
    };

    explicit MirrorReconciliation(Context context);

    // The number of journal rows acted on.
    QCoro::Task<int> journalPass();
    // The number of local entries deleted. Only paths mapped when the walk began are
    // candidates: a folder the change pipeline created meanwhile is not in the listing.
    QCoro::Task<int> removalPass(QSet<QString> seen, QSet<QString> mappedAtStart);

private:
    // A journal write lost to a failure (a rekey after a server move) leaves a row at a
    // path the mapping left behind, while the walk trusts the mapping and writes nothing
    // for the copy it finds current: such a row follows its item to the one mapped path
    // that has no row.
    void followMappedMoves(std::vector<LocalMirrorRow>& rows);
    QCoro::Task<int> detectOfflineRenames(std::vector<LocalMirrorRow> rows);
    // Whether an update of the item already carries the file's edit to the service, or
    // went since the item was read with seenHash.
    QCoro::Task<bool> editAlreadyGoing(QString itemId, std::optional<QString> seenHash);
    // Whether the entry now at the row's mapped path is of the other kind than its item.
    QCoro::Task<bool> replacedByOtherKind(LocalMirrorRow row);
    // Whether the candidate may stand for the row's item moved while nobody watched.
    bool mayBeOfflineMoveOf(const QString& candidate, const LocalMirrorRow& row) const;
    // Moves the local version aside under a conflict name, so that neither the walk
    // nor the removal pass can take it away, and sends it as a new file.
    QCoro::Task<> keepLocalVersion(QString path, QString itemId, std::optional<QString> serverHash);
    QCoro::Task<bool> removeVanishedFolder(QString path);
    // Something lies at the path that the mirror may not delete: reached through a link
    // to a folder outside the sync folder.
    bool beyondReach(const QString& path) const;
    QCoro::Task<bool> changedSinceSync(QString path);
    void sendAsNew(const QString& path);
    QCoro::Task<> retryCacheDeletions(QSet<QString> seen);

    Context m_context;
};

} // namespace korvane
