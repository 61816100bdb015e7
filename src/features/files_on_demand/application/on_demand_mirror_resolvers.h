#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class DownloadEnqueuer;
class DownloadManager;

// What a files-on-demand layer asks when the system wants a placeholder's content:
// which item a local path stands for, and where a local copy of an item lies (after
// downloading it when needed). Every error answers nothing.
class OnDemandMirrorResolvers {
public:
    static constexpr std::chrono::milliseconds kWaitLimit { 600'000 };

    // The active drive's id while a drive is loaded.
    using ActiveDriveId = std::function<std::optional<QString>()>;
    // The item id the mirror journal of the drive records for the path.
    using JournalLookup = std::function<QCoro::Task<std::optional<QString>>(QString driveId, QString localPath)>;
    // The cached tree's item.
    using ItemLookup = std::function<QCoro::Task<std::optional<DriveItem>>(QString itemId)>;

    OnDemandMirrorResolvers(ActiveDriveId activeDriveId, JournalLookup journal, ItemLookup items,
        DownloadEnqueuer& enqueuer, DownloadManager& downloads, std::chrono::milliseconds waitLimit = kWaitLimit);

    QCoro::Task<std::optional<QString>> resolveItemId(QString localPath);
    // A cached copy at once when there is one (whatever its age); else, for an item the
    // cached tree knows, its download's outcome, waited for at most the limit (the
    // download itself goes on).
    QCoro::Task<std::optional<QString>> materialize(QString itemId);

private:
    QCoro::Task<std::optional<QString>> download(DriveItem item);

    ActiveDriveId m_activeDriveId;
    JournalLookup m_journal;
    ItemLookup m_items;
    DownloadEnqueuer& m_enqueuer;
    DownloadManager& m_downloads;
    std::chrono::milliseconds m_waitLimit;
};

} // namespace korvane
