#pragma once

#include <QString>
#include <optional>

namespace korvane {

enum class ReconcileAction {
    none,
    uploadLocalChange,
    downloadRemote,
    conflict,
    deleteLocalCopy,
    propagateLocalDelete,
    dropStaleJournal,
    adoptBaseline,
};

QString reconcileActionName(ReconcileAction action);

struct ReconcileDecision {
    ReconcileAction action = ReconcileAction::none;
    QString reason;

    // The action's name followed by the reason in parentheses.
    QString toString() const;

    bool operator==(const ReconcileDecision&) const = default;
};

// The file now on disk at a journal row's path.
struct LocalFileState {
    qint64 size = 0;
    qint64 mtimeMs = 0;
};

// The cached server item of a journal row.
struct RemoteItemState {
    std::optional<QString> contentHash;
};

// What the journal remembers of the last agreement between a path and its item.
struct JournalBaseline {
    qint64 localSize = 0;
    qint64 localMtimeMs = 0;
    std::optional<QString> serverContentHash;
    bool verified = true;
};

// Compares a journal row with the disk and with the cached server item. Pure: the
// callers read the disk and the cache.
class MirrorReconciler {
public:
    // local: absent when no file is at the path; remote: absent when the item is not
    // cached.
    static ReconcileDecision decide(const std::optional<LocalFileState>& local, const JournalBaseline& baseline,
        const std::optional<RemoteItemState>& remote);

    // A journal row that a new file may be the renamed form of: a file row of another
    // path, where no file exists any more.
    static bool confirmRename(
        const QString& candidatePath, const QString& rowPath, const QString& rowType, bool fileExistsAtRowPath);
};

} // namespace korvane
