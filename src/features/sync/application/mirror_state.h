#pragma once

#include "features/sync/application/echo_set.h"
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/domain/path_item_map.h"
#include "features/sync/domain/unmaterializable_reason.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace korvane {

// What the mirror knows in memory of the sync folder; owned by the engine, shared with
// the pull that runs for it.
struct MirrorState {
    explicit MirrorState(const Clock& clock)
        : echo(clock)
    {
    }

    // Local path to item id, in insertion order.
    PathItemMap mapping;
    // The server content hash of the version this process last wrote at a path.
    QHash<QString, std::optional<QString>> contentHashes;
    // Paths whose file this process uploaded and whose bytes the service may have
    // replaced since by another client's of the same length: checked once by content.
    QSet<QString> unverifiedUploads;
    EchoSet echo;
    // Items the service answered gone or not found for, with the hash then asked for.
    QHash<QString, std::optional<QString>> failedDownloads;
    // Server items left out of the folder: item id to reason.
    QHash<QString, UnmaterializableReason> unmaterializable;
    // Symbolic links found in the folder by the last look for unsent files; no item
    // stands for them, so they are known by path.
    QSet<QString> skippedLinks;
    // Files and folders of the sync folder this account may not read, as the last look
    // for unsent files found them: neither sent nor taken for gone.
    QSet<QString> unreadableHere;
    // Where the look for unsent files looks, short of walking the whole folder.
    UnmappedPaths unmapped;
    QHash<QString, QString> refusedDeletions;
    // New files the service refused as they are (their name, their size, the data-loss
    // rules): local path to the service's reason, and the size and time the file had.
    // Sent again only once it is written again or given another name.
    struct RefusedUpload {
        QString reason;
        std::optional<std::pair<qint64, qint64>> fingerprint;
    };
    QHash<QString, RefusedUpload> refusedUploads;
    // Vanished items whose cached row could not be deleted; the next removal pass
    // tries again, as their paths have left the mapping by then.
    QSet<QString> cacheDeletionsLeft;
    // Items this client deleted on the service, with the number of pulls started by
    // then: a pull that listed its folders before the deletion landed still sees them,
    // and would make them again here. Forgotten once a pull started after it has ended.
    QHash<QString, quint64> deletedHere;
    quint64 pullsStarted = 0;

    // The first mapped path of the item that is an existing regular file (no link).
    std::optional<QString> fileOf(const QString& itemId) const;
    // The first mapped path of the item that exists as a file or a folder (no link).
    std::optional<QString> existingPathOf(const QString& itemId) const;

    // A folder of the sync folder moved: what was to be looked at below it follows it.
    void followFolderMove(const QString& from, const QString& to) { unmapped.followFolderMove(from, to, mapping); }

    void forgetDeletionsSeenBy(quint64 pull)
    {
        deletedHere.removeIf([pull](const auto& entry) { return entry.value() < pull; });
    }

    void clear()
    {
        mapping.clear();
        contentHashes.clear();
        unverifiedUploads.clear();
        echo.clear();
        failedDownloads.clear();
        unmaterializable.clear();
        skippedLinks.clear();
        unreadableHere.clear();
        unmapped.forgetAll();
        refusedDeletions.clear();
        refusedUploads.clear();
        cacheDeletionsLeft.clear();
        deletedHere.clear();
    }
};

} // namespace korvane
