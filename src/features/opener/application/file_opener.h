#pragma once

#include "features/opener/application/open_result.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class CacheWriteBackTracker;
class Clock;
class FileOpenFeedback;
class FilesRemoteDatasource;
class LocalDriveRepository;
class NetworkReachabilityMonitor;
class OpenerDownloads;

// Opens a drive file with the application the system associates with it, from the
// first local copy found: the file in the sync folder, else a copy in the download
// cache that matches the item's content hash, else a copy downloaded for the purpose.
// A file that could run as a program is never handed to the system. Cached copies
// that were opened are given to the write-back tracker. A file the antivirus found
// infected or the data-loss rules block never leaves the drive for a local application,
// whoever asks. A short-lived object: keep it alive until its task ends.
class FileOpener {
public:
    // The item's file in the sync folder, when the mirror maps it; may throw.
    using SyncFolderLookup = std::function<std::optional<QString>(const QString& itemId)>;
    // Hands a local file to the system's default application.
    using Launcher = std::function<OpenResult(const QString& path)>;
    // The item as the service describes it now; throws when the service cannot say.
    using ServiceItemLookup = std::function<QCoro::Task<DriveItem>(QString driveId, QString itemId)>;

    static constexpr std::chrono::seconds kDownloadNoticeDuration { 300 };
    static constexpr std::chrono::seconds kDefaultDownloadLimit { 300 };
    static constexpr std::chrono::seconds kShortNotice { 4 };

    struct ResolvedCopy {
        std::optional<QString> path;
        bool inSyncFolder = false;

        bool operator==(const ResolvedCopy&) const = default;
    };

    // knownItems, the cached drive tree, gives the last known scan and data-loss state
    // of an item opened by id; without it such an item is judged as one the tree does
    // not hold, by its copy alone.
    FileOpener(OpenerDownloads& downloads, SyncFolderLookup syncFolder, LocalDriveRepository* knownItems,
        CacheWriteBackTracker* tracker, Launcher launcher,
        std::chrono::milliseconds downloadLimit = kDefaultDownloadLimit);

    // When set, an item opened by id is first asked of the service, whose answer
    // decides and is kept in the tree; an unanswered question leaves the tree's state
    // to decide.
    void setServiceItemLookup(ServiceItemLookup lookup) { m_serviceItem = std::move(lookup); }
    // Asks the service's item route, unless the machine has no network connection.
    static ServiceItemLookup askingService(
        FilesRemoteDatasource& remote, const Clock& clock, const NetworkReachabilityMonitor* reachability);

    QCoro::Task<std::optional<QString>> resolveReadyPath(DriveItem item);
    QCoro::Task<ResolvedCopy> resolveWithSource(DriveItem item);

    // Does nothing for a folder. Every problem ends in a message of the feedback.
    QCoro::Task<> open(DriveItem item, std::shared_ptr<FileOpenFeedback> feedback);
    // The download cache's copy, whatever its version; no download. Refused when the
    // item is infected or blocked by the service's answer, else by the tree's last known
    // state, or when the tree cannot be read.
    QCoro::Task<> openCachedById(QString name, QString itemId, std::shared_ptr<FileOpenFeedback> feedback);

    // Checks and opens a local file; true when the system opened it.
    bool openLocal(const QString& path, const QString& name, FileOpenFeedback& feedback) const;

    static QString downloadingText(const QString& name);
    static QString refusedText(const QString& name);
    static QString timedOutText(const QString& name);
    static QString failureText(const QString& name, const OpenResult& result);
    static QString unavailableText(const QString& name);
    static QString unknownSafetyText(const QString& name);
    // Infected, or blocked by the data-loss rules.
    static bool isBlockedBySecurityScan(const DriveItem& item);
    static inline const QString kBlockedText
        = QStringLiteral("Ce fichier est bloqué par l'analyse de sécurité et ne peut pas être ouvert.");
    static inline const QString kDownloadedMissing = QStringLiteral("Fichier téléchargé introuvable");
    static inline const QString kDownloadFailed = QStringLiteral("Échec du téléchargement : ");

private:
    static void refuseBlocked(FileOpenFeedback& feedback);
    // True once the refusal is told: the item is blocked by the service's answer, else by
    // the tree's state, or the tree is unreadable.
    QCoro::Task<bool> refusedBySecurityState(QString name, QString itemId, std::shared_ptr<FileOpenFeedback> feedback);
    // The service's answer, kept in the tree; none when it cannot be had.
    QCoro::Task<std::optional<DriveItem>> askServiceAndRemember(DriveItem known);

    OpenerDownloads& m_downloads;
    SyncFolderLookup m_syncFolder;
    LocalDriveRepository* m_knownItems;
    ServiceItemLookup m_serviceItem;
    CacheWriteBackTracker* m_tracker;
    Launcher m_launcher;
    std::chrono::milliseconds m_downloadLimit;
};

} // namespace korvane
