#pragma once

#include "features/files/data/children_page.h"
#include "features/files/data/drive_item_dto.h"
#include "features/sync/application/pull_conflict_copies.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <stdexcept>

namespace korvane {

class Clock;
class FilesRemoteDatasource;
class LocalDriveRepository;
class MirrorDownloader;
class MirrorJournalQueue;
class MirrorPathGuard;
class PathRules;
struct MirrorState;

// The engine was stopped or moved to another drive while a pull ran.
class PullAbandoned : public std::runtime_error {
public:
    PullAbandoned()
        : std::runtime_error("pull abandoned")
    {
    }
};

// One walk of the drive's server tree that makes the sync folder hold it: folders
// created, moved items moved, missing or outdated files downloaded, a conflict copy
// beside a locally edited file, and names that cannot exist here left out.
class SnapshotPull {
public:
    static constexpr int pageSize = 100;
    // 500,000 entries in one folder: beyond, the listing is taken as broken.
    static constexpr int kMaxListedPages = 5000;

    static bool isFolderItem(const DriveItemDto& item);
    // Two content hashes of one item, a missing one reading as an empty one.
    static bool sameHash(const std::optional<QString>& a, const std::optional<QString>& b);

    struct Context {
        MirrorState& state;
        FilesRemoteDatasource& remote;
        LocalDriveRepository& cache;
        MirrorJournalQueue& journal;
        MirrorDownloader& downloader;
        const MirrorPathGuard& guard;
        const PathRules& rules;
        const Clock& clock;
        QString driveId;
        QString rootItemId;
        // False once the engine no longer wants this pull's results.
        std::function<bool()> stillWanted;
        std::function<void()> saveMapping;
        // A copy made to keep both sides of a conflict lies complete at this path. It is
        // nobody's item yet: absent, it stays on this machine only.
        std::function<void(const QString& path)> keptAside = {};
        // A local change of the path or of a folder above it is waiting or under way (a
        // removal about to be sent as a deletion or a move): the item is not written back
        // there meanwhile.
        std::function<bool(const QString& path)> localChangeWaiting = {};
    };

    struct Counts {
        int folders = 0;
        int files = 0;
        int downloads = 0;
        // Downloads cut by the network or the service: the files are still missing.
        int cutDownloads = 0;
    };

    // Files left undownloaded for want of disk space: nothing is fetched to be thrown
    // away. Their total size is what the status asks room for.
    struct DiskShortfall {
        int files = 0;
        qint64 neededBytes = 0;

        bool operator==(const DiskShortfall&) const = default;
    };

    explicit SnapshotPull(Context context);

    // Throws when a listing fails (nothing is saved then) or the pull is abandoned.
    // Folders are walked depth first, one request at a time, children in listing order:
    // each file's copy ends before the next child is looked at.
    QCoro::Task<Counts> run();
    // The ids of every item the walk listed, for the removal of vanished ones.
    const QSet<QString>& seen() const { return m_seen; }
    // What this pull could not download for want of space; none when nothing waited.
    const std::optional<DiskShortfall>& diskShortfall() const { return m_shortfall; }
    int cutDownloads() const { return m_counts.cutDownloads; }

private:
    // Whether the item holds local edits not yet synced; unknown when the cache could
    // not say for the whole folder, and then asked again for the one file.
    using EditedAnswer = std::optional<bool>;

    // A folder's children as listed, and the entries of the listing that could not be read.
    struct FolderListing {
        QList<DriveItemDto> items;
        QList<UnreadableChild> unreadable;
    };

    QCoro::Task<> walk(QString folderPath, QString parentId);
    QCoro::Task<FolderListing> listAll(QString parentId);
    // The listing does not name every child: what it leaves unnamed in the folder stays.
    void keepUnnamedChildren(const QString& folderPath, const QString& parentId, const FolderListing& listing);
    // Counted among what is not synchronised, and said in the log once while it stays so.
    void noteUnreadable(const QString& key, const QString& reason);
    QCoro::Task<std::optional<QSet<QString>>> refreshCache(QList<DriveItemDto> children);
    QHash<QString, QString> chooseWinners(const QString& folderPath, const QList<DriveItemDto>& children) const;
    // False when the item had to move and could not: it is left out of this pull.
    bool relocateIfMoved(const DriveItemDto& item, const QString& target);
    // What is mapped below the path, or below a folder item left out of this pull, counts
    // as listed: nothing of it is taken for vanished.
    void keepPresentBelow(const QString& folderPath);
    void keepMappedBelow(const DriveItemDto& item);
    bool ensureLocalFolder(const QString& path, const QString& itemId);
    QCoro::Task<> copyFile(DriveItemDto item, QString path, EditedAnswer edited);
    QCoro::Task<bool> ensureLocalCopy(DriveItemDto item, QString path, EditedAnswer edited);
    QCoro::Task<bool> isCurrentMappedCopy(const DriveItemDto& item, const QString& path, EditedAnswer edited);
    std::optional<QString> mappedPathElsewhere(const QString& itemId, const QString& path) const;
    QCoro::Task<bool> setAsideUnmappedFile(DriveItemDto item, QString path);
    // True when the mapped file at the path may be replaced by the item's download: it
    // holds the base version, or its own bytes were moved aside as a conflict copy.
    QCoro::Task<bool> freeForDownload(DriveItemDto item, QString path, std::optional<QString> base);
    // `replaces`: the SHA-256 the file at the path was found to hold, when it stays there.
    QCoro::Task<bool> download(DriveItemDto item, QString path, std::optional<QString> replaces);
    using Fingerprint = PullConflictCopies::Fingerprint;
    QCoro::Task<> dropStaleCopies();
    void clearPartialFiles(const QString& folderPath) const;
    void noteShortOfSpace(const DriveItemDto& item);
    void checkWanted() const;
    QString folded(const QString& path) const;

    Context m_context;
    // Sets local bytes aside and writes the service's version beside them.
    PullConflictCopies m_conflictCopies;
    Counts m_counts;
    QSet<QString> m_seen;
    // What this pull could not read (an entry, a folder refused), and what the pulls
    // before it had already reported.
    QSet<QString> m_unreadable;
    QSet<QString> m_unreadableBefore;
    QHash<QString, QString> m_claimed; // folded path -> item id
    QHash<QString, QString> m_foldedMapping; // folded path -> item id
    QHash<QString, QStringList> m_pathsByItem; // item id -> mapped paths, as the pull began
    QHash<QString, DriveItemDto> m_placedFiles; // item id -> the file as last listed
    QHash<QString, QString> m_placedPaths; // item id -> where the walk put its file
    std::optional<DiskShortfall> m_shortfall;
    // A write met a full disk although the free space looked enough: no further
    // download is started in this pull.
    bool m_diskFull = false;
};

} // namespace korvane
